#pragma once
// The answer slider of the sorting quiz: an answer is taken when the slider rests at an end
// without being held (normally at the release of a push all the way to one side), and the slider
// springs back to the middle a quarter of a second later.
//
// Wiring (scene builder): sits on the object of a wyr::Slider (range 0..10, resting value 5,
// wholeNumbers false) whose events are bound as
//   onValueChanged -> ValueChanged()
//   onPress        -> SlideStateControl(true)
//   onRelease      -> SlideStateControl(false)
// `sliderValueDetected` is raised after every answer taken.
#include "core/SideType.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class MGRightSideSlider : public wyr::Component {
    WYR_CLASS(MGRightSideSlider)
  public:
    wyr::ObjectHandle questionHandle;  // not read by the game
    wyr::SceneEvent sliderValueDetected;

    void ValueChanged();
    void SlideStateControl(bool state);
    void SliderValueDetector();
    void AnswerSelected(SideType answerSide);
    void AnswerSelecting();
    void resetTheSlider();

    bool held() const { return slideState; }

  protected:
    void start() override;

  private:
    wyr::Slider& ownSlider();
    void Answer(SideType side);

    wyr::Ref<wyr::Slider> slider;
    bool slideState = false;
};
