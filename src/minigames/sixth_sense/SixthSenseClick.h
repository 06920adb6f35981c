#pragma once
// One circle of the first sixth-sense game. Its object carries an Image and a Button bound to
// "Click"; its FIRST CHILD is the hidden object, shown only when revealed.
#include "platform/engine/world.h"

class SixthSenseClick : public wyr::Component {
    WYR_CLASS(SixthSenseClick)
  public:
    int CircleNo = 0;

    void Click();
    wyr::Sequence DoScale();
};
