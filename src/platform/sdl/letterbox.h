#pragma once
// The fit of the 1125 x 2436 reference canvas into a target of any size: uniform scale, centred,
// bars on the long side. Drawing and pointer input share it so a tap lands where it is drawn.
#include <algorithm>

#include "platform/engine/math.h"
#include "platform/ui/ui.h"

namespace wyr {

struct Letterbox {
    float scale = 1;    // pixels per canvas unit
    float offsetX = 0;  // top-left corner of the canvas, in pixels
    float offsetY = 0;
    int width = 0, height = 0;  // the whole target

    static Letterbox fit(int w, int h) {
        Letterbox lb;
        lb.width = w;
        lb.height = h;
        lb.scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
        if (lb.scale <= 0) lb.scale = 1e-6f;
        lb.offsetX = (w - kCanvasWidth * lb.scale) / 2;
        lb.offsetY = (h - kCanvasHeight * lb.scale) / 2;
        return lb;
    }
    // Canvas units (origin centre, y up) to pixels (origin top-left, y down), and back.
    Affine2 matrix() const {
        return {scale,
                0,
                0,
                -scale,
                offsetX + kCanvasWidth / 2 * scale,
                offsetY + kCanvasHeight / 2 * scale};
    }
    Vec2 toPixels(Vec2 c) const { return matrix().apply(c); }
    Vec2 toCanvas(Vec2 p) const {
        return {(p.x - offsetX) / scale - kCanvasWidth / 2,
                kCanvasHeight / 2 - (p.y - offsetY) / scale};
    }
};

}  // namespace wyr
