#include "scenes/QuestionScene.h"

#include <array>
#include <string>
#include <vector>

#include "core/SceneNavigation.h"
#include "questions/HareLikeEffect.h"
#include "questions/QuestionManager.h"
#include "questions/WYRSlider.h"
#include "scenes/Build.h"
#include "scenes/QuestionSceneParts.h"
#include "scenes/SceneParts.h"
#include "scenes/TextFit.h"
#include "ui/DecorativeEffects.h"
#include "ui/SettingsUI.h"
#include "ui/TutorialHands.h"

namespace scenes {

namespace {

using wyr::Color;
using wyr::GameObject;
using wyr::Vec2;
using wyr::World;
namespace pal = palette;
using question::kShadowInk;
using question::label;

// ---- layout of the slider scene (canvas units, origin at the centre, y up) ----
constexpr float kPictureY = 275;
constexpr float kOptionsY = -215;
constexpr float kOptionX = 268;
constexpr Vec2 kOptionSize{460, 290};
constexpr float kSliderY = -610;
constexpr float kPeekY = -958;
// The peeking figures are placed by anchored x (off screen +-1500, peeking +-770); their parents
// sit this far in from the screen centre so that +-770 shows the face at the screen edge.
constexpr float kPeekAnchor = 372;

}  // namespace

void buildQuestionScene(World& w) {
    const std::string assetDir = content::assetDirectory();
    bool ok = false;
    content::Content data = question::loadContent(w, assetDir, ok);
    if (!ok) return;
    question::services(w, assetDir);

    GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    background(w, canvas, "bg_question");
    question::TopRows top = question::topRows(w, canvas);
    wyr::Text& titleText = question::title(w, canvas);

    GameObject& pictureCard = node(w, canvas, "PictureCard", {0, kPictureY}, {700, 540});
    pictureCard.localScale = {1.12f, 1.12f, 1};
    image(w, pictureCard, "Shadow", "card_picture", {0, -14}, {700, 540}, kShadowInk);
    image(w, pictureCard, "Frame", "card_picture", {0, 0}, {700, 540});
    wyr::Image& picture = image(w, pictureCard, "Picture", "", {0, 0}, {640, 480});
    picture.preserveAspect = true;
    picture.gameObject().setActive(false);  // the slider shows it when the scene starts
    GameObject& genericGuy =
        image(w, pictureCard, "GenericGuy", "generic_guy", {0, -6}, {420, 490}).gameObject();
    genericGuy.setActive(false);

    // ---- option cards: coral left with its left arrow, teal right with its right arrow ----
    struct Side {
        GameObject* card;
        wyr::Text* text;
        GameObject* result;
    };
    auto optionCard = [&](const char* name, const char* textName, const char* sprite, float x,
                          bool left) {
        // No separate shadow: the art carries its own, and a faded card must not show a dark box.
        GameObject& card = image(w, canvas, name, sprite, {x, kOptionsY}, kOptionSize).gameObject();
        // The arrow sits at the outer edge of the art; the text keeps clear of it.
        float textX = left ? 24.f : -24.f;
        wyr::Text& t = label(w, card, textName, "", {textX, 4}, {370, 230}, 56, pal::white);
        t.outlineColor = withAlpha(pal::ink, 0.25f);
        TextFit& fit = t.gameObject().addComponent<TextFit>();
        fit.label = &t;
        fit.maxFontSize = 56;
        // Faded in on the chosen side when the answer is taken.
        wyr::Image& mark =
            image(w, card, "Result", "result_mark", {left ? -180.f : 180.f, 120}, {120, 120});
        mark.color.a = 0;
        return Side{&card, &t, &mark.gameObject()};
    };
    Side leftSide = optionCard("LeftOption", "LeftOptionText", "option_left", -kOptionX, true);
    Side rightSide = optionCard("RightOption", "RightOptionText", "option_right", kOptionX, false);

    // ---- peeking figures ----
    GameObject& leftPeek = node(w, canvas, "LeftPeek", {kPeekAnchor, kPeekY}, {0, 0});
    GameObject& leftHare =
        image(w, leftPeek, "LeftHare", "hare_left", {-1500, 0}, {420, 520}).gameObject();
    GameObject& rightPeek = node(w, canvas, "RightPeek", {-kPeekAnchor, kPeekY}, {0, 0});
    GameObject& rightHare =
        image(w, rightPeek, "RightHare", "hare_right", {1500, 0}, {420, 520}).gameObject();

    GameObject& stats = question::statistics(w, canvas, kSliderY);

    // ---- the answer slider ----
    AnswerSlider answer = answerStrip(w, canvas, "WYRSlider", kSliderY);
    GameObject& sliderObj = *answer.strip;
    GameObject& dotsRow = node(w, sliderObj, "Dots", {0, -125}, {520, 60});
    // Below the strip (so not a pointer target), hidden with the slider once answered.
    wyr::Text& hint = label(w, sliderObj, "Hint", "Slide to your side", {0, -215}, {800, 80}, 46,
                            withAlpha(pal::white, 0.9f));
    hint.outlineColor = withAlpha(pal::plum, 0.45f);
    addAnswerHandle(w, answer);
    GameObject& handle = *answer.handle;
    GameObject& ballSeat =
        image(w, handle, "BallSeat", "ball_target", {0, 118}, {76, 76}).gameObject();

    wyr::Slider& slider = *answer.slider;
    WYRSlider& wyrSlider = sliderObj.addComponent<WYRSlider>();
    wyrSlider.questionImage = &picture;
    wyrSlider.leftOption = leftSide.card->handle();
    wyrSlider.leftOptionResult = leftSide.result->handle();
    wyrSlider.leftOptionText = leftSide.text;
    wyrSlider.rightOption = rightSide.card->handle();
    wyrSlider.rightOptionResult = rightSide.result->handle();
    wyrSlider.rightOptionText = rightSide.text;
    wyrSlider.handle = handle.handle();
    wyrSlider.leftLimit = 1;
    wyrSlider.rightLimit = 9;

    // A meter of dots filling outward from the middle as the slider leans. d0 and d1 fill to half
    // each, so they are the two halves of the middle dot; d2 d3 are the next pair; d4 d5 fill to
    // half, so they are the inner halves of the outer pair. Side pieces grow from their edge
    // nearest the middle; the middle dot closes in from both edges.
    dotLikeEffect& dots = dotsRow.addComponent<dotLikeEffect>();
    const std::array<float, 5> socketX{-200, -100, 0, 100, 200};
    for (size_t i = 0; i < socketX.size(); ++i)
        image(w, dotsRow, "Socket" + std::to_string(i), "dot_bg", {socketX[i], 0}, {56, 56},
              withAlpha(pal::white, 0.85f));
    struct Piece {
        float x;
        int origin;  // 0: from the left edge, 1: from the right edge
    };
    const std::array<Piece, 6> pieces{{{0, 1}, {0, 0}, {-100, 1}, {100, 0}, {-200, 1}, {200, 0}}};
    for (size_t i = 0; i < pieces.size(); ++i) {
        wyr::Image& d = image(w, dotsRow, "Dot" + std::to_string(i), "dot", {pieces[i].x, 0},
                              {56, 56}, pal::sun);
        d.fillMethod = wyr::FillMethod::Horizontal;
        d.fillOrigin = pieces[i].origin;
        d.fillAmount = 0;
        dots.dotImages.push_back(&d);
    }

    // ---- the small ball riding on the handle, jumping between the cards on the answer ----
    GameObject& ballGoal = node(w, canvas, "BallGoal", {0, kOptionsY}, {10, 10});
    GameObject& ball = image(w, canvas, "Ball", "ball", {0, kSliderY + 118}, {56, 56}).gameObject();
    topcikDeneme& ballFx = ball.addComponent<topcikDeneme>();
    ballFx.targetFirst = ballSeat.handle();
    ballFx.secondTarget = ballGoal.handle();

    HareLikeEffect& hares = w.createObject("HareEffect", &canvas).addComponent<HareLikeEffect>();
    hares.leftHare = leftHare.handle();
    hares.rightHare = rightHare.handle();

    wyr::Ref<WYRSlider> sliderRef(&wyrSlider);
    wyr::Ref<HareLikeEffect> haresRef(&hares);
    slider.onValueChanged.add([sliderRef](float) { sliderRef->ValueChanged(); },
                              "WYRSlider.ValueChanged");
    slider.onValueChanged.add([haresRef](float) { haresRef->ValueChanged(); },
                              "HareLikeEffect.ValueChanged");
    slider.onPress.add([sliderRef] { sliderRef->SlideStateControl(true); },
                       "WYRSlider.SlideStateControl");
    slider.onRelease.add([sliderRef] { sliderRef->SlideStateControl(false); },
                         "WYRSlider.SlideStateControl");
    slider.onRelease.bind(&wyrSlider, "ResetSlider");

    wyr::Button& next = question::nextButton(w, canvas);
    question::coinShow(w, canvas, kSliderY, top);

    // ---- tutorial: a hand sweeping over the slider; the first press on the slider dismisses it
    // ----
    // The bubble sits between the option cards and the ball: the hand below does the showing.
    GameObject& tutorial = question::tutorialPanel(w, canvas, "TutorialPanel", kSliderY + 200,
                                                   "Slide to pick your side!");
    GameObject& handTrack = node(w, tutorial, "HandTrack", {0, kSliderY}, {10, 10});
    GameObject& hand = image(w, handTrack, "Hand", "hand", {0, -110}, {170, 204}).gameObject();
    handAnimScript& handAnim = hand.addComponent<handAnimScript>();
    handAnim.tutPanel = tutorial.handle();
    handAnim.settingButton = top.settingsButton;
    handAnim.secondAnim = false;
    wyr::Ref<handAnimScript> handRef(&handAnim);
    slider.onPress.bind(&handAnim, "exitTutorial");
    slider.onRelease.bind(&handAnim, "exitTutorial");

    GameObject& settings = settingsPanel(w, canvas).gameObject();
    question::endLevelPanel(w, data.cards);

    QuestionManager& qm = question::controller(w, MecType::Slider, std::move(data.questions),
                                               {top, &titleText, &stats, &next, &settings});
    qm.questionSprite = &picture;
    qm.genericGuy = genericGuy.handle();
    qm.leftOptionText = leftSide.text;
    qm.rightOptionText = rightSide.text;
    qm.wyrSlider = sliderObj.handle();
    qm.tutorialPanel = tutorial.handle();
    qm.dragDropOptions = false;
    qm.tutorialHand = handRef;
}

void buildComingSoonScene(World& w) {
    camera(w);
    GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    background(w, canvas, "bg_question");
    image(w, canvas, "Shadow", "panel_card", {0, 86}, {860, 900}, kShadowInk);
    image(w, canvas, "Card", "panel_card", {0, 100}, {860, 900});
    label(w, canvas, "ComingSoonText", "Coming soon", {0, 160}, {760, 160}, 96, pal::violet);
    wyr::Text& sub = label(w, canvas, "ComingSoonSubtitle", "This mini-game is still being built.",
                           {0, 20}, {700, 160}, 46, pal::ink);
    sub.bold = false;
    wyr::Button& back =
        button(w, canvas, "BackToMapButton", "button_pill_teal", {0, -220}, {560, 150});
    label(w, back.gameObject(), "Label", "BACK TO MAP", {0, 6}, {480, 110}, 56, pal::white);
    goToMapScript& nav = back.gameObject().addComponent<goToMapScript>();
    back.onClick.bind(&nav, "goToMap");
}

}  // namespace scenes
