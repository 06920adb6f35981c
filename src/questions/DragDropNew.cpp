/*
 * Moves a world figure with the pointer and, on release, either passes the answer to a snapping
 * DropTarget or sends the figure home. A press starts the drag and announces it to the
 * DropTargets, update follows the pointer from then on, and the release decides by isSnapped,
 * which DropTarget sets while the drag is running.
 */
#include "questions/DragDropNew.h"

#include "platform/tween/tween.h"
#include "platform/ui/pointer.h"
#include "questions/DropTarget.h"

WYR_NO_METHODS(DragDropNew)

void DragDropNew::start() {
    firstPosition = gameObject().position();
}

wyr::Vec3 DragDropNew::pointerScreenPosition() const {
    wyr::Vec2 screen = wyr::canvasToScreen(world().system<wyr::PointerRouter>().state().position);
    return {screen.x, screen.y, 0};
}

void DragDropNew::setAnythingDragging(bool on) {
    for (DropTarget* target : world().findObjectsOfType<DropTarget>())
        target->isAnythingDragging = on;
}

void DragDropNew::onPointerDown(wyr::PointerEventData&) {
    mouseFirstPosition = pointerScreenPosition();
    isDragLimitReached = false;
    isDragging = true;
    idleChar->setActive(false);
    draggingChar->setActive(true);
    setAnythingDragging(true);
}

void DragDropNew::update() {
    if (!isDragging) return;
    mousePosition = pointerScreenPosition();
    // A dead zone in screen units: with the default limit of 2, a move of 1.5 leaves the figure
    // still. Once passed, the flag keeps it following even back near the press point.
    if (wyr::length(mousePosition - mouseFirstPosition) > dragDistanceLimit)
        isDragLimitReached = true;
    else if (!isDragLimitReached)
        return;
    wyr::Camera* camera = wyr::Camera::main();
    if (!camera) throw wyr::MissingReference("main camera");
    mousePosition.z = distancePlane;
    mousePosition = camera->screenToWorldPoint(mousePosition);
    wyr::Vec3 p = gameObject().position();
    // Only x and y are taken over, so the figure keeps its own depth.
    p.x = mousePosition.x;
    p.y = mousePosition.y;
    gameObject().setPosition(p);
}

void DragDropNew::onPointerUp(wyr::PointerEventData&) {
    isDragging = false;
    if (isSnapped) {
        // Dropped: it stays where it was let go, in its held look.
        for (DropTarget* target : world().findObjectsOfType<DropTarget>()) {
            if (!target->isSnapping) continue;
            wyr::Ref<DropTarget> ref(target);
            const SideType side = areaSide;
            wyr::World::guarded("DropTarget drop", [ref, side] {
                if (side != SideType::Left)
                    ref->OnDropRight(side);
                else
                    ref->OnDropLeft(SideType::Left);
            });
        }
    } else {
        wyr::tweenPosition(gameObject(), firstPosition, 0.25f);
        draggingChar->setActive(false);
        idleChar->setActive(true);
    }
    // DropTarget holds back its any-side drag-end events until this flag is cleared.
    setAnythingDragging(false);
}
