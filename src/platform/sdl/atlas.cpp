/*
 * Packs many small images into a few textures so that they can be drawn without a texture change
 * for each. An image is added to the first page with room, or else to a new page; the caller gets
 * back a texture, its coordinates and the current generation. When no page has room and none can
 * be added, packing restarts and the generation goes up, so a region with an older number must be
 * added again. Each page also holds a white block for solid fills.
 */
#include "platform/sdl/atlas.h"

#include <algorithm>

namespace wyr::sdl {

namespace {
constexpr int kPad = 1;  // transparent border so linear filtering never reads a neighbour
constexpr int kWhite = 4;
}  // namespace

TexturePtr makeTexture(SDL_Renderer* r, const uint32_t* pixels, int w, int h, int pitch) {
    TexturePtr t(SDL_CreateTexture(r, Atlas::kFormat, SDL_TEXTUREACCESS_STATIC, w, h));
    if (!t) return t;
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
    // The pitch counts pixels and SDL wants bytes, hence the factor of 4. Without pixels the
    // texture's contents stay undefined until something is uploaded.
    if (pixels) SDL_UpdateTexture(t.get(), nullptr, pixels, pitch * 4);
    return t;
}

Atlas::Atlas(SDL_Renderer* renderer, int firstPage, int pageSize, int maxPages)
    : renderer_(renderer), firstPage_(firstPage), pageSize_(pageSize), maxPages_(maxPages) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0) {
        pageSize_ = std::min({pageSize_, info.max_texture_width, info.max_texture_height});
        firstPage_ = std::min(firstPage_, pageSize_);
    }
}

bool Atlas::addPage() {
    if (static_cast<int>(pages_.size()) >= maxPages_) return false;
    Page p;
    p.size = pages_.empty() ? firstPage_ : pageSize_;
    p.texture = makeTexture(renderer_, nullptr, p.size, p.size, p.size);
    if (!p.texture) return false;
    pages_.push_back(std::move(p));
    Page& page = pages_.back();
    int x = 0, y = 0;
    uint32_t white[kWhite * kWhite];
    std::fill(std::begin(white), std::end(white), 0xFFFFFFFFu);
    // The page is still empty, so the block lands at (1, 1); the restart in add relies on that.
    place(page, kWhite, kWhite, x, y);
    upload(page, x, y, white, kWhite, kWhite, kWhite);
    // With x = 1 the white covers texels 1 to 4, and the region runs from 2.5 to 3.5, the centres
    // of texels 2 and 3.
    float k = 1.f / static_cast<float>(page.size);
    // Sample the middle of the block: bilinear reads stay inside the white.
    page.white = {page.texture.get(),
                  (x + 1.5f) * k,
                  (y + 1.5f) * k,
                  (x + 2.5f) * k,
                  (y + 2.5f) * k,
                  kWhite,
                  kWhite,
                  generation_,
                  false,
                  {},
                  {0, 0, 1, 1}};
    return true;
}

// Fills shelves from left to right. On a 64 pixel page holding only the white block (6 wide with
// padding), a 30x20 image goes to (7, 1); a second would end at 70, so a new shelf opens at 22 and
// it goes to (1, 23).
bool Atlas::place(Page& p, int w, int h, int& x, int& y) {
    int pw = w + 2 * kPad, ph = h + 2 * kPad;
    // Tested before the shelf is closed, so an image that can never fit leaves the packing state
    // unchanged.
    if (pw > p.size || ph > p.size) return false;
    if (p.cursorX + pw > p.size) {
        p.shelfY += p.shelfH;
        p.shelfH = 0;
        p.cursorX = 0;
    }
    if (p.shelfY + ph > p.size) return false;
    x = p.cursorX + kPad;
    y = p.shelfY + kPad;
    p.cursorX += pw;
    p.shelfH = std::max(p.shelfH, ph);
    return true;
}

void Atlas::upload(Page& p, int x, int y, const uint32_t* pixels, int w, int h, int pitch) {
    if (beforeUpload) beforeUpload();
    // The padding repeats the edge colour with zero alpha: filtered edges fade, never darken.
    int pw = w + 2 * kPad, ph = h + 2 * kPad;
    scratch_.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph));
    for (int row = 0; row < ph; ++row) {
        int sy = std::clamp(row - kPad, 0, h - 1);
        for (int col = 0; col < pw; ++col) {
            int sx = std::clamp(col - kPad, 0, w - 1);
            uint32_t px = pixels[sy * pitch + sx];
            bool inside = row >= kPad && row < kPad + h && col >= kPad && col < kPad + w;
            scratch_[static_cast<size_t>(row * pw + col)] = inside ? px : (px & 0x00FFFFFFu);
        }
    }
    SDL_Rect rect{x - kPad, y - kPad, pw, ph};
    SDL_UpdateTexture(p.texture.get(), &rect, scratch_.data(), pw * 4);
}

AtlasRegion Atlas::add(const uint32_t* pixels, int w, int h, int pitch) {
    if (w <= 0 || h <= 0 || w + 2 * kPad > pageSize_ || h + 2 * kPad > pageSize_) return {};
    int x = 0, y = 0;
    Page* target = nullptr;
    for (Page& p : pages_)
        if (place(p, w, h, x, y)) {
            target = &p;
            break;
        }
    if (!target && addPage() && place(pages_.back(), w, h, x, y)) target = &pages_.back();
    if (!target) {
        // Full: start over. Everything handed out so far is stale from now on.
        if (beforeUpload) beforeUpload();
        ++generation_;
        for (Page& p : pages_) {
            p.shelfY = p.shelfH = p.cursorX = 0;
            int wx = 0, wy = 0;
            // Takes the same spot as in addPage, where the white pixels still are, so they need no
            // new upload.
            place(p, kWhite, kWhite, wx, wy);
            p.white.generation = generation_;
        }
        if (pages_.empty() && !addPage()) return {};
        if (!place(pages_.front(), w, h, x, y)) return {};
        target = &pages_.front();
    }
    upload(*target, x, y, pixels, w, h, pitch);
    float k = 1.f / static_cast<float>(target->size);
    return {target->texture.get(), x * k, y * k, (x + w) * k, (y + h) * k, w, h,
            generation_,           false, {},    {0, 0, 1, 1}};
}

AtlasRegion Atlas::white(SDL_Texture* preferred) {
    if (pages_.empty() && !addPage()) return {};
    for (Page& p : pages_)
        if (p.texture.get() == preferred) return p.white;
    return pages_.front().white;
}

}  // namespace wyr::sdl
