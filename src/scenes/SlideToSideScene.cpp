/*
 * Builds the slide-to-side quiz on the shared mini-game frame: a countdown, a prompt, two answer
 * panels and a slider that the player pushes towards one of them. One entry point loads the
 * catalogue and passes its items to the other, which can also be called directly with a ready
 * list. Slider events go to an MGRightSideSlider on the strip, while MGSlideToSideManager receives
 * the items and the interface parts. The manager is created last because it is given pointers and
 * handles to everything built before it.
 */
#include "scenes/SlideToSideScene.h"

#include <string>
#include <utility>

#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/slide_to_side/MGRightSideSlider.h"
#include "minigames/slide_to_side/MGSlideToSideManager.h"
#include "minigames/slide_to_side/SlideCatalogue.h"
#include "platform/tween/tween.h"
#include "questions/Content.h"
#include "scenes/Build.h"
#include "scenes/MiniGameScene.h"
#include "scenes/SceneParts.h"
#include "scenes/TextFit.h"
#include "ui/UIEffects.h"

namespace scenes {

namespace {

using wyr::Color;
using wyr::GameObject;
using wyr::Vec2;
using wyr::World;
namespace pal = palette;

// ---- layout (canvas units, origin at the centre, y up) ----
constexpr float kTimerY = 895;
constexpr float kLeftTextY = 748;
constexpr float kPromptY = 500;
constexpr Vec2 kPromptSize{980, 340};
// The panels span 265 down to -455. That leaves 65 below the prompt card, whose lower edge is at
// 500 - 170 = 330.
constexpr float kSidesY = -95;
// Half of a 480 wide panel is 240, so the inner edges lie at -32 and 32, with a gap of 64 between
// the sides.
constexpr float kSideX = 272;
constexpr Vec2 kSideSize{480, 720};
// The bubble is 170 high and spans -470 to -640, fitting between the side panels, which end at
// -455, and the slider strip, which begins at -670.
constexpr float kHintY = -555;
constexpr float kSliderY = -760;
constexpr float kBannerY = 150;

const Color kFlashDefault = pal::violet;
const Color kFlashCorrect = pal::leaf;
const Color kFlashFail = Color::hex(0xE04F56);

// The label starts empty, as its words change with each item. The given font size serves both as
// the starting size and as the upper limit handed to TextFit.
wyr::Text& fittedLabel(World& w, GameObject& parent, std::string name, Vec2 pos, Vec2 size,
                       float fontSize, Color color) {
    wyr::Text& t = text(w, parent, std::move(name), "", pos, size, fontSize, color, true);
    TextFit& fit = t.gameObject().addComponent<TextFit>();
    fit.label = &t;
    fit.maxFontSize = fontSize;
    return t;
}

// Plain pointers to objects that live in the world; the struct owns none of them and just carries
// them to the manager's setup.
struct Side {
    GameObject* panel;
    wyr::Text* answer;
    wyr::Image* picture;
};

// The two sides differ in names, sprite and x alone. Within a panel the answer box ends at 80 and
// the pinwheel begins at 30, so even a full box of text stays clear of the picture.
Side sidePanel(World& w, GameObject& canvas, const char* name, const char* textName,
               const char* sprite, float x) {
    GameObject& panel = image(w, canvas, name, sprite, {x, kSidesY}, kSideSize).gameObject();
    wyr::Text& answer = fittedLabel(w, panel, textName, {0, 205}, {410, 250}, 60, pal::white);
    answer.outlineColor = withAlpha(pal::ink, 0.3f);
    wyr::Image& picture = image(w, panel, "Pinwheel", "slide_pinwheel", {0, -110}, {280, 280});
    return {&panel, &answer, &picture};
}

}  // namespace

// Catalogue problems do not stop the scene: each is logged, and whatever items were loaded are
// passed on, even an empty list.
void buildSlideToSideScene(World& w) {
    slide_catalogue::Catalogue c = slide_catalogue::load(content::assetDirectory());
    for (const content::Problem& p : c.problems) wyr::log::error("content: " + p.text());
    buildSlideToSideSceneOf(w, std::move(c.items));
}

void buildSlideToSideSceneOf(World& w, std::vector<QuestionSlideToSideSO> items) {
    // Made up front: one first made by a tween started from a pointer handler would join the
    // system list while the runtime walks it.
    w.system<wyr::TweenEngine>();
    // The end panel option must stay on, because scene.endPanel is dereferenced when the manager
    // is set up.
    MiniGameSceneOptions options;
    options.background = "";  // a plain colour: it flashes on every answer
    MiniGameScene scene = buildMiniGameScene(w, options);
    GameObject& canvas = *scene.canvas;
    wyr::Image& bg = *scene.background;
    bg.color = kFlashDefault;
    // A child of the background, so the pattern lies over the plain colour while that colour
    // changes beneath it.
    image(w, bg.gameObject(), "Pattern", "slide_bg_pattern", {0, 0},
          {wyr::kCanvasWidth, wyr::kCanvasHeight});

    // ---- countdown and items left ----
    GameObject& timer =
        image(w, canvas, "SlideTimer", "slide_timer", {0, kTimerY}, {200, 216}).gameObject();
    wyr::Text& timerText = text(w, timer, "TimerText", "", {0, -10}, {140, 100}, 72, pal::ink);
    wyr::Text& leftText =
        text(w, canvas, "SlideLeftText", "", {0, kLeftTextY}, {500, 80}, 52, pal::white);
    leftText.outlineColor = withAlpha(pal::plum, 0.7f);

    // ---- the prompt ----
    GameObject& prompt =
        image(w, canvas, "PromptCard", "slide_prompt_card", {0, kPromptY}, kPromptSize)
            .gameObject();
    wyr::Text& questionText =
        fittedLabel(w, prompt, "SlideQuestionText", {0, 6}, {860, 290}, 60, pal::ink);

    // ---- the side panels: coral left, teal right ----
    Side left = sidePanel(w, canvas, "LeftSide", "SlideLeftAnswerText", "slide_side_left", -kSideX);
    Side right =
        sidePanel(w, canvas, "RightSide", "SlideRightAnswerText", "slide_side_right", kSideX);

    // ---- the answer slider ----
    AnswerSlider answer = answerStrip(w, canvas, "SlideSlider", kSliderY);
    // Nothing else goes on the strip in this game, so the second step follows at once. The handle
    // and slider may be dereferenced only after it.
    addAnswerHandle(w, answer);
    GameObject& sliderObj = *answer.strip;
    GameObject& handle = *answer.handle;
    wyr::Slider& slider = *answer.slider;
    MGRightSideSlider& answers = sliderObj.addComponent<MGRightSideSlider>();
    answers.questionHandle = handle.handle();
    // The callbacks outlive this function, so they capture a Ref by value and not the local
    // reference.
    wyr::Ref<MGRightSideSlider> answersRef(&answers);
    // The new value is dropped, since ValueChanged takes no argument; the component is given the
    // handle object instead.
    slider.onValueChanged.add([answersRef](float) { answersRef->ValueChanged(); },
                              "MGRightSideSlider.ValueChanged");
    // Press passes true and release false to the same method, which is how the component can tell
    // holding the slider from letting it go.
    slider.onPress.add([answersRef] { answersRef->SlideStateControl(true); },
                       "MGRightSideSlider.SlideStateControl");
    slider.onRelease.add([answersRef] { answersRef->SlideStateControl(false); },
                         "MGRightSideSlider.SlideStateControl");

    // ---- the result banner (hidden until the end) ----
    GameObject& banner =
        image(w, canvas, "SlideCorrectBanner", "slide_banner", {0, kBannerY}, {1000, 320})
            .gameObject();
    // Left empty here because the result is not known until the round ends.
    text(w, banner, "BannerText", "", {0, 20}, {700, 180}, 110, pal::plum);
    banner.setActive(false);

    // ---- the instructions: shown over the running game, never in the finger's way ----
    GameObject& tutorial =
        node(w, canvas, "SlideTutorialPanel", {0, 0}, {wyr::kCanvasWidth, wyr::kCanvasHeight});
    wyr::FadeGroup& tutorialFade = tutorial.addComponent<wyr::FadeGroup>();
    tutorialFade.alpha = 0;
    tutorialFade.blocksRaycasts = false;
    wyr::Image& bubble = image(w, tutorial, "Bubble", "", {0, kHintY}, {940, 170}, pal::white);
    bubble.cornerRadius = 60;
    text(w, bubble.gameObject(), "Text", "Push the slider to the right answer\nand let go!", {0, 0},
         {920, 150}, 44, pal::violet);
    // Centred 110 below the slider, the 204 high picture has its top at -768, just under the
    // slider's centre line at -760, so the hand points up at the handle from below.
    GameObject& hand =
        image(w, tutorial, "Hand", "hand", {30, kSliderY - 110}, {170, 204}).gameObject();
    ScaleUpDownUIEffect& pulse = hand.addComponent<ScaleUpDownUIEffect>();
    pulse.scaleUpValue = 0.12f;
    pulse.scaleEffectTime = 0.35f;

    // ---- the controller ----
    GameObject& managerObj = w.createObject("MGSlideToSideManager");
    MGSlideToSideManager& game = managerObj.addComponent<MGSlideToSideManager>();
    // The list is moved into the manager, so items must not be read after this line.
    game.questions = std::move(items);
    game.moneyText = scene.moneyText;
    game.leftText = &leftText;
    game.slider = &slider;
    game.leftSide = left.panel->handle();
    game.rightSide = right.panel->handle();
    game.TutorialPanel = tutorial.handle();
    game.leftSideImage = left.picture;
    game.rightSideImage = right.picture;
    // The same colour the background was given at the start, so returning to the default after a
    // flash restores the opening look.
    game.defaultSideColor = kFlashDefault;
    game.correctSideColor = kFlashCorrect;
    game.failSideColor = kFlashFail;
    game.questionText = &questionText;
    game.leftAnswerText = left.answer;
    game.rightAnswerText = right.answer;
    game.BGImage = &bg;
    game.endMiniGamePanel = scene.endPanel->gameObject().handle();
    // This receives the whole banner object, not just its label, so switching it on or off affects
    // the card and the words together.
    game.CorrectText = banner.handle();
    game.timer = timer.handle();
    game.timerText = &timerText;
    game.timerC = kSlideToSideSeconds;
}

}  // namespace scenes
