#pragma once
// The two figures that peek in from the side the answer slider leans to.
//
// Wiring (scene builder): leftHare / rightHare are objects placed by anchored position (their x is
// tweened, y is left alone); bind the answer slider's onValueChanged to ValueChanged(). The slider
// control is found at start through the scene's one WYRSlider. ResetHareEffect / UnresetSlider
// are free for the scene to bind.
#include "platform/engine/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

class HareLikeEffect : public wyr::Component {
    WYR_CLASS(HareLikeEffect)
  public:
    wyr::ObjectHandle leftHare;
    wyr::ObjectHandle rightHare;
    wyr::Ref<wyr::Slider> wyrSlider;
    bool resetSlider = false;

    void ValueChanged();
    void ResetHareEffect();
    void UnresetSlider();

  protected:
    void start() override;

  private:
    void MoveHares(float leftX, float rightX, float duration);
    // The latest move owns each figure: an older, longer move must not pull it back afterwards.
    wyr::TweenHandle leftMove_, rightMove_;
};
