/*
 * Loads an SVG at the given width and writes it as a PNG; either step failing gives false and one
 * error line with SDL's last message.
 */
#include "platform/sdl/svg_export.h"

#include <SDL.h>

#include "platform/engine/log.h"
#include "platform/sdl/image_library.h"

namespace wyr {

bool exportSvgAsPng(const std::string& svgPath, int width, const std::string& pngPath) {
    SDL_RWops* src = SDL_RWFromFile(svgPath.c_str(), "rb");
    SDL_Surface* s = src ? sdl::loadSizedSvg(src, width, 0) : nullptr;
    if (src) SDL_RWclose(src);
    bool ok = s && sdl::savePng(s, pngPath.c_str()) == 0;
    if (!ok) log::error("Cannot export " + svgPath + " to " + pngPath + ": " + SDL_GetError());
    if (s) SDL_FreeSurface(s);
    return ok;
}

}  // namespace wyr
