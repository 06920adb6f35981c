#pragma once
// A drop zone of the canvas pair: takes a dropped DragDrop, hides it on the area and records the
// answer for the area's side.
//
// Wiring: on a canvas object with a pointer-target image (what the drop lands on), a sibling of
// the DragDrop elements it takes (their anchored positions share a parent); areaSide is the side
// it stands for. landedLook (optional, our addition): shown with a pop when something lands, so
// the side keeps the figure the drop hid. onLanded (our addition): raised when a DragDrop lands,
// before the answer is recorded, for the scene's own feedback.
#include "core/SideType.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class DropArea : public wyr::Component, public wyr::IDropHandler {
    WYR_CLASS(DropArea)
  public:
    SideType areaSide = SideType::Left;
    wyr::ObjectHandle landedLook;
    wyr::SceneEvent onLanded;
    void onDrop(wyr::PointerEventData& e) override;
};
