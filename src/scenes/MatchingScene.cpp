/*
 * Builds the matching mini-game on top of the shared frame from buildMiniGameScene. The pairs are
 * loaded first, the frame is recoloured, the heading, countdown, slots, effects and line are laid
 * out, and MGMatchManager then receives them all as handles and pointers. No round is played here
 * and no circle is made: the manager is given two templates, one per side, that build a circle on
 * an object handed to them. The wiring comes last because it needs the finished parts.
 */
#include "scenes/MatchingScene.h"

#include <array>
#include <string>

#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/matching/DrawMatchLine.h"
#include "minigames/matching/MGMatchManager.h"
#include "minigames/matching/MatchCategoryLabel.h"
#include "minigames/matching/MatchCircle.h"
#include "minigames/matching/MatchPairs.h"
#include "minigames/matching/MatchRope.h"
#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "scenes/Build.h"
#include "scenes/MiniGameScene.h"
#include "scenes/SceneParts.h"
#include "scenes/TextFit.h"
#include "ui/DecorativeEffects.h"
#include "ui/UIEffects.h"

namespace scenes {

namespace {

using wyr::Color;
using wyr::GameObject;
using wyr::Vec2;
using wyr::World;
namespace pal = palette;

// With circles 230 wide, the inner edges stand at 290 - 115 = 175 either side of the centre,
// leaving a lane 350 wide between the columns for the line.
constexpr float kColumnX = 290;
// Rows are 280 apart, so circles of 230 leave gaps of 50. The top row reaches 470 + 115 = 585,
// just below the timer, whose lower edge is at 700 - 85 = 615; moving the rows up by more than 30
// makes them overlap.
constexpr std::array<float, 5> kSlotY{470, 190, -90, -370, -650};
constexpr float kCircleSize = 230;
constexpr float kSpawnX = 820;  // off screen: circles fly in from the sides

// Used both as the background's first colour and as the manager's defaultColor, so the two agree
// from the start.
const Color kDefaultBg = Color::hex(0xEEE9FF);
const Color kSuccess = Color::hex(0x4CB963);
const Color kFail = Color::hex(0xF25F5C);

// One circle: its picture takes the finger; the label wraps and shrinks to stay inside.
wyr::World::Template circleTemplate(CircleSideType side) {
    // Only the side is captured, by value, and the world is taken from the object itself, so the
    // template stays usable after this function and the scene builder have returned.
    return [side](GameObject& o) {
        World& w = o.world();
        o.size = {kCircleSize, kCircleSize};
        wyr::Image& img = o.addComponent<wyr::Image>();
        img.sprite = "match_circle";
        wyr::Text& label = circleLabel(w, o, "Text", "", {0, 0});
        MatchCircle& circle = o.addComponent<MatchCircle>();
        circle.circleSide = side;
        circle.circleText = &label;
        circle.circleImage = &img;
        wyr::PointerEvents& events = o.addComponent<wyr::PointerEvents>();
        // The handlers are named by strings, so renaming one of these MatchCircle methods means
        // changing its string here too.
        events.onDown.bind(&circle, "CircleClickDown");
        events.onUp.bind(&circle, "CircleClickUp");
        events.onEnter.bind(&circle, "CirclePointerEntered");
        events.onExit.bind(&circle, "CirclePointerExited");
    };
}

}  // namespace

wyr::Text& circleLabel(World& w, GameObject& parent, std::string name, std::string caption,
                       Vec2 pos) {
    // The label starts at the largest font size and TextFit gets the same maximum and the minimum
    // to shrink to. Box, sizes and character width all come from the content constants, so change
    // them there and not in one place here.
    wyr::Text& label = text(w, parent, std::move(name), std::move(caption), pos,
                            {content::kCircleTextWidth, content::kCircleTextHeight},
                            content::kCircleFontMax, Color{0, 0, 0, 1});
    label.lineSpacing = content::kCircleLineSpacing;
    TextFit& fit = label.gameObject().addComponent<TextFit>();
    fit.label = &label;
    fit.maxFontSize = content::kCircleFontMax;
    fit.minFontSize = content::kCircleFontMin;
    fit.widthPerChar = content::kCircleCharWidth;
    return label;
}

MatchingSceneConfig& matchingSceneConfig() {
    // One object for the whole run, made at the first call. A changed value therefore stays in
    // force for later builds until it is set back.
    static MatchingSceneConfig config;
    return config;
}

void buildMatchingScene(World& w) {
    std::vector<content::Problem> problems;
    std::vector<QuestionMatchSO> pairs = content::loadMatchPairs(wyr::assetDirectory(), problems);
    // Records with problems were left out; a category too small to play ends the game at once.
    for (const content::Problem& p : problems) wyr::log::error("content: " + p.text());

    MiniGameSceneOptions options;
    options.background = "";  // a plain colour: the background flashes
    // Has to come before the drawing below, which hangs its parts on this canvas and background
    // and adjusts the camera made here. The end panel must stay switched on in the options,
    // because scene.endPanel is dereferenced during the wiring.
    MiniGameScene scene = buildMiniGameScene(w, options);
    GameObject& canvas = *scene.canvas;
    wyr::Image& bg = *scene.background;
    bg.color = kDefaultBg;
    image(w, bg.gameObject(), "Pattern", "match_pattern", {0, 0},
          {wyr::kCanvasWidth, wyr::kCanvasHeight});

    // The line follows the finger in world space through a perspective camera: 100 units from it,
    // 3 units wide reads as a rope about 60 canvas units thick.
    if (auto* cam = w.findObjectOfType<wyr::Camera>()) {
        // At 60 degrees and 100 units away the view is 2 * 100 * tan 30, about 115 units tall.
        // Over a canvas height of 2436 that is about 21 canvas units each, so 3 units come to
        // roughly 63. Changing the angle or the distance changes the rope's apparent thickness.
        cam->orthographic = false;
        cam->fieldOfView = 60;
        cam->gameObject().localPosition.z = -10;
    }

    // ---- heading, countdown and pairs left ----
    wyr::Text& heading = skyLabel(w, canvas, "MatchTitle", "", {0, 880}, {1000, 120}, 76);
    heading.color = pal::violet;
    heading.outlineColor = withAlpha(pal::white, 0.9f);
    text(w, canvas, "MatchSubtitle", "Connect the pairs!", {0, 790}, {900, 80}, 44, pal::ink).bold =
        false;
    GameObject& timer =
        image(w, canvas, "MatchTimer", "match_timer", {-300, 700}, {170, 170}).gameObject();
    // The 60 is just the first text; the length of the countdown is set through timerC below.
    wyr::Text& timerText = text(w, timer, "TimerText", "60", {0, -4}, {150, 110}, 64, pal::ink);
    wyr::Text& leftText =
        text(w, canvas, "MatchLeftText", "", {300, 700}, {360, 100}, 58, pal::violet);
    leftText.outlineColor = withAlpha(pal::white, 0.9f);

    // ---- slots and spawn points ----
    std::vector<wyr::ObjectHandle> startSlots, endSlots;
    // Both lists are filled top to bottom, so the same index means the same row on either side:
    // index 0 is StartSlot1 at (-290, 470) and EndSlot1 at (290, 470).
    for (size_t i = 0; i < kSlotY.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        startSlots.push_back(image(w, canvas, "StartSlot" + n, "match_slot", {-kColumnX, kSlotY[i]},
                                   {kCircleSize, kCircleSize})
                                 .gameObject()
                                 .handle());
        endSlots.push_back(image(w, canvas, "EndSlot" + n, "match_slot", {kColumnX, kSlotY[i]},
                                 {kCircleSize, kCircleSize})
                               .gameObject()
                               .handle());
    }
    // Both spawn points are bare positions without a picture, level with the middle row at -90.
    GameObject& startSpawn = node(w, canvas, "StartCircleSpawn", {-kSpawnX, -90}, {10, 10});
    GameObject& endSpawn = node(w, canvas, "EndCircleSpawn", {kSpawnX, -90}, {10, 10});

    // ---- shine, banner and hint ----
    GameObject& shine =
        image(w, canvas, "MatchShine", "open_effect", {0, 0}, {420, 420}).gameObject();
    shine.addComponent<rotateUIScript>().speed = 120;
    shine.setActive(false);
    GameObject& banner =
        image(w, canvas, "MatchBanner", "button_pill_sun", {0, 60}, {760, 220}).gameObject();
    // The manager is given the banner's handle and not this label, so the label must stay a child
    // of the banner to be found from it.
    text(w, banner, "Label", "", {0, 8}, {700, 180}, 96, pal::ink);
    auto& pop = banner.addComponent<OpenCloseUIEffect>();
    pop.effectTime = 0.35f;
    pop.easeType = wyr::Ease::OutBack;
    banner.setActive(false);
    // The hint node marks the spot and the hand hangs below and right of it: its top left corner
    // is at 70 - 85 = -15 and -110 + 102 = -8, almost on the spot. Moving the node carries the
    // hand along, while the pulse scales the hand alone.
    GameObject& hint = node(w, canvas, "MatchHint", {0, 0}, {10, 10});
    GameObject& hand = image(w, hint, "Hand", "hand", {70, -110}, {170, 204}).gameObject();
    auto& tapping = hand.addComponent<ScaleUpDownUIEffect>();
    tapping.scaleUpValue = 0.12f;
    tapping.scaleEffectTime = 0.45f;
    tapping.easeType = wyr::Ease::InOutSine;
    hint.setActive(false);

    // ---- the line, on a canvas of its own above the circles ----
    GameObject& lineCanvas = wyr::createCanvas(w, "MatchLineCanvas", 1);
    GameObject& lineObj = w.createObject("MatchLine", &lineCanvas);
    wyr::Line& line = lineObj.addComponent<wyr::Line>();
    line.useWorldSpace = true;
    line.color = withAlpha(pal::violet, 0.85f);
    lineObj.addComponent<DrawMatchLine>();
    lineObj.addComponent<MatchRope>();

    // ---- the controller ----
    GameObject& managerObj = w.createObject("MGMatchManager");
    MGMatchManager& manager = managerObj.addComponent<MGMatchManager>();
    manager.questions = std::move(pairs);
    manager.startCirclePointList = startSlots;
    manager.endCirclePointList = endSlots;
    manager.startCircleTemplate = circleTemplate(CircleSideType::Start);
    manager.endCircleTemplate = circleTemplate(CircleSideType::End);
    manager.startCirlceSpawnPoint = startSpawn.handle();
    manager.endCirlceSpawnPoint = endSpawn.handle();
    manager.leftText = &leftText;
    manager.bgImage = &bg;
    manager.defaultColor = kDefaultBg;
    manager.failColor = kFail;
    manager.successColor = kSuccess;
    // The same sprite name as in circleTemplate; change both together, or a circle put back to its
    // default would look different from a new one.
    manager.defaultCircleSprite = "match_circle";
    manager.failCircleSprite = "match_circle_fail";
    manager.successCircleSprite = "match_circle_success";
    manager.shineEffect = shine.handle();
    // This is the panel's root, which stays active and carries the component, not the hidden
    // content below it.
    manager.endMiniGamePanel = scene.endPanel->gameObject().handle();
    manager.matchText = banner.handle();
    manager.matchLine = lineObj.handle();
    manager.tutorial = hint.handle();
    manager.moneyText = scene.moneyText;
    manager.timer = timer.handle();
    manager.timerText = &timerText;
    // Copied once during the build, so changing the config afterwards does not affect this scene.
    manager.timerC = matchingSceneConfig().seconds;
    manager.canvas = canvas.handle();

    MatchCategoryLabel& category =
        w.createObject("MatchCategory").addComponent<MatchCategoryLabel>();
    // The heading was created empty; this component gets it together with the five captions.
    category.label = &heading;
    category.headings = {"Legendary couples", "Movie words", "TV words", "Animal pals",
                         "Fairy tale pairs"};
}

}  // namespace scenes
