/*
 * Builds the interface and sound pieces that several scenes share, creating objects under a parent
 * the scene supplies and wiring their components together. The functions hand back pointers,
 * references or handles, which the scene then passes to its own controllers. The answer slider
 * takes two calls in a fixed order, first the strip and then the handle. Settings panel and pill
 * buttons are completed first and then switched off, so showing them is left to other code.
 * Setting up the sound also applies the saved sound and haptic switches, because the panel that
 * changes them starts hidden.
 */
#include "scenes/SceneParts.h"

#include <array>
#include <utility>

#include "core/SFXManager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/services/haptics.h"
#include "platform/store/key_value_store.h"
#include "scenes/Build.h"
#include "ui/SettingsUI.h"
#include "ui/UIEffects.h"

namespace scenes {

using wyr::Color;
using wyr::GameObject;
using wyr::Vec2;
using wyr::World;
namespace pal = palette;

namespace {

const Color kShadowInk = Color::hex(0x2B2D42, 0.18f);

// The path comes from the name alone: "Choice" is read from assetDir + "/audio/Choice.wav". A
// sound's name in the table below must therefore match its file name.
wyr::audio::ClipPtr clip(World& w, const std::string& assetDir, const std::string& name) {
    const std::string path = assetDir + "/audio/" + name + ".wav";
    if (auto* mixer = w.service<wyr::audio::Mixer>()) return mixer->loadClip(path);
    return wyr::audio::silentClip();  // no mixer: nothing sounds anyway
}

}  // namespace

// Works on its own copy of the colour, so palette constants passed in stay as they are.
Color withAlpha(Color c, float a) {
    c.a = a;
    return c;
}

wyr::Text& skyLabel(wyr::World& w, wyr::GameObject& parent, std::string name, std::string content,
                    wyr::Vec2 pos, wyr::Vec2 size, float fontSize) {
    wyr::Text& t =
        text(w, parent, std::move(name), std::move(content), pos, size, fontSize, pal::white);
    t.outlineColor = withAlpha(pal::plum, 0.85f);
    return t;
}

AnswerSlider answerStrip(World& w, GameObject& parent, std::string name, float y) {
    constexpr float kTravel = 800;  // the handle's travel; the track is drawn wider
    wyr::Image& strip =
        image(w, parent, std::move(name), "", {0, y}, {kTravel, 180}, withAlpha(pal::white, 0));
    strip.raycastTarget = true;  // the whole strip takes the finger
    GameObject& o = strip.gameObject();
    image(w, o, "Track", "slider_track", {0, 0}, {940, 90});
    // The fill starts at alpha 0, so a scene that wants it seen has to raise the alpha of its
    // colour.
    wyr::Image& fill =
        image(w, o, "Fill", "slider_fill", {0, 0}, {940, 90}, withAlpha(pal::white, 0));
    fill.fillMethod = wyr::FillMethod::Horizontal;
    // The handle and slider members are still null here; they must not be used until
    // addAnswerHandle has filled them in.
    return {&o, &fill};
}

// Takes the result of answerStrip: both the strip and the fill are dereferenced unchecked, so
// neither may be null. Call it once per strip, as each call adds another handle and another
// Slider.
void addAnswerHandle(World& w, AnswerSlider& s) {
    s.handle = &image(w, *s.strip, "Handle", "slider_handle", {0, 0}, {170, 170}).gameObject();
    wyr::Slider& slider = s.strip->addComponent<wyr::Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = false;
    slider.fillRect = s.fill->gameObject().handle();
    slider.handleRect = s.handle->handle();
    // 5 is the middle of 0 to 10, so the handle starts equally far from both ends. It is set
    // without notifying because this is not a move by the player.
    slider.setValueWithoutNotify(5);
    s.slider = &slider;
}

void soundManager(World& w, const std::string& assetDir) {
    w.system<wyr::AudioSystem>();
    GameObject& o = w.createObject("SFXManager");
    SFXManager& sfx = o.addComponent<SFXManager>();
    // One row per sound. The name is used twice, as the name the sound is registered under and as
    // the name of its file; pitch and looping are equal for all rows and are set in the loop
    // instead.
    struct Entry {
        const char* name;
        float volume;
        bool vibrate;
        wyr::services::HapticType haptic;
    };
    // Up to twenty coin sounds start in one frame, so that one is kept soft.
    const std::array<Entry, 8> entries{{
        {"Choice", 0.9f, true, wyr::services::HapticType::LightImpact},
        {"Level_FillUp", 0.7f, false, wyr::services::HapticType::None},
        {"Money", 0.8f, false, wyr::services::HapticType::None},
        {"Money_FillUp_01", 0.3f, false, wyr::services::HapticType::None},
        {"Level_Up", 0.9f, true, wyr::services::HapticType::Success},
        {"Click_Open", 0.7f, false, wyr::services::HapticType::None},
        {"Click_Close", 0.7f, false, wyr::services::HapticType::None},
        {"Settings_Open", 0.75f, false, wyr::services::HapticType::None},
    }};
    for (const Entry& e : entries) {
        SFXList s;
        s.soundName = e.name;
        s.clip = clip(w, assetDir, e.name);
        s.volume = e.volume;
        s.pitch = 1;
        s.loop = false;
        s.isVibrating = e.vibrate;
        s.hapticType = static_cast<int>(e.haptic);
        sfx.sounds.push_back(std::move(s));
    }
    // SFXManager receives a function that equips an object to play sounds. The source goes into
    // the SFX group, the one whose level is set from the saved switch below, and the script points
    // at the source on its own object, so the two belong together.
    sfx.AS_Template = [](GameObject& so) {
        auto& src = so.addComponent<wyr::AudioSource>();
        src.group = wyr::audio::Group::SFX;
        so.addComponent<AudioSourceScript>().audiosrc = &src;
    };

    // The music normally comes alive in the start scene; a copy here lets this scene be started
    // on its own and removes itself when the first one is already playing.
    GameObject& music = w.createObject("bgMusic");
    music.addComponent<bgMusic>();
    auto& src = music.addComponent<wyr::AudioSource>();
    src.clip = clip(w, assetDir, "music_loop");
    // A group apart from the effects, so the saved sound switch applied below leaves the music's
    // level alone.
    src.group = wyr::audio::Group::Music;
    src.loop = true;
    src.playOnAwake = true;
    src.volume = 0.6f;

    // Until the settings panel is first shown, the saved switches still hold: start at their
    // levels.
    auto* store = w.service<wyr::KeyValueStore>();
    // Sound counts as off only if the key exists and holds something other than "sound opened".
    // With no store or no saved key the result is false, which gives 0 dB, the unchanged level;
    // any other saved text gives kSilentDb. The haptic switch follows the same rule with its own
    // text.
    bool soundOff = store && store->hasKey("sound") && store->getString("sound") != "sound opened";
    bool hapticOff =
        store && store->hasKey("haptic") && store->getString("haptic") != "haptic opened";
    if (auto* mixer = w.service<wyr::audio::Mixer>())
        mixer->setFloat("SFX", soundOff ? wyr::audio::kSilentDb : 0.f);
    if (auto* haptics = w.service<wyr::services::Haptics>()) haptics->setEnabled(!hapticOff);
}

std::vector<wyr::ObjectHandle> panelConfetti(World& w, GameObject& parent) {
    std::vector<wyr::ObjectHandle> confetti;
    const std::array<const char*, 3> confettiArt{"confetti_a", "confetti_b", "confetti_c"};
    // The centres fall at y 700, 80 and -540. Sheets 900 high placed 620 apart overlap by 280, so
    // no bare band shows between them.
    for (size_t i = 0; i < confettiArt.size(); ++i)
        confetti.push_back(image(w, parent, "Confetti" + std::to_string(i), confettiArt[i],
                                 {0, 700 - static_cast<float>(i) * 620}, {1125, 900})
                               .gameObject()
                               .handle());
    return confetti;
}

wyr::Button& panelPill(World& w, GameObject& parent, const char* name, const char* sprite, float y,
                       const char* caption, const char* icon, Color textColor) {
    wyr::Button& b = button(w, parent, name, sprite, {0, y}, {560, 150});
    // The icon may be null, and then the caption is centred. With an icon, the 400 wide caption
    // moves to 45 and begins at -155, just clear of the icon, whose right edge is at -200 + 42 =
    // -158.
    float textX = icon ? 45.f : 0.f;
    text(w, b.gameObject(), "Label", caption, {textX, 6}, {400, 110}, 54, textColor);
    if (icon) image(w, b.gameObject(), "Icon", icon, {-200, 6}, {84, 84});
    b.gameObject().setActive(false);
    return b;
}

CoinCounter coinCounter(World& w, GameObject& parent, Vec2 pos) {
    GameObject& counter =
        image(w, parent, "CoinCounter", "coin_counter_bg", pos, {330, 110}).gameObject();
    // The coin spans -206 to -94 while the background begins at -165, so it overhangs the left
    // edge by 41. The label starts at -85 and stays clear of it.
    wyr::Image& coinIcon = image(w, counter, "CoinIcon", "coin", {-150, 0}, {112, 112});
    wyr::Text& moneyText = text(w, counter, "MoneyText", "0", {30, 0}, {230, 100}, 62, pal::white);
    moneyText.outlineColor = withAlpha(pal::plum, 0.6f);
    return {&counter, &coinIcon, &moneyText};
}

SettingsUI& settingsPanel(World& w, GameObject& parent) {
    GameObject& settings = node(w, parent, "SettingsPanel", {0, 0}, {900, 1000});
    // Starts at scale zero so that opening grows the panel from nothing to the objectDefaultScale
    // of 1 set below.
    settings.localScale = {0, 0, 1};
    // Oversized so the dim covers the screen from a third of the opening on.
    wyr::Image& settingsDim =
        image(w, settings, "Dim", "", {0, 0}, {wyr::kCanvasWidth * 3, wyr::kCanvasHeight * 3},
              withAlpha(pal::ink, 0.55f));
    // The dim takes the taps that miss the card, so controls underneath are not pressed while the
    // panel is open.
    settingsDim.raycastTarget = true;
    // Made before the card so it is drawn beneath it; only the strip 18 units below the card's
    // edge shows as a shadow.
    image(w, settings, "Shadow", "panel_card", {0, -18}, {860, 1000}, kShadowInk);
    image(w, settings, "Card", "panel_card", {0, 0}, {860, 1000});
    skyLabel(w, settings, "Title", "SETTINGS", {0, 420}, {700, 110}, 72);
    struct SwitchRow {
        const char* button;
        const char* caption;
        const char* iconOn;
        const char* iconOff;
    };
    // The order matters: indexes 0, 1 and 2 are used below to hand the sound, haptic and music
    // indicators to SettingsUI and to bind the buttons. Reordering the rows means changing those
    // lines too.
    const std::array<SwitchRow, 3> rows{
        {{"SoundButton", "SOUND", "icon_sound_on", "icon_sound_off"},
         {"HapticButton", "HAPTICS", "icon_haptic_on", "icon_haptic_off"},
         {"MusicButton", "MUSIC", "icon_music_on", "icon_music_off"}}};
    std::array<std::pair<GameObject*, GameObject*>, 3> indicators{};
    std::array<wyr::Button*, 3> switches{};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows sit at 170, -40 and -250; being 170 high and 210 apart, they leave gaps of 40.
        float y = 170 - static_cast<float>(i) * 210;
        wyr::Button& row = button(w, settings, rows[i].button, "", {0, y}, {740, 170});
        auto* rowImg = row.gameObject().getComponent<wyr::Image>();
        rowImg->color = pal::cloud;
        rowImg->cornerRadius = 48;
        text(w, row.gameObject(), "Caption", rows[i].caption, {-60, 0}, {320, 100}, 54, pal::ink)
            .alignment = wyr::TextAlign::Left;
        // Both states are built in the same place with the off one hidden, so a row first reads as
        // on. SettingsUI gets handles to both and can swap them.
        GameObject& on = node(w, row.gameObject(), "On", {0, 0}, {740, 170});
        image(w, on, "Icon", rows[i].iconOn, {-290, 0}, {110, 110}, pal::violet);
        image(w, on, "Switch", "switch_on", {240, 0}, {200, 100});
        GameObject& off = node(w, row.gameObject(), "Off", {0, 0}, {740, 170});
        image(w, off, "Icon", rows[i].iconOff, {-290, 0}, {110, 110}, pal::slate);
        image(w, off, "Switch", "switch_off", {240, 0}, {200, 100});
        off.setActive(false);
        indicators[i] = {&on, &off};
        switches[i] = &row;
    }
    wyr::Button& closeSettings =
        button(w, settings, "CloseSettingsButton", "button_round", {0, -390}, {150, 150});
    image(w, closeSettings.gameObject(), "Icon", "icon_close", {0, 4}, {64, 64});
    SettingsUI& settingsUI = settings.addComponent<SettingsUI>();
    settingsUI.soundOn = indicators[0].first->handle();
    settingsUI.soundOff = indicators[0].second->handle();
    settingsUI.hapticOn = indicators[1].first->handle();
    settingsUI.hapticOff = indicators[1].second->handle();
    settingsUI.musicOn = indicators[2].first->handle();
    settingsUI.musicOff = indicators[2].second->handle();
    OpenCloseUIEffect& openClose = settings.addComponent<OpenCloseUIEffect>();
    openClose.objectDefaultScale = 1;
    openClose.effectTime = 0.3f;
    // OutBack runs a little past the target before settling, so the panel briefly grows larger
    // than scale 1.
    openClose.easeType = wyr::Ease::OutBack;
    // Handlers are bound by text, so these strings must stay in step with the names SettingsUI
    // answers to.
    switches[0]->onClick.bind(&settingsUI, "SoundButton");
    switches[1]->onClick.bind(&settingsUI, "HapticButton");
    switches[2]->onClick.bind(&settingsUI, "MusicButton");
    closeSettings.onClick.bind(&settingsUI, "CloseSettings");
    settings.setActive(false);
    return settingsUI;
}

}  // namespace scenes
