#pragma once
// The fit of the 1125 x 2436 reference canvas into a target of any size: centred, bars on the
// long side. The canvas covers a whole number of pixels (each axis scaled by at most half a
// pixel more than the other), so no half-covered row shows at its edges. Drawing and pointer
// input share it so a tap lands where it is drawn.
#include <algorithm>
#include <cmath>

#include "platform/engine/math.h"
#include "platform/ui/ui.h"

namespace wyr {

struct Letterbox {
    float scaleX = 1, scaleY = 1;       // pixels per canvas unit
    int offsetX = 0, offsetY = 0;       // top-left corner of the canvas, in pixels
    int viewWidth = 0, viewHeight = 0;  // the canvas, in pixels
    int width = 0, height = 0;          // the whole target

    static Letterbox fit(int w, int h) {
        Letterbox lb;
        lb.width = w;
        lb.height = h;
        float s = std::min(w / kCanvasWidth, h / kCanvasHeight);
        lb.viewWidth =
            std::clamp(static_cast<int>(std::lround(kCanvasWidth * s)), 1, std::max(w, 1));
        lb.viewHeight =
            std::clamp(static_cast<int>(std::lround(kCanvasHeight * s)), 1, std::max(h, 1));
        lb.scaleX = lb.viewWidth / kCanvasWidth;
        lb.scaleY = lb.viewHeight / kCanvasHeight;
        lb.offsetX = (w - lb.viewWidth) / 2;
        lb.offsetY = (h - lb.viewHeight) / 2;
        return lb;
    }
    // Canvas units (origin centre, y up) to pixels (origin top-left, y down), and back.
    Affine2 matrix() const {
        return {scaleX,
                0,
                0,
                -scaleY,
                offsetX + kCanvasWidth / 2 * scaleX,
                offsetY + kCanvasHeight / 2 * scaleY};
    }
    Vec2 toPixels(Vec2 c) const { return matrix().apply(c); }
    Vec2 toCanvas(Vec2 p) const {
        return {(p.x - offsetX) / scaleX - kCanvasWidth / 2,
                kCanvasHeight / 2 - (p.y - offsetY) / scaleY};
    }
};

}  // namespace wyr
