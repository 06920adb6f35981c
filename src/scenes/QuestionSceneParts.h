#pragma once
// The pieces the two question scenes share (slider scene 1, drag-and-drop scene 2): the scene's
// services, the top rows (settings, coins, level bar), the title, the statistics display, the
// next button, the coin show, the settings panel, the level-end panel and the controller.
#include <string>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"
#include "questions/Content.h"
#include "questions/QuestionManager.h"
#include "scenes/Build.h"
#include "scenes/SceneParts.h"

namespace scenes::question {

// ---- layout shared by both scenes (canvas units, origin at the centre, y up) ----
inline constexpr float kTopRowY = 1085;
inline constexpr float kLevelRowY = 935;
inline constexpr float kTitleY = 715;
inline constexpr float kNextY = -975;
inline constexpr float kStatBarWidth = 940;

inline const wyr::Color kShadowInk = wyr::Color::hex(0x2B2D42, 0.18f);

// A bold label centred on its own rect.
wyr::Text& label(wyr::World& w, wyr::GameObject& parent, std::string name, std::string content,
                 wyr::Vec2 pos, wyr::Vec2 size, float fontSize, wyr::Color color = palette::ink);

// The catalogue and the cards, or a plain message screen (with error lines) when no question can
// be played; in that case `ok` is false and the scene is complete.
content::Content loadContent(wyr::World& w, const std::string& assetDir, bool& ok);

// Tweens, camera, online services, saved progress, sounds and music, the statistics store and
// the vignette.
void services(wyr::World& w, const std::string& assetDir);

struct TopRows {
    wyr::Button* settingsButton = nullptr;
    wyr::Image* coinIcon = nullptr;
    wyr::Text* moneyText = nullptr;
    wyr::GameObject* levelBar = nullptr;
};
TopRows topRows(wyr::World& w, wyr::GameObject& canvas);
wyr::Text& title(wyr::World& w, wyr::GameObject& canvas);
// The statistics display centred at y (hidden until the answer).
wyr::GameObject& statistics(wyr::World& w, wyr::GameObject& parent, float y);
wyr::Button& nextButton(wyr::World& w, wyr::GameObject& parent);
// The coins fly from y (the statistics bar) to the counter's coin.
void coinShow(wyr::World& w, wyr::GameObject& parent, float y, const TopRows& top);
// A full-screen tutorial panel (a fade group at alpha 0 that the player answers through) with its
// caption bubble at y.
wyr::GameObject& tutorialPanel(wyr::World& w, wyr::GameObject& parent, std::string name,
                               float bubbleY, std::string caption);
// On its own canvas, raised over everything when it opens.
void endLevelPanel(wyr::World& w, const content::Cards& cards);

// The controller with what both scenes give it; the caller sets the mechanic's own fields.
struct ControllerParts {
    TopRows top;
    wyr::Text* title = nullptr;
    wyr::GameObject* statistics = nullptr;
    wyr::Button* next = nullptr;
    wyr::GameObject* settings = nullptr;
};
QuestionManager& controller(wyr::World& w, MecType mecType, std::vector<QuestionSO> questions,
                            const ControllerParts& parts);

}  // namespace scenes::question
