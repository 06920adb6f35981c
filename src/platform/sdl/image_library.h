#pragma once
// SDL2_image loaded at run time instead of linked. Linked, it and the codec libraries it needs
// (libtiff and its five, libwebp, libjpeg, libpng) were loaded and bound before main on every
// start, for the two things the game asks of it: SVG art rasterised and PNG files written. Loaded
// on first use (the loader thread's first sprite, while the window opens), local, so its symbols
// stay out of the scope that later loads (the GL driver's) search.
#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

namespace wyr::sdl {

// The shared object's name, as SDL2_image 2.x installs it.
inline constexpr const char* kImageSoname = "libSDL2_image-2.0.so.0";

// The SDL2_image functions the game calls.
struct ImageLibrary {
    decltype(&IMG_LoadSizedSVG_RW) LoadSizedSVG_RW;
    decltype(&IMG_SavePNG) SavePNG;
};

// Opens `soname` and looks up every function; null with `why` set (the loader's message, or the
// missing function) when that fails. Once loaded, it stays loaded for the rest of the process.
std::shared_ptr<const ImageLibrary> loadImageLibrary(const char* soname, std::string& why);

// SDL2_image for this process, loaded on first use and kept; later calls wait for the first and
// get its result. Safe on any thread.
const ImageLibrary* imageLibrary(std::string& why);

// The two calls through it. Without the library they fail as SDL2_image's own do (null, -1), with
// SDL_GetError() saying why; the call that first finds it missing logs that once.
SDL_Surface* loadSizedSvg(SDL_RWops* src, int width, int height);
int savePng(SDL_Surface* surface, const char* file);

}  // namespace wyr::sdl
