/*
 * Opens SDL_image on the first request and routes the SVG and PNG calls through the function
 * pointers found in it. Both wrappers go through orError(), which gets the process-wide table from
 * imageLibrary() and turns a failed load into an SDL error, so a missing library reaches callers
 * as an ordinary failed call.
 */
#include "platform/sdl/image_library.h"

#include <atomic>
#include <mutex>

#include "platform/engine/log.h"
#include "platform/engine/shared_library.h"

namespace wyr::sdl {

namespace {

// The library, or null after SDL_SetError saying why (logged the first time).
const ImageLibrary* orError() {
    std::string why;
    if (const ImageLibrary* lib = imageLibrary(why)) return lib;
    static std::atomic<bool> told{false};
    // exchange() returns the old value, so just one thread sees false and logs, even when several
    // fail at once.
    if (!told.exchange(true))
        log::error("SDL_image cannot be loaded (" + why + "): no art is drawn");
    SDL_SetError("SDL_image cannot be loaded (%s)", why.c_str());
    return nullptr;
}

}  // namespace

std::shared_ptr<const ImageLibrary> loadImageLibrary(const char* soname, std::string& why) {
    void* lib = shared_library::open(soname, why);
    if (!lib) return nullptr;
    auto m = std::make_unique<ImageLibrary>();
    bool ok = shared_library::bind(lib, "IMG_LoadSizedSVG_RW", m->LoadSizedSVG_RW, why);
    ok &= shared_library::bind(lib, "IMG_SavePNG", m->SavePNG, why);
    if (!ok) {
        shared_library::giveUp(lib, soname, why);
        return nullptr;
    }
    return m;
}

const ImageLibrary* imageLibrary(std::string& why) {
    static std::once_flag once;
    static std::shared_ptr<const ImageLibrary> library;
    static std::string failure;
    // A failed load is kept too: later calls copy the same message and get null without trying
    // again.
    std::call_once(once, [] { library = loadImageLibrary(kImageSoname, failure); });
    why = failure;
    return library.get();
}

SDL_Surface* loadSizedSvg(SDL_RWops* src, int width, int height) {
    const ImageLibrary* lib = orError();
    return lib ? lib->LoadSizedSVG_RW(src, width, height) : nullptr;
}

int savePng(SDL_Surface* surface, const char* file) {
    const ImageLibrary* lib = orError();
    return lib ? lib->SavePNG(surface, file) : -1;
}

}  // namespace wyr::sdl
