/*
 * Builds the frame a mini-game scene starts from: camera, online services, saving, sound, a canvas
 * with the top row, the settings panel and, on request, the end panel. buildMiniGameScene returns
 * pointers to these parts, and a game's own builder, such as buildMatchingScene, adds its objects
 * to them. The canvas numbers set the layering: 0 for the game, 2 for the end panel and 3 for the
 * settings, with 1 left free for a layer of the game's own.
 */
#include "scenes/MiniGameScene.h"

#include <vector>

#include "core/SFXManager.h"
#include "core/SaveLoadManager.h"
#include "core/SceneNavigation.h"
#include "minigames/end_panel/EndMiniGamePanel.h"
#include "platform/engine/assets.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween.h"
#include "scenes/Build.h"
#include "scenes/OnlineServices.h"
#include "scenes/SceneParts.h"
#include "ui/DecorativeEffects.h"
#include "ui/SettingsUI.h"
#include "ui/UIEffects.h"

namespace scenes {

namespace {

using wyr::Color;
using wyr::GameObject;
using wyr::Vec2;
using wyr::World;
namespace pal = palette;

// Buttons of 130 centred here reach 1085 + 65 = 1150, which leaves 68 to the top of the screen at
// 1218.
constexpr float kTopRowY = 1085;

wyr::Button& roundButton(World& w, GameObject& parent, const char* name, const char* icon,
                         Vec2 pos) {
    wyr::Button& b = button(w, parent, name, "button_round", pos, {130, 130});
    image(w, b.gameObject(), "Icon", icon, {0, 4}, {74, 74});
    return b;
}

// The end panel: root "EndMiniGame" (the component, always active) under its canvas; content
// "EndMiniGamePanel" as the root's first child. The content's third child holds the title label.
EndMiniGamePanel& endPanel(World& w, const MiniGameSceneOptions& options, wyr::Text*& title) {
    GameObject& endCanvas = wyr::createCanvas(w, "EndMiniGameCanvas", 2);
    GameObject& root = w.createObject("EndMiniGame", &endCanvas);
    root.size = {wyr::kCanvasWidth, wyr::kCanvasHeight};
    GameObject& content =
        node(w, root, "EndMiniGamePanel", {0, 0}, {wyr::kCanvasWidth, wyr::kCanvasHeight});
    // 0: the dim takes every press, so nothing of the game can be touched under the panel.
    image(w, content, "Dim", "", {0, 0}, {wyr::kCanvasWidth, wyr::kCanvasHeight},
          withAlpha(pal::plum, 0.92f))
        .raycastTarget = true;
    // 1: a slow turning glow behind the coins.
    GameObject& glow = image(w, content, "Glow", "unlock_flash", {0, 250}, {1100, 1100},
                             withAlpha(pal::white, 0.55f))
                           .gameObject();
    glow.addComponent<rotateUIScript>().speed = 18;
    // 2: the title.
    GameObject& header = node(w, content, "Header", {0, 800}, {1000, 180});
    wyr::Text& t = skyLabel(w, header, "TitleText", options.endTitle, {0, 0}, {1000, 180}, 120);
    t.color = pal::sun;
    // Handed back through the reference parameter, so the caller can change the title later
    // without searching the panel for it.
    title = &t;

    // Made after the header, so whatever pieces are added to the content cannot shift the first
    // three children.
    std::vector<wyr::ObjectHandle> confetti = panelConfetti(w, content);

    skyLabel(w, content, "Subtitle", "You earned", {0, 640}, {900, 100}, 60);
    GameObject& coins = image(w, content, "Coins", "panel_card", {0, 250}, {620, 420}).gameObject();
    GameObject& coinIcon = image(w, coins, "Coin", "coin", {0, 60}, {220, 220}).gameObject();
    // The pulse sits on the coin alone, so the card and the amount below it keep their size.
    auto& bob = coinIcon.addComponent<ScaleUpDownUIEffect>();
    bob.scaleUpValue = 0.08f;
    bob.scaleEffectTime = 0.6f;
    bob.easeType = wyr::Ease::InOutSine;
    wyr::Text& coinText =
        text(w, coins, "MiniGameCoinText", "0", {0, -120}, {560, 130}, 110, pal::violet);

    wyr::Button& doubleCoin = panelPill(w, content, "DoubleCoinButton", "button_pill_violet", -250,
                                        "x2 COINS", "icon_video", pal::white);
    wyr::Button& replay =
        panelPill(w, content, "ReplayButton", "button_pill_sun", -440, "REPLAY", nullptr, pal::ink);
    wyr::Button& next = panelPill(w, content, "MiniGameNextButton", "button_pill_teal", -700,
                                  "CONTINUE", nullptr, pal::white);
    // Only the content is hidden. The root stays active, so the component added to it next is not
    // switched off along with the content it has to show.
    content.setActive(false);

    EndMiniGamePanel& panel = root.addComponent<EndMiniGamePanel>();
    panel.rewardedButton = doubleCoin.gameObject().handle();
    panel.replayButton = replay.gameObject().handle();
    panel.nextButton = next.gameObject().handle();
    panel.konfeti = std::move(confetti);
    panel.coinText = &coinText;
    // Bound only now because the panel has to exist first. The method names are strings, so they
    // must follow any renaming in EndMiniGamePanel.
    doubleCoin.onClick.bind(&panel, "DoubleCoinRewardButton");
    replay.onClick.bind(&panel, "ReplayMinigameButton");
    next.onClick.bind(&panel, "NextButton");
    return panel;
}

}  // namespace

MiniGameScene buildMiniGameScene(World& w, const MiniGameSceneOptions& options) {
    // The result merely borrows: the objects belong to the world, and the pointers are of use only
    // as long as the world keeps them.
    MiniGameScene scene;
    // Made up front: one first made by a tween started from a pointer handler would join the
    // system list while the runtime walks it.
    w.system<wyr::TweenEngine>();
    camera(w);
    OnlineServices online = addOnlineServices(w);
    scene.hub = online.hub;
    scene.ads = online.ads;
    scene.saveLoad = &w.createObject("SaveLoadManager").addComponent<SaveLoadManager>();
    soundManager(w, wyr::assetDirectory());

    GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    scene.canvas = &canvas;
    // First child of the canvas, so everything added to the canvas later is drawn over it.
    scene.background = &background(w, canvas, options.background);

    // The two round buttons stand 150 apart at a width of 130, which leaves 20 between them.
    wyr::Button& settingsButton =
        roundButton(w, canvas, "SettingsButton", "icon_settings", {-455, kTopRowY});
    wyr::Button& back = roundButton(w, canvas, "BackToMapButton", "icon_map", {-305, kTopRowY});
    goToMapScript& nav = back.gameObject().addComponent<goToMapScript>();
    back.onClick.bind(&nav, "goToMap");
    // Must be set before the balance is written below. Without a store or a saved "money" value
    // the counter keeps the text coinCounter gave it.
    scene.moneyText = coinCounter(w, canvas, {372, kTopRowY}).moneyText;
    // The saved balance from the first frame; a game that pays rewrites it when it starts.
    if (const auto* store = w.service<wyr::KeyValueStore>(); store && store->hasKey("money"))
        scene.moneyText->text = std::to_string(store->getInt("money"));

    // The highest canvas, so the settings cover the end panel as well as the game.
    GameObject& settingsCanvas = wyr::createCanvas(w, "SettingsCanvas", 3);
    GameObject& settings = settingsPanel(w, settingsCanvas).gameObject();
    scene.settingsPanel = &settings;
    // The click handler outlives this function, so it takes a copy of the handle instead of
    // referring to a local variable.
    wyr::ObjectHandle settingsHandle = settings.handle();
    settingsButton.onClick.add(
        [settingsHandle] {
            settingsHandle->setActive(true);
            SFXManager::Instance()->PlaySoundEffect("Settings_Open");
        },
        "OpenSettings");

    // The call also fills scene.endTitle, passed by reference. With the option off, both fields
    // keep their initial values, so a caller must check or know its own options before using them.
    // Being built after the settings does not put the panel above them, since the canvas number
    // decides that.
    if (options.endPanel) scene.endPanel = &endPanel(w, options, scene.endTitle);
    return scene;
}

}  // namespace scenes
