#pragma once
// Horizontal layout group: each frame, the object's active children stand in a row centred on
// it, `spacing` canvas units from centre to centre, in sibling order. Only their x is set, so
// their y (and tweens of it) stay theirs; inactive children take no place.
#include "platform/engine/world.h"

namespace wyr {

class HorizontalLayoutGroup : public Component {
    WYR_CLASS_NO_METHODS(HorizontalLayoutGroup)
  public:
    float spacing = 100;
    void arrange();

  protected:
    void update() override { arrange(); }
};

}  // namespace wyr
