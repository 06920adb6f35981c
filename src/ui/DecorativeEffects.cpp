#include "ui/DecorativeEffects.h"

#include "core/ExtensionMethods.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"
#include "questions/QuestionManager.h"
#include "questions/WYRSlider.h"

namespace {

// The control of the scene's answer slider: the wyr::Slider next to its WYRSlider. Read from the
// object, not from WYRSlider::slider, so it does not matter whose start runs first.
wyr::Slider* answerSlider(wyr::World& w) {
    WYRSlider* s = w.findObjectOfType<WYRSlider>();
    return s ? s->gameObject().getComponent<wyr::Slider>() : nullptr;
}

}  // namespace

// ---- vignetteEffectScript ----

WYR_METHODS(vignetteEffectScript, WYR_M(vignetteEffectYap), WYR_M(vignetteFinishEffect),
            WYR_M(phaseOne))

void vignetteEffectScript::start() {
    mecType = static_cast<int>(QuestionManager::Instance()->mecType);
    if (!profile) profile = wyr::ScreenEffects::current();
    vignette = &profile->vignette;
    setIntensity(MinIntensity);
    if (mecType == 0) {
        mainSlider = answerSlider(world());
        if (!mainSlider) wyr::log::warning("vignetteEffectScript: no answer slider in the scene");
    }
}

void vignetteEffectScript::setIntensity(float v) {
    // `vignette` lives inside the profile; go through the reference so a gone profile is a
    // missing reference, not a dangling write.
    vignette = &profile->vignette;
    vignette->intensity = v;
}

void vignetteEffectScript::update() {
    if (!isFinish && mecType == 0 && mainSlider) vignetteEffectYap();
}

void vignetteEffectScript::vignetteEffectYap() {
    const float v = mainSlider->value();
    if (v > 5)
        setIntensity(ExtensionMethods::Remap(v, 5, 9, MinIntensity, MaxIntensity));
    else if (v < 5)
        setIntensity(ExtensionMethods::Remap(v, 5, 1, MinIntensity, MaxIntensity));
}

void vignetteEffectScript::vignetteFinishEffect() {
    isFinish = true;
    startSequence("phaseOne");
}

wyr::Sequence vignetteEffectScript::phaseOne() {
    // Three flashes in 0.6 s, ending at rest.
    for (int i = 0; i < 3; ++i) {
        setIntensity(MinIntensity);
        wyr::WaitSeconds low{0.1};
        co_await low;
        setIntensity(MaxIntensity);
        wyr::WaitSeconds high{0.1};
        co_await high;
    }
    setIntensity(MinIntensity);
}

// ---- dotLikeEffect ----

WYR_NO_METHODS(dotLikeEffect)

void dotLikeEffect::start() {
    slider = answerSlider(world());
    if (!slider) wyr::log::warning("dotLikeEffect: no answer slider in the scene");
}

void dotLikeEffect::update() {
    if (!slider) return;
    const float v = slider->value();
    if (v > 5)
        fill = ExtensionMethods::Remap(v, 5, 10, 0, 100);
    else if (v < 5)
        fill = ExtensionMethods::Remap(v, 5, 0, 0, 100);
    if (fill >= 100) return;  // at the ends the dots keep what they show

    float pair[3];
    if (fill < 25) {
        pair[0] = ExtensionMethods::Remap(fill, 0, 25, 0, 0.5f);
        pair[1] = 0;
        pair[2] = 0;
    } else if (fill < 75) {
        pair[0] = 0.5f;
        pair[1] = ExtensionMethods::Remap(fill, 25, 75, 0, 1);
        pair[2] = 0;
    } else {
        pair[0] = 0.5f;
        pair[1] = 1;
        pair[2] = ExtensionMethods::Remap(fill, 75, 100, 0, 0.5f);
    }
    for (size_t i = 0; i < dotImages.size() && i < 6; ++i) dotImages[i]->fillAmount = pair[i / 2];
}

// ---- topcikDeneme ----

WYR_METHODS(topcikDeneme, WYR_M(makeAnim))

void topcikDeneme::update() {
    if (isFollowing) gameObject().setPosition(targetFirst->position());
}

void topcikDeneme::makeAnim() {
    wyr::GameObject& ball = gameObject();
    const wyr::Vec3 to = secondTarget->position();  // where the target is now
    if (auto* img = targetFirst->getComponent<wyr::Image>()) wyr::tweenAlpha(*img, 0, 0);
    isFollowing = false;
    wyr::tweenScale(ball, 1.2f, 0.1f);
    wyr::tweenLocalRotation(ball, {0, 0, 72}, 0.2f).delay(0.1f);
    wyr::tweenPosition(ball, to, 0.2f).delay(0.1f);
    wyr::tweenScale(ball, 0.6f, 0.1f).delay(0.3f);
    if (auto* img = ball.getComponent<wyr::Image>()) wyr::tweenAlpha(*img, 0, 0.1f).delay(0.6f);
}
