#pragma once
// What every mini-game scene (4 to 7) carries besides its game, built in one call:
//
//   MiniGameScene scene = buildMiniGameScene(w, {.background = "bg_question"});
//   // the game's objects go on scene.canvas (after the top row, so they draw over it), then:
//   manager.endMiniGamePanel = scene.endPanel->gameObject().handle();
//   manager.moneyText = scene.moneyText;
//
// It makes, in this order: the main camera; the analytics hub and the ad manager
// (scenes/OnlineServices.h); SaveLoadManager; the sound manager with the music; the game canvas
// "Canvas" (drawing order 0) with the background and the top row (settings button
// "SettingsButton", "BackToMapButton" to the map, the coin counter "MoneyText"); the settings
// panel on a canvas of its own (order 3, above the game and a closed end panel); and the end
// panel "EndMiniGamePanel" on canvas "EndMiniGameCanvas" (order 2, raised to 6 when it opens),
// with "DoubleCoinButton", "ReplayButton", "MiniGameNextButton" and the coins "MiniGameCoinText"
// (left out with endPanel = false).
// A mini-game writes endPanel->collectedMoney and calls endPanel->makeEndGame() when it ends.
#include <string>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class EndMiniGamePanel;
class ExampleGUI;
class TevoDemoScript;
class SaveLoadManager;

namespace scenes {

struct MiniGameSceneOptions {
    std::string background = "bg_question";  // sprite of the full-screen background
    std::string endTitle = "WELL DONE!";     // the end panel's title (a game may rewrite it)
    bool endPanel = true;                    // the bonus round pays nothing and has no end panel
};

struct MiniGameScene {
    wyr::GameObject* canvas = nullptr;  // drawing order 0; the game adds its objects here
    wyr::Image* background = nullptr;   // the first child of the canvas
    wyr::Text* moneyText = nullptr;     // the saved coin total of the top row
    wyr::GameObject* settingsPanel = nullptr;
    EndMiniGamePanel* endPanel = nullptr;  // null without one
    wyr::Text* endTitle = nullptr;         // first child of the content's third child
    ExampleGUI* hub = nullptr;
    TevoDemoScript* ads = nullptr;
    SaveLoadManager* saveLoad = nullptr;
};

MiniGameScene buildMiniGameScene(wyr::World& w, const MiniGameSceneOptions& options = {});

}  // namespace scenes
