#pragma once
// One circle of the matching game. A press on a start circle chooses it and starts the line; the
// finger entering an end circle during that press chooses the end; the release asks the
// controller to judge the pair.
//
// Wiring (the circle templates): circleText and circleImage are the circle's label and picture;
// circleSide is set per template. Bind the circle's own wyr::PointerEvents: onDown to
// CircleClickDown, onUp to CircleClickUp, onEnter to CirclePointerEntered, onExit to
// CirclePointerExited. The controller writes circleNo, point and matched.
#include <string>

#include "minigames/matching/CircleSideType.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class MatchCircle : public wyr::Component {
    WYR_CLASS(MatchCircle)
  public:
    CircleSideType circleSide = CircleSideType::Start;
    int circleNo = 0;
    wyr::Ref<wyr::Text> circleText;
    wyr::Ref<wyr::Image> circleImage;
    wyr::ObjectHandle point;
    bool matched = false;

    void CircleClickDown();
    void CircleClickUp();
    void CirclePointerEntered();
    void CirclePointerExited();
    void ResetScale();
    // Started by the controller on its own object, so it plays out after the circle is hidden.
    wyr::Sequence ChangeCircleColor(std::string sprite, wyr::Color textColor);

  protected:
    void start() override;
    void onDisable() override;

  private:
    void Grow();
    float defaultScale = 1;
};
