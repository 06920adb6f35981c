#pragma once
// Texture atlas for everything small that the renderer draws (sprite rasters, glyphs, corner
// masks), so a screen draws with few texture switches. Pages are packed in shelves; when every
// page is full the atlas starts over (generation + 1) and callers re-upload on their next use.
// Internal to platform/sdl.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wyr::sdl {

struct AtlasRegion {
    SDL_Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int w = 0, h = 0;  // pixels
    uint32_t generation = 0;
    bool opaque = false;  // every texel fully opaque (sprite rasters only)
    // Two rectangles of wholly opaque texels (the widest and the tallest found), as fractions of
    // the raster (x right, y down from the top row); empty when none is known. Sprite rasters.
    struct Core {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    } core[2];
    // Where its texels are not wholly transparent, as the same fractions (a texel out, for the
    // filtering): the whole raster when not known.
    Core ink{0, 0, 1, 1};
    explicit operator bool() const { return texture != nullptr; }
};

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

class Atlas {
  public:
    // Larger sprite rasters get a texture of their own: on shelves they strand most of the first
    // page, and the start screen spilled into a second (4 MB) one.
    static constexpr int kMaxItem = 256;
    // Pixels are RGBA32 (SDL_PIXELFORMAT_ABGR8888), what the SVG rasteriser gives; white-with-
    // alpha masks (glyphs, corners) read the same in either byte order.
    static constexpr Uint32 kFormat = SDL_PIXELFORMAT_ABGR8888;

    // The first page is small (most screens fit it), later ones larger.
    Atlas(SDL_Renderer* renderer, int firstPage = 512, int pageSize = 1024, int maxPages = 6);

    // Copies w x h pixels in (pitch in pixels). Returns an empty region if it does not fit even
    // in a fresh atlas.
    AtlasRegion add(const uint32_t* pixels, int w, int h, int pitch);
    uint32_t generation() const { return generation_; }
    bool valid(const AtlasRegion& r) const { return r.texture && r.generation == generation_; }

    // A white block on the given page (or the first page) for plain shapes.
    AtlasRegion white(SDL_Texture* preferred);
    // Called before any upload so pending draws that sample the atlas go out first.
    std::function<void()> beforeUpload;

    size_t pageCount() const { return pages_.size(); }

  private:
    struct Page {
        TexturePtr texture;
        int size = 0;
        int shelfY = 0, shelfH = 0, cursorX = 0;
        AtlasRegion white;
    };
    bool place(Page& p, int w, int h, int& x, int& y);
    bool addPage();
    void upload(Page& p, int x, int y, const uint32_t* argb, int w, int h, int pitch);

    SDL_Renderer* renderer_;
    int firstPage_, pageSize_, maxPages_;
    uint32_t generation_ = 1;
    std::vector<Page> pages_;
    std::vector<uint32_t> scratch_;
};

// Creates a texture from RGBA32 pixels, blended and linearly filtered.
TexturePtr makeTexture(SDL_Renderer* r, const uint32_t* pixels, int w, int h, int pitch);

}  // namespace wyr::sdl
