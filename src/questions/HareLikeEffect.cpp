/*
 * Moves two figures by the answer slider's value: below 5 the left one comes in to -770, above 5
 * the right one to 770, and at exactly 5 both jump out to -1500 and 1500.
 */
#include "questions/HareLikeEffect.h"

#include "questions/WYRSlider.h"

WYR_METHODS(HareLikeEffect, WYR_M(ValueChanged), WYR_M(ResetHareEffect), WYR_M(UnresetSlider))

void HareLikeEffect::start() {
    if (auto* answer = world().findObjectOfType<WYRSlider>())
        wyrSlider = answer->gameObject().getComponent<wyr::Slider>();
}

void HareLikeEffect::MoveHares(float leftX, float rightX, float duration) {
    leftMove_.kill();
    rightMove_.kill();
    leftMove_ = wyr::tweenAnchorX(*leftHare, leftX, duration);
    rightMove_ = wyr::tweenAnchorX(*rightHare, rightX, duration);
}

void HareLikeEffect::ValueChanged() {
    if (resetSlider) return;
    float v = wyrSlider->value();
    if (v < 5)
        MoveHares(-770, 1500, 0.5f);
    else if (v > 5)
        MoveHares(-1500, 770, 0.5f);
    else
        MoveHares(-1500, 1500, 0);
}

void HareLikeEffect::ResetHareEffect() {
    wyr::log::warning("hare effect reset!!!");
    // Set before the move, so value changes during the 0.6 second retreat cannot bring a figure
    // back; ValueChanged stays deaf until UnresetSlider clears it.
    resetSlider = true;
    MoveHares(-1500, 1500, 0.6f);
}

void HareLikeEffect::UnresetSlider() {
    resetSlider = false;
}
