#pragma once
// Tweens of UI elements: colour, alpha, fill amount, slider value, fade-group alpha.
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace wyr {

TweenBuilder tweenColor(Image& img, Color c, float duration);
TweenBuilder tweenAlpha(Image& img, float alpha, float duration);
TweenBuilder tweenColor(Text& t, Color c, float duration);
TweenBuilder tweenAlpha(Text& t, float alpha, float duration);
TweenBuilder tweenFill(Image& img, float amount, float duration);
TweenBuilder tweenValue(Slider& s, float value, float duration);  // notifies value changes
TweenBuilder tweenAlpha(FadeGroup& g, float alpha, float duration);

}  // namespace wyr
