#pragma once
// Parts several scenes carry in the same shape: the sound manager with the music, the coin
// counter of the top row, the settings panel with its three switches, the end panels' buttons and
// confetti, and the answer slider.
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class SettingsUI;

namespace scenes {

// SFXManager with every sound the game plays, and a copy of the persistent background music so
// the scene can be started on its own (it removes itself when the first one already plays). Until
// the settings panel is first shown, the saved switches set the levels.
void soundManager(wyr::World& w, const std::string& assetDir);

// The coin counter of the top row: its background, the coin the flying coins land on, and the
// balance label "MoneyText".
struct CoinCounter {
    wyr::GameObject* root = nullptr;
    wyr::Image* coin = nullptr;
    wyr::Text* moneyText = nullptr;
};
CoinCounter coinCounter(wyr::World& w, wyr::GameObject& parent, wyr::Vec2 pos);

// The settings panel "SettingsPanel" (built hidden; it scales open when shown) with its switches
// "SoundButton", "HapticButton", "MusicButton" and "CloseSettingsButton".
SettingsUI& settingsPanel(wyr::World& w, wyr::GameObject& parent);

// A wide button of an end panel with its caption (and an icon left of it), built hidden: the
// panels pop their buttons in one after another.
wyr::Button& panelPill(wyr::World& w, wyr::GameObject& parent, const char* name, const char* sprite,
                       float y, const char* caption, const char* icon, wyr::Color textColor);

// The answer slider of the two slider games, built in two steps so a scene can put more on the
// strip under the handle. answerStrip: a clear strip `name` at y that takes the finger, as wide as
// the handle travels, with its "Track" and "Fill" (drawn wider). addAnswerHandle: the "Handle",
// over all the strip holds by then, and the strip's Slider from 0 to 10, smooth, resting at 5.
struct AnswerSlider {
    wyr::GameObject* strip = nullptr;
    wyr::Image* fill = nullptr;
    wyr::GameObject* handle = nullptr;
    wyr::Slider* slider = nullptr;
};
AnswerSlider answerStrip(wyr::World& w, wyr::GameObject& parent, std::string name, float y);
void addAnswerHandle(wyr::World& w, AnswerSlider& s);

// The three confetti sheets of an end panel ("Confetti0".."Confetti2", top to bottom over the whole
// screen), for its konfeti.
std::vector<wyr::ObjectHandle> panelConfetti(wyr::World& w, wyr::GameObject& parent);

// A white caption with a soft plum outline, readable on the violet sky.
wyr::Text& skyLabel(wyr::World& w, wyr::GameObject& parent, std::string name, std::string content,
                    wyr::Vec2 pos, wyr::Vec2 size, float fontSize);

wyr::Color withAlpha(wyr::Color c, float a);

}  // namespace scenes
