#include "scenes/StatBarColours.h"

WYR_NO_METHODS(StatBarColours)

void StatBarColours::update() {
    // At the display's start both looks are the same half-and-half split, so following the origin
    // a frame late never shows the wrong colours.
    wyr::Image* f = fill.get();
    wyr::Image* t = track.get();
    if (!f || !t) return;
    bool fromLeft = f->fillOrigin == 0;
    f->color = fromLeft ? left : right;
    t->color = fromLeft ? right : left;
}
