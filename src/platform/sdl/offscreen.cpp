/*
 * Renders a world into a memory surface through the same CanvasRenderer a window would use. The
 * constructor starts SDL_ttf, the surface and the software renderer in turn and creates the canvas
 * only when all of them work, so the presence of the canvas is what ok() reports. The other
 * methods test ok() first and do nothing, or return an empty result, without it.
 */
#include "platform/sdl/offscreen.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>

#include "platform/engine/assets.h"
#include "platform/sdl/canvas_renderer.h"
#include "platform/sdl/image_library.h"
#include "platform/sdl/prepared_art_impl.h"

namespace wyr {

std::string fontDirectory() {
    if (const char* dir = std::getenv("WYR_FONT_DIR"); dir && *dir) return dir;
    return "/usr/share/fonts/truetype/dejavu";
}

struct OffscreenRenderer::Impl {
    bool ttf = false;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::optional<sdl::CanvasRenderer> canvas;

    // The order matters: the canvas works on the renderer and the renderer draws into the surface,
    // so each goes before what it depends on. TTF_Quit() comes last, after the canvas that draws
    // text is gone.
    ~Impl() {
        canvas.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (ttf) TTF_Quit();
    }
};

OffscreenRenderer::OffscreenRenderer(int width, int height)
    : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
    impl_->ttf = TTF_Init() == 0;
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!impl_->renderer || !impl_->ttf) {
        log::error(std::string("Cannot start the software renderer: ") + SDL_GetError());
        return;
    }
    impl_->canvas.emplace(impl_->renderer, assetDirectory(), fontDirectory());
}

OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::ok() const {
    return impl_->canvas.has_value();
}

void OffscreenRenderer::render(World& world) {
    if (!ok()) return;
    impl_->canvas->draw(world, width_, height_);
    // SDL queues draw commands, so without the flush the surface could still lack part of the
    // frame when pixel() or savePng() reads it.
    SDL_RenderFlush(impl_->renderer);
}

void OffscreenRenderer::adopt(PreparedArt&& art) {
    if (ok() && art.impl_) art.impl_->handTo(*impl_->canvas);
}

uint32_t OffscreenRenderer::pixel(int x, int y) const {
    if (!ok() || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const SDL_Surface* s = impl_->surface;
    // pitch is in bytes and may include padding, so the row offset uses pitch / 4 rather than the
    // width.
    return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

bool OffscreenRenderer::savePng(const std::string& path) const {
    if (!ok()) return false;
    if (sdl::savePng(impl_->surface, path.c_str()) != 0) {
        log::error("Cannot write screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    return true;
}

int OffscreenRenderer::batches() const {
    return ok() ? impl_->canvas->stats().batches : 0;
}

DrawStats OffscreenRenderer::stats() const {
    return ok() ? impl_->canvas->stats() : DrawStats{};
}

}  // namespace wyr
