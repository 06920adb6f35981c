#include "minigames/matching/DrawMatchLine.h"

#include "platform/ui/pointer.h"

WYR_NO_METHODS(DrawMatchLine)

namespace {
constexpr float kPointerDepth = 100;
constexpr float kLineZ = 90;
}  // namespace

void DrawMatchLine::start() {
    canvas = world().findObjectOfType<wyr::Canvas>();
    lineRend = gameObject().getComponent<wyr::Line>();
    lineRend->width = 3;
    lineRend->points.assign(2, wyr::Vec3{0, 0, 0});
}

wyr::Vec3 DrawMatchLine::PointerWorldPosition() const {
    // The router's position is in canvas units from the centre; screens count from the corner.
    wyr::Vec2 p = world().system<wyr::PointerRouter>().state().position;
    wyr::Vec3 screen{p.x + wyr::kCanvasWidth / 2, p.y + wyr::kCanvasHeight / 2, kPointerDepth};
    const wyr::Camera* cam = wyr::Camera::main();
    if (!cam) throw wyr::MissingReference("DrawMatchLine: no main camera");
    return cam->screenToWorldPoint(screen);
}

void DrawMatchLine::update() {
    if (!drawable) return;
    const wyr::PointerState& pointer = world().system<wyr::PointerRouter>().state();
    // Input is routed before updates, so the press that enabled drawing is this frame's.
    if (pointer.wentDown) startMousePos = PointerWorldPosition();
    if (pointer.wentUp) {
        drawable = false;
        lineRend->points.assign(2, wyr::Vec3{0, 0, 0});
        return;
    }
    if (pointer.held) {
        mousePosition = PointerWorldPosition();
        lineRend->points = {{startMousePos.x, startMousePos.y, kLineZ},
                            {mousePosition.x, mousePosition.y, kLineZ}};
    }
}
