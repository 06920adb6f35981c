/*
 * Checks sound effects, haptics and background music without real output, using a null mixer and
 * haptics that record requests. Time moves only when the host runs frames, so clip lengths can be
 * compared with exact waits. A playback creates a child object under the manager, and the tests
 * follow it through the child count, the mixer's playing count and the manager's temp handle. The
 * music tests store a setting, build the scene and then read the mixer's Music level.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/SFXManager.h"
#include "platform/audio/audio_source.h"
#include "platform/services/haptics.h"
#include "platform/testing/test_host.h"

using namespace wyr;
using services::HapticType;

namespace {

// At 1000 samples a second, 0.5 s becomes 500 samples; playback length is what matters here, not
// content.
audio::ClipPtr silence(double seconds) {
    auto c = std::make_shared<audio::Clip>();
    c->name = "silence";
    c->sampleRate = 1000;
    c->samples.assign(static_cast<size_t>(seconds * 1000), 0);
    return c;
}

// The mixer and haptics outlive the host: sound objects stop their voices when the world goes.
struct SoundWorld {
    std::unique_ptr<audio::Mixer> mixer = audio::Mixer::openNull();
    services::RecordingHaptics haptics;
    // Declared last so that it is destroyed first; moving it above the mixer or haptics would
    // leave the world with dangling pointers during teardown.
    TestHost host;

    SoundWorld() {
        // The world gets plain pointers, and both objects stay owned by this struct.
        host.world().setService<audio::Mixer>(mixer.get());
        host.world().setService<services::Haptics>(&haptics);
        host.world().system<AudioSystem>();
    }
    float level(const char* param) const {
        // Starts at 1, which matches neither level the tests expect, so a parameter that was not
        // read cannot pass.
        float db = 1;
        mixer->getFloat(param, db);
        return db;
    }
};

class SFXManagerTest : public ::testing::Test {
  protected:
    SoundWorld w;
    GameObject* managerObj = nullptr;
    SFXManager* sfx = nullptr;

    void SetUp() override {
        World::ConstructionScope scope(w.host.world());
        managerObj = &w.host.world().createObject("SFXManager");
        sfx = &managerObj->addComponent<SFXManager>();
        // In each row the first flag makes the clip loop and the second asks for a haptic, whose
        // number follows: Choice has 4, expected below as a light impact. Keep Loop third, since a
        // test reads it as sounds[2].
        sfx->sounds = {
            {"Money_FillUp_01", silence(0.5), 1, 1, false, false, 9, {}},
            {"Level_Up", silence(1.0), 1, 1, false, false, 9, {}},
            {"Loop", silence(0.2), 1, 1, true, false, 9, {}},
            {"Choice", silence(0.2), 1, 1, false, true, 4, {}},
        };
        // Run on a new sound object to give it a source and the script that watches it; the script
        // must be pointed at that same source.
        sfx->AS_Template = [](GameObject& o) {
            auto& src = o.addComponent<AudioSource>();
            o.addComponent<AudioSourceScript>().audiosrc = &src;
        };
    }
    // Playbacks are children of the manager, so this counts the sound objects that still exist.
    int soundObjects() const { return managerObj->childCount(); }
};

// Twenty playbacks start without a frame between them, so none may replace or cut off another of
// the same name.
TEST_F(SFXManagerTest, ManyInOneFrameAllSoundAndEachGoesWhenItsClipEnds) {
    for (int i = 0; i < 10; ++i) SFXManager::Instance()->PlaySoundEffect("Money_FillUp_01");
    for (int i = 0; i < 10; ++i) SFXManager::Instance()->PlaySoundEffect("Level_Up");
    EXPECT_EQ(SFXManager::Instance(), sfx);
    EXPECT_EQ(w.mixer->playingCount(), 20);
    EXPECT_EQ(soundObjects(), 20);
    ASSERT_TRUE(sfx->temp);
    // temp points to the latest playback, here the last Level_Up.
    EXPECT_EQ(sfx->temp->name(), "Level_Up");

    w.host.advance(0.45);
    EXPECT_EQ(soundObjects(), 20);
    w.host.advance(0.15);  // the short clips ended at 0.5 s
    EXPECT_EQ(soundObjects(), 10);
    EXPECT_EQ(w.mixer->playingCount(), 10);
    // By now 1.1 s have passed, so the one-second clips are gone too.
    w.host.advance(0.5);
    EXPECT_EQ(soundObjects(), 0);
    // The handle turns false once its object is destroyed, so callers can test it before use.
    EXPECT_FALSE(sfx->temp);
    EXPECT_EQ(w.host.world().nameErrors(), 0);
}

TEST_F(SFXManagerTest, LoopingEffectStaysUntilStoppedAndGoesTheNextFrame) {
    sfx->PlaySoundEffect("Loop");
    ObjectHandle obj = sfx->temp;
    // Fifteen times the clip's 0.2 s, so a playback that did not loop would be long gone.
    w.host.advance(3);
    ASSERT_TRUE(obj);
    EXPECT_TRUE(sfx->sounds[2].source->isPlaying());

    sfx->StopSoundEffect("Loop");
    // Stopping silences the source, but the object is removed only in the next frame.
    EXPECT_TRUE(obj);
    w.host.frame();
    EXPECT_FALSE(obj);
    EXPECT_EQ(w.mixer->playingCount(), 0);
}

TEST_F(SFXManagerTest, StopAfterTwoPlaybacksStopsOnlyTheLater) {
    sfx->PlaySoundEffect("Loop");
    // Kept by the test because the next playback overwrites temp.
    ObjectHandle first = sfx->temp;
    w.host.frame();
    sfx->PlaySoundEffect("Loop");
    ObjectHandle second = sfx->temp;
    // The sound's entry refers to its latest playback, so the first loop keeps running and only
    // its own handle still reaches it.
    sfx->StopSoundEffect("Loop");
    w.host.advance(0.5);
    EXPECT_FALSE(second);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->getComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(w.mixer->playingCount(), 1);
}

TEST_F(SFXManagerTest, UnknownOrUnplayedNamesDoNothingAndDoNotStopTheCaller) {
    EXPECT_NO_THROW({
        sfx->PlaySoundEffect("Nope");
        sfx->PlaySoundEffect("Nope");
        sfx->StopSoundEffect("Nope");
        sfx->PlaySoundEffect("choice");    // names compare exactly
        sfx->StopSoundEffect("Level_Up");  // listed, never played
    });
    EXPECT_EQ(soundObjects(), 0);
    EXPECT_EQ(w.mixer->playingCount(), 0);
    EXPECT_TRUE(w.haptics.requested().empty());
    // Three calls with this name give one message: a repeated unknown name is logged once.
    EXPECT_EQ(w.host.log().count("SFXManager: no sound named \"Nope\""), 1);
    EXPECT_EQ(w.host.log().count("SFXManager: no sound named \"choice\""), 1);
    EXPECT_TRUE(w.host.log().errors().empty());
}

TEST_F(SFXManagerTest, VibratingEffectRequestsItsHapticAlsoWhileEverythingIsOff) {
    w.haptics.setEnabled(false);
    w.mixer->setFloat("SFX", audio::kSilentDb);
    sfx->PlaySoundEffect("Level_Up");  // no haptic on this one
    sfx->PlaySoundEffect("Choice");
    // The request is recorded although haptics are off; Level_Up adds none because its flag is
    // false.
    EXPECT_EQ(w.haptics.requested(), std::vector<HapticType>{HapticType::LightImpact});
    EXPECT_TRUE(w.haptics.played().empty());
    EXPECT_FALSE(w.host.log().contains("haptic: light impact"));
    // Silenced, yet created and removed as usual.
    EXPECT_EQ(soundObjects(), 2);
    // Choice lasts 0.2 s and is gone, while Level_Up still has most of its second left.
    w.host.advance(0.3);
    EXPECT_EQ(soundObjects(), 1);

    w.haptics.setEnabled(true);
    sfx->PlayHapticEffect(6);
    // The disabled request from before is not played later; only the new one appears.
    EXPECT_EQ(w.haptics.played(), std::vector<HapticType>{HapticType::HeavyImpact});
    EXPECT_TRUE(w.host.log().contains("haptic: heavy impact"));
}

// ---- background music ----

void buildMusic(World& world, const audio::ClipPtr& clip) {
    GameObject& o = world.createObject("bgMusic");
    auto& src = o.addComponent<AudioSource>();
    src.clip = clip;
    src.group = audio::Group::Music;
    // The source starts by itself, leaving bgMusic to deal with the level and with copies.
    src.playOnAwake = true;
    o.addComponent<bgMusic>();
}

TEST(BgMusicTest, OnlyMusicOpenedLeavesTheMusicOn) {
    struct Case {
        const char* stored;  // nullptr: key absent
        float level;
    };
    // Anything but the exact text "music opened" mutes, including an absent key, an empty text and
    // different capitals.
    for (const Case& c : {Case{nullptr, -80}, Case{"music closed", -80}, Case{"Music Opened", -80},
                          Case{"", -80}, Case{"music opened", 0}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        SoundWorld w;
        if (c.stored) w.host.store().setString("music", c.stored);
        // Neither 0 nor -80, so both outcomes need an actual write to the mixer.
        w.mixer->setFloat("Music", -10);
        {
            // The setting is stored before the object is built, because the music's start reads
            // it.
            World::ConstructionScope scope(w.host.world());
            buildMusic(w.host.world(), silence(1));
        }
        w.host.frame();
        EXPECT_EQ(w.level("Music"), c.level);
        EXPECT_EQ(w.mixer->playingCount(), 1);  // muting only silences the group
    }
}

TEST(BgMusicTest, CopyInALaterSceneRemovesItselfAndTheFirstPlaysOnWithoutRestart) {
    SoundWorld w;
    World& world = w.host.world();
    auto song = silence(2.0);  // not looping here, so a restart would show as a later end
    world.setScenes(
        {[&](World& wd) { buildMusic(wd, song); }, [&](World& wd) { buildMusic(wd, song); }});
    w.host.store().setString("music", "music opened");
    world.loadSceneNow(0);
    w.host.frame();
    bgMusic* first = world.findObjectOfType<bgMusic>();
    ASSERT_NE(first, nullptr);
    // Held across the scene change to show that this very source plays on.
    Ref<AudioSource> source = first->gameObject().getComponent<AudioSource>();
    EXPECT_EQ(w.level("Music"), 0);

    w.host.advance(1.0);
    w.host.store().setString("music",
                             "music closed");  // a copy that ran its start would apply this
    world.loadScene(1);
    w.host.frame();
    auto all = world.findObjectsOfType<bgMusic>();
    ASSERT_EQ(all.size(), 1u);
    // The survivor must be the first object, not the copy built by the second scene.
    EXPECT_EQ(all[0], first);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(w.mixer->playingCount(), 1);
    // Still 0 although the store now says closed, so the copy did not apply the setting before it
    // went.
    EXPECT_EQ(w.level("Music"), 0);

    w.host.advance(1.0);  // 2 s after the first start
    // Started once, the 2 s song is over by now; restarted at the scene change, it would have
    // about a second left.
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(world.nameErrors(), 0);
}

}  // namespace
