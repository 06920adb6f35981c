#pragma once
// One card of the sixth-sense II game, resting at scale 0.7. Its object carries an Image and a
// Button bound to "Click"; FIRST CHILD the hidden object (shown when revealed), SECOND CHILD the
// selection marker, shown only on the current pick.
#include "platform/engine/world.h"

class SixthSenseClickII : public wyr::Component {
    WYR_CLASS(SixthSenseClickII)
  public:
    int CircleNo = 0;

    void Click();
    void Selected();
    wyr::Sequence DoScale();

  protected:
    void update() override;

  private:
    bool isPick() const;
};
