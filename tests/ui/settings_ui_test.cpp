/*
 * Runs the settings panel against a null-device mixer, a recording haptics service and the host's
 * key-value store, and checks that each switch keeps its on/off objects, its stored string and its
 * output in step. A test may seed the store first, then calls build() to create the hidden panel
 * and open() to show it and run a frame. Closing is checked by time, since the panel hides itself
 * only after its shrink.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/SFXManager.h"
#include "platform/audio/audio_source.h"
#include "platform/services/haptics.h"
#include "platform/testing/test_host.h"
#include "ui/SettingsUI.h"
#include "ui/UIEffects.h"

using namespace wyr;

namespace {

// The low sample rate keeps clips tiny: 0.1 s becomes 100 zero samples.
audio::ClipPtr silence(double seconds) {
    auto c = std::make_shared<audio::Clip>();
    c->sampleRate = 1000;
    c->samples.assign(static_cast<size_t>(seconds * 1000), 0);
    return c;
}

// A question scene's settings panel, hidden, with the sound manager and the music running.
class SettingsTest : public ::testing::Test {
  public:
    // The world is handed raw pointers to the mixer and the haptics, so both are declared before
    // host: members are destroyed in reverse order, and the two must outlive it.
    std::unique_ptr<audio::Mixer> mixer = audio::Mixer::openNull();
    services::RecordingHaptics haptics;
    TestHost host;
    GameObject* sounds = nullptr;
    GameObject* panel = nullptr;
    SettingsUI* settings = nullptr;
    Ref<AudioSource> music;

    // Called by each test rather than from SetUp, so that saved states can be put in the store
    // beforehand.
    void build() {
        World& w = host.world();
        w.setService<audio::Mixer>(mixer.get());
        w.setService<services::Haptics>(&haptics);
        w.system<AudioSystem>();
        World::ConstructionScope scope(w);
        sounds = &w.createObject("SFXManager");
        auto& sfx = sounds->addComponent<SFXManager>();
        for (const char* n : {"Click_Open", "Click_Close"}) {
            SFXList s;
            s.soundName = n;
            s.clip = silence(0.1);
            sfx.sounds.push_back(s);
        }

        GameObject& m = w.createObject("bgMusic");
        auto& src = m.addComponent<AudioSource>();
        src.clip = silence(1);
        src.loop = true;
        src.group = audio::Group::Music;
        src.playOnAwake = true;
        music = &src;

        panel = &w.createObject("SettingsPanel");
        panel->addComponent<OpenCloseUIEffect>();
        settings = &panel->addComponent<SettingsUI>();
        // Runs parallel to names below: entry i of one belongs to entry i of the other, so both
        // must change together.
        ObjectHandle* slots[] = {&settings->soundOn,   &settings->soundOff, &settings->hapticOn,
                                 &settings->hapticOff, &settings->musicOn,  &settings->musicOff};
        const char* names[] = {"soundOn",   "soundOff", "hapticOn",
                               "hapticOff", "musicOn",  "musicOff"};
        for (int i = 0; i < 6; ++i) *slots[i] = w.createObject(names[i], panel).handle();
        // Hidden before the scope closes, so the panel's components don't come to life until
        // open() activates it.
        panel->setActive(false);
    }
    void open() {
        panel->setActive(true);
        host.frame();
    }
    bool shown(const ObjectHandle& h) const { return h->activeSelf(); }
    // Starts at 1, a level no test expects, so a parameter that getFloat leaves unwritten can't
    // pass for 0 or -80.
    float level(const char* param) const {
        float db = 1;
        mixer->getFloat(param, db);
        return db;
    }
    // Counts the sound manager's children by name, relying on each played sound getting a child
    // named after it.
    int clicks(const char* name) const {
        int n = 0;
        for (int i = 0; i < sounds->childCount(); ++i) n += sounds->child(i)->name() == name;
        return n;
    }
    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }
};

TEST_F(SettingsTest, OpeningAppliesTheSavedStates) {
    host.store().setString("sound", "sound closed");
    host.store().setString("haptic", "haptic closed");
    host.store().setString("music", "music opened");
    build();
    // -10 is neither the on level (0) nor the off level (-80), so the levels checked below must
    // have been set by opening the panel.
    mixer->setFloat("SFX", -10);
    mixer->setFloat("Music", -10);
    open();
    EXPECT_FALSE(shown(settings->soundOn));
    EXPECT_TRUE(shown(settings->soundOff));
    EXPECT_EQ(level("SFX"), -80);
    EXPECT_FALSE(shown(settings->hapticOn));
    EXPECT_TRUE(shown(settings->hapticOff));
    EXPECT_FALSE(haptics.enabled());
    EXPECT_TRUE(shown(settings->musicOn));
    EXPECT_FALSE(shown(settings->musicOff));
    EXPECT_EQ(level("Music"), 0);
}

TEST_F(SettingsTest, EachSwitchTwiceComesBackAndStoresEveryStep) {
    struct Case {
        const char* method;
        const char* key;
        // Pointers to members, because the table is filled before build() has created the settings
        // object they are applied to.
        ObjectHandle SettingsUI::*on;
        ObjectHandle SettingsUI::*off;
        std::function<bool(SettingsTest&)> applied;  // the output the switch drives is on
    };
    const Case cases[] = {
        {"SoundButton", "sound", &SettingsUI::soundOn, &SettingsUI::soundOff,
         [](SettingsTest& t) { return t.level("SFX") == 0; }},
        {"HapticButton", "haptic", &SettingsUI::hapticOn, &SettingsUI::hapticOff,
         [](SettingsTest& t) { return t.haptics.enabled(); }},
        {"MusicButton", "music", &SettingsUI::musicOn, &SettingsUI::musicOff,
         [](SettingsTest& t) { return t.level("Music") == 0; }},
    };
    build();
    open();  // first run: everything on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const std::string key = c.key;
        // Everything starts on, so the first press must store "sound closed" and the second "sound
        // opened", and likewise for the other keys.
        for (bool expectOn : {false, true}) {
            ASSERT_TRUE(settings->callMethod(c.method));
            EXPECT_EQ(host.store().getString(key), key + (expectOn ? " opened" : " closed"));
            EXPECT_EQ(shown(settings->*c.on), expectOn);
            EXPECT_EQ(shown(settings->*c.off), !expectOn);
            EXPECT_EQ(c.applied(*this), expectOn);
        }
    }
    // Three switches pressed twice each; opening the panel adds no click of its own.
    EXPECT_EQ(clicks("Click_Open"), 6);
}

TEST_F(SettingsTest, MusicOffSilencesAtOnceWhileTheMusicPlaysOn) {
    build();
    open();
    settings->MusicButton();
    EXPECT_EQ(level("Music"), -80);
    EXPECT_EQ(level("SFX"), 0);
    // Twice the length of the looping 1 s clip, so it has to have wrapped around and not been
    // stopped by the switch.
    host.advance(2);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(SettingsTest, CloseHidesThePanelWhenTheShrinkEnds) {
    build();
    open();
    settings->CloseSettings();
    EXPECT_EQ(clicks("Click_Close"), 1);
    // Brackets the end of the shrink: still active but nearly gone at 0.28 s, hidden with scale 0
    // by 0.32 s.
    host.advance(0.28);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_LT(panel->localScale.x, 0.1f);
    host.advance(0.04);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(panel->localScale.x, 0);

    open();  // shown again: the open effect brings it back
    host.advance(0.3);
    EXPECT_EQ(panel->localScale.x, 1);
}

}  // namespace
