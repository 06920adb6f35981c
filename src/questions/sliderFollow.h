#pragma once
// An object that follows another one each frame and can blink out and back in.
//
// Wiring (scene builder): `target` is the object to follow (world position); the own local x
// scale at start is the scale it blinks back to. Bind dragDropDetected() where the scene wants
// the blink.
#include "platform/engine/world.h"

class sliderFollow : public wyr::Component {
    WYR_CLASS(sliderFollow)
  public:
    wyr::ObjectHandle target;
    float defaultScale = 1;

    void dragDropDetected();

  protected:
    void start() override;
    void update() override;
};
