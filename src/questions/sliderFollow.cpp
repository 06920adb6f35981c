/*
 * Follows a target by copying its position each frame, and blinks by scaling.
 */
#include "questions/sliderFollow.h"

#include "platform/tween/tween.h"

WYR_METHODS(sliderFollow, WYR_M(dragDropDetected))

void sliderFollow::start() {
    defaultScale = gameObject().localScale.x;
}

void sliderFollow::update() {
    if (wyr::GameObject* t = target.get()) gameObject().setPosition(t->position());
}

void sliderFollow::dragDropDetected() {
    wyr::tweenScale(gameObject(), 0, 0.25f);
    // The delay equals the shrink time, so growing starts once that ends.
    wyr::tweenScale(gameObject(), defaultScale, 0.25f).delay(0.25f);
}
