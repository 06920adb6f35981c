/*
 * On the frame a press begins, climbs from the hit object through its parents and fires onTouched
 * once, at the first name match.
 */
#include "scenes/TouchWatcher.h"

#include "platform/ui/pointer.h"

WYR_NO_METHODS(TouchWatcher)

void TouchWatcher::update() {
    const wyr::PointerState& pointer = world().system<wyr::PointerRouter>().state();
    if (!pointer.wentDown) return;
    for (wyr::GameObject* g = wyr::PointerRouter::hitTest(world(), pointer.position); g;
         g = g->parent())
        if (g->name() == targetName) {
            onTouched.invoke();
            return;
        }
}
