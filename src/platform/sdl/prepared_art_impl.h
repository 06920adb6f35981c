#pragma once
// Internal to platform/sdl: what PreparedArt holds.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/sdl/prepared_art.h"

namespace wyr {

struct PreparedArt::Impl {
    struct Item {
        std::string name, svg;
        float w, h;
        int step;
        SDL_Surface* surface;  // owned until adopted
    };
    std::vector<Item> items;
    ~Impl();
};

}  // namespace wyr
