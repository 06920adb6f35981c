#pragma once
// Scene glue: raises onTouched when a press lands on the object named `targetName` (or inside
// it), whichever kind of object it is (a world figure or a canvas element). The drag tutorial
// closes at the first touch of the question's figure, which the controller creates at run time.
#include <string>

#include "platform/engine/world.h"

class TouchWatcher : public wyr::Component {
    WYR_CLASS(TouchWatcher)
  public:
    std::string targetName;
    wyr::SceneEvent onTouched;

  protected:
    void update() override;
};
