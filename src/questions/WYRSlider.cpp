#include "questions/WYRSlider.h"

#include <string>

#include "core/SFXManager.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"
#include "questions/AnswerRecording.h"
#include "ui/DecorativeEffects.h"

WYR_METHODS(WYRSlider, WYR_M(ValueChanged), WYR_M(ResetSlider), WYR_M(SlideSelector))

namespace {

constexpr float kMiddle = 5;

void leanCards(wyr::ObjectHandle favoured, wyr::ObjectHandle other, wyr::Text* otherText, float d) {
    wyr::tweenScale(*favoured, 1 + 0.05f * d, 0.1f);
    wyr::tweenScale(*other, 1 - 0.05f * d, 0.1f);
    float alpha = 1 - 0.15f * d;
    if (auto* img = other->getComponent<wyr::Image>()) img->color.a = alpha;
    if (otherText) otherText->color.a = alpha;
}

}  // namespace

void WYRSlider::start() {
    slider = gameObject().getComponent<wyr::Slider>();
    if (wyr::GameObject* img = questionImage.object()) img->setActive(true);
}

void WYRSlider::ValueChanged() {
    if (gameObject().activeInHierarchy()) startSequence(SlideSelector(), "SlideSelector");
}

void WYRSlider::SlideStateControl(bool state) {
    slideState = state;
    wyr::log::info(std::string("slide state: ") + (state ? "True" : "False"));
    if (gameObject().activeInHierarchy()) startSequence(SlideSelector(), "SlideSelector");
}

void WYRSlider::ResetSlider() {
    if (!slider) slider = gameObject().getComponent<wyr::Slider>();
    float v = slider->value();
    if (v > leftLimit && v < rightLimit) wyr::tweenValue(*slider, kMiddle, 0.1f);
}

void WYRSlider::LeftLean(float v) {
    leanCards(leftOption, rightOption, rightOptionText.get(), kMiddle - v);
}

void WYRSlider::RightLean(float v) {
    leanCards(rightOption, leftOption, leftOptionText.get(), v - kMiddle);
}

void WYRSlider::Commit(float endValue) {
    // Every step of the snap changes the value and so starts a run that commits again. Those
    // commits join the snap under way: a new value tween each would notify too, and the tweens
    // would double every frame; the choice sound and its haptic, and the ball, would repeat on
    // every frame of the snap (the snap's last step, too, arrives as a value change). The answer
    // follows half a second after the first commit and hides the slider.
    if (committed_) return;
    committed_ = true;
    wyr::tweenValue(*slider, endValue, 0.3f);
    SFXManager::Instance()->PlaySoundEffect("Choice");
    if (auto* ball = world().findObjectOfType<topcikDeneme>()) ball->makeAnim();
}

wyr::Sequence WYRSlider::SlideSelector() {
    // Value changes can arrive before this component's start (the builder sets the value).
    if (!slider) slider = gameObject().getComponent<wyr::Slider>();
    float v = slider->value();
    if (v <= kMiddle) {
        if (v <= leftLimit && !slideState) {
            Commit(0);
            wyr::WaitSeconds settle{0.5};
            co_await settle;
            AnswerStep(SideType::Left);
            co_return;
        }
        LeftLean(v);
    }
    v = slider->value();
    if (v < kMiddle) co_return;
    if (v >= rightLimit && !slideState) {
        Commit(10);
        wyr::WaitSeconds settle{0.5};
        co_await settle;
        AnswerStep(SideType::Right);
        co_return;
    }
    RightLean(v);
}

void WYRSlider::AnswerStep(SideType side) {
    // The first step hides this object, which ends every other pending run; this one is already
    // past its last wait and finishes.
    bool left = side == SideType::Left;
    auto resultMarker = [this, left] {
        wyr::ObjectHandle result = left ? leftOptionResult : rightOptionResult;
        auto* img = result->getComponent<wyr::Image>();
        if (!img) throw wyr::MissingReference("Image on the result marker");
        wyr::tweenAlpha(*img, 1, 0.3f);
    };
    if (!recordAnswer(world(), "WYRSlider", side, resultMarker)) return;
    wyr::World::guarded("WYRSlider answer: lean", [this, left] {
        float v = slider->value();
        if (left)
            LeftLean(v);
        else
            RightLean(v);
    });
}
