#pragma once
// The answer slider of the slider question scene: lean visuals while it moves, a commit when it is
// let go near an end, and the recorded answer half a second later.
//
// Wiring (scene builder):
//  - sits on the object the question controller names `wyrSlider`, next to a wyr::Slider
//    (range 0..10, resting value 5, wholeNumbers false) whose events are bound as
//      onValueChanged -> ValueChanged() (and HareLikeEffect::ValueChanged)
//      onPress        -> SlideStateControl(true)
//      onRelease      -> SlideStateControl(false), then ResetSlider()
//  - leftOption / rightOption: card objects carrying an Image (scaled and faded);
//    leftOptionResult / rightOptionResult: objects carrying an Image, faded in on the answer
//    (keep them outside the slider object so the fade is seen after the slider hides);
//    leftOptionText / rightOptionText: the option labels; questionImage: the question picture.
//  - Deactivating the slider object ends every pending SlideSelector run; that is what keeps an
//    answer to exactly one per question.
#include "core/SideType.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

class WYRSlider : public wyr::Component {
    WYR_CLASS(WYRSlider)
  public:
    wyr::Ref<wyr::Image> questionImage;
    wyr::ObjectHandle leftOption;
    wyr::ObjectHandle leftOptionResult;
    wyr::Ref<wyr::Text> leftOptionText;
    wyr::ObjectHandle rightOption;
    wyr::ObjectHandle rightOptionResult;
    wyr::Ref<wyr::Text> rightOptionText;
    wyr::ObjectHandle handle;
    float leftLimit = 1;
    float rightLimit = 9;
    wyr::Ref<wyr::Slider> slider;
    bool slideState = false;
    bool sideChangeSound = false;

    void ValueChanged();
    void SlideStateControl(bool state);
    void ResetSlider();
    wyr::Sequence SlideSelector();

  protected:
    void start() override;

  private:
    void LeftLean(float v);
    void RightLean(float v);
    void Commit(float endValue);
    void AnswerStep(SideType side);
    bool committed_ = false;  // a commit is under way: the answer follows
};
