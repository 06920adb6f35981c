#include "minigames/slide_to_side/MGRightSideSlider.h"

#include "minigames/slide_to_side/MGSlideToSideManager.h"
#include "platform/ui/ui_tweens.h"

WYR_METHODS(MGRightSideSlider, WYR_M(ValueChanged), WYR_M(SliderValueDetector),
            WYR_M(AnswerSelecting), WYR_M(resetTheSlider))

namespace {

constexpr float kLeftEnd = 0;
constexpr float kRightEnd = 10;
constexpr float kMiddle = 5;

// An answer after the end (a push while the slider shrinks away) is not taken: it would count
// after the score was fixed and could start the end sequence a second time.
bool gameOver() {
    MGSlideToSideManager* game = MGSlideToSideManager::registered();
    return game && game->ended();
}

}  // namespace

void MGRightSideSlider::start() {
    slider = gameObject().getComponent<wyr::Slider>();
}

wyr::Slider& MGRightSideSlider::ownSlider() {
    // Value changes can come before this component's start.
    if (!slider) slider = gameObject().getComponent<wyr::Slider>();
    return *slider;
}

void MGRightSideSlider::ValueChanged() {
    SliderValueDetector();
}

void MGRightSideSlider::SlideStateControl(bool state) {
    slideState = state;
    SliderValueDetector();
}

void MGRightSideSlider::SliderValueDetector() {
    if (ownSlider().value() == kLeftEnd && !slideState) Answer(SideType::Left);
    if (ownSlider().value() == kRightEnd && !slideState) Answer(SideType::Right);
}

void MGRightSideSlider::Answer(SideType side) {
    if (gameOver()) return;
    AnswerSelected(side);
    invoke("resetTheSlider", 0.25);
    sliderValueDetected.invoke();
}

void MGRightSideSlider::AnswerSelected(SideType answerSide) {
    if (gameOver()) return;
    const bool correct = MGSlideToSideManager::Instance()->CheckAnswerState(answerSide);
    wyr::log::info(correct ? "correct answer!!!" : "wrong answer!!!");
    AnswerSelecting();
}

void MGRightSideSlider::AnswerSelecting() {
    MGSlideToSideManager::Instance()->PrepareQuestion();
}

void MGRightSideSlider::resetTheSlider() {
    wyr::tweenValue(ownSlider(), kMiddle, 0.05f);
}
