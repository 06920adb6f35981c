#pragma once
// Internal to platform/sdl: what PreparedArt holds.
#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/sdl/prepared_art.h"
#include "platform/sdl/screen_layer.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_cache.h"

namespace wyr {

namespace sdl {
class CanvasRenderer;
}

struct PreparedArt::Impl {
    struct Item {
        std::string name, svg;
        float w, h;
        int step;
        SDL_Surface* surface;  // owned until adopted
        sdl::SpriteCache::Shape shape;
    };
    std::vector<Item> items;
    // The full-screen layer's art at exactly the view's size (RGBA32), when there is one.
    std::string layerName, layerSvg;
    int layerW = 0, layerH = 0;
    std::vector<int> layerHeld;
    SDL_Color layerHeldColour{0, 0, 0, 0};
    sdl::ScreenLayer::Made layer;  // its name empty when there is none
    sdl::TextCache::Made text;     // glyphs and kerning
    ~Impl();
    // Hands everything over to a renderer's caches (uploads on its thread).
    void handTo(sdl::CanvasRenderer& canvas);
    // The same a part at a time: the layer and the glyphs, then sprites until `until` has
    // passed (one at least). True once all is handed over.
    bool handSomeTo(sdl::CanvasRenderer& canvas, std::chrono::steady_clock::time_point until);
    size_t nextItem = 0;
    bool layerAndTextHanded = false;
};

}  // namespace wyr
