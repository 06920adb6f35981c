#pragma once
// A figure of the canvas pair of drag-and-drop answering: a canvas element that follows the
// finger through the canvas drag events and is dropped onto a DropArea.
//
// Wiring (scene builder or the figure's template):
//  - on a canvas object with a wyr::FadeGroup (its canvas group) and a pointer-target image; it
//    stops blocking hits while dragged so the DropArea under the finger receives the drop.
//  - idleChar / draggingChar (optional, our addition): its two looks, the held one shown from
//    drag begin until it is let go.
//  - Let go anywhere but on a DropArea, it springs home over 0.25 s (our addition: the element
//    would otherwise stay where it was let go, away from both sides).
#include "core/SideType.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class DragDrop : public wyr::Component,
                 public wyr::IPointerDownHandler,
                 public wyr::IBeginDragHandler,
                 public wyr::IDragHandler,
                 public wyr::IEndDragHandler,
                 public wyr::IDropHandler {
    WYR_CLASS(DragDrop)
  public:
    wyr::ObjectHandle idleChar;
    wyr::ObjectHandle draggingChar;

    void DragDropSelector(SideType selectedSide);
    // Called by the DropArea that took it.
    void dropped() { dropped_ = true; }

    void onPointerDown(wyr::PointerEventData&) override;
    void onBeginDrag(wyr::PointerEventData&) override;
    void onDrag(wyr::PointerEventData&) override;
    void onEndDrag(wyr::PointerEventData&) override;
    void onDrop(wyr::PointerEventData&) override {}

  protected:
    void wake() override;
    void start() override;

  private:
    void showHeld(bool held);
    wyr::GameObject* rectArea_ = nullptr;
    wyr::Ref<wyr::FadeGroup> canvasGroup_;
    wyr::Vec2 home_;
    bool dropped_ = false;
};
