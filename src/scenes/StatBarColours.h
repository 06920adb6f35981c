#pragma once
// Scene glue for the statistics bar: the bar's fill covers the chosen side's share (its fill
// origin says which side), so the fill and the track behind it take the colours of the two sides
// from that origin: coral fill over teal from the left, teal fill over coral from the right.
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class StatBarColours : public wyr::Component {
    WYR_CLASS(StatBarColours)
  public:
    wyr::Ref<wyr::Image> fill;
    wyr::Ref<wyr::Image> track;
    wyr::Color left, right;

  protected:
    void update() override;
};
