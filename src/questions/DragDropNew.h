#pragma once
// A character the player drags with one finger onto a side (the world pair of drag-and-drop
// answering): a world object with a HitArea, moved in world coordinates.
//
// Wiring (scene builder or the figure's template):
//  - on a world object (under a world-space canvas) with a wyr::HitArea; idleChar / draggingChar
//    are its two looks (children), one shown at a time.
//  - areaSide: the side this character stands for. The DropTargets that watch it list it in
//    their effectorDragDrops.
//  - Its home (firstPosition) is taken when it starts, after the question controller has placed
//    the figure in its drag field.
#include "core/SideType.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class DragDropNew : public wyr::Component,
                    public wyr::IPointerDownHandler,
                    public wyr::IPointerUpHandler {
    WYR_CLASS(DragDropNew)
  public:
    wyr::ObjectHandle idleChar;
    wyr::ObjectHandle draggingChar;
    bool isTwoEffector = false;
    SideType areaSide = SideType::Left;
    bool isDragging = false;
    bool canDrop = false;
    wyr::Vec3 mousePosition;
    wyr::Vec3 mouseFirstPosition;
    bool isDragLimitReached = false;
    float dragDistanceLimit = 2;
    wyr::Vec3 firstPosition;
    wyr::Ref<wyr::Camera> mainCamera;
    float distancePlane = 1;
    bool isSnapped = false;

    void onPointerDown(wyr::PointerEventData&) override;
    void onPointerUp(wyr::PointerEventData&) override;

  protected:
    void start() override;
    void update() override;

  private:
    // The pointer's screen position (canvas units from the bottom-left corner), z = 0.
    wyr::Vec3 pointerScreenPosition() const;
    void setAnythingDragging(bool on);
};
