#pragma once
// The engine's float colours as SDL's bytes: how every draw and the vignette's rasters take them.
// Internal to platform/sdl.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/math.h"

namespace wyr::sdl {

// `c` with its alpha times `alpha`, each channel rounded to a byte.
inline SDL_Color toSdl(Color c, float alpha = 1) {
    auto ch = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)};
}

}  // namespace wyr::sdl
