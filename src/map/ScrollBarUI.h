#pragma once
// The map's scroll bar hook; contentPanel is the scroll content it would follow. No behaviour.
#include "platform/engine/world.h"

class ScrollBarUI : public wyr::Component {
    WYR_CLASS(ScrollBarUI)
  public:
    wyr::ObjectHandle contentPanel;

    void Scrolled();

  protected:
    void update() override;
};
