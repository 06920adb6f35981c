/*
 * Turns SVG art into textures at stepped sizes and keeps them per sprite name. A lookup loads the
 * source once, converts the wanted pixel size to a step and returns that step's raster; a missing
 * one is rasterised, measured for its opaque and inked parts, then placed in the atlas or in a
 * texture of its own. Atlas places can be lost, so lookups check that a region is still valid and
 * refill it if not. Rasters that can wait are queued, drawn on a worker by takeLater() and
 * uploaded by a later call of it, so that function has to be called repeatedly. Outlines follow
 * the same path from a grown copy of the shape.
 */
#include "platform/sdl/sprite_cache.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engine/log.h"
#include "platform/sdl/cores.h"
#include "platform/sdl/image_library.h"

namespace wyr::sdl {

namespace {

// Longest side of a raster in pixels: stepFor() limits the step by it and rasterSurface() clamps
// the width to it.
constexpr int kMaxRaster = 4096;
constexpr size_t kOutlinesKept = 8;  // a scale tween on an outlined sprite makes a few

// The largest wholly opaque rectangle found about the raster's centre, grown a line pair at a
// time from the middle row (or, transposed, column): exact for the rounded and convex shapes of
// cards, panels and discs. In texels: x0, y0, x1, y1 (empty when the centre is see-through).
std::array<int, 4> opaqueCore(const uint32_t* px, int pitch, int w, int h, bool byColumns) {
    // `along` runs within a scanned line and `across` picks the line, so the same search works on
    // rows and, with the two swapped, on columns.
    auto opaque = [&](int along, int across) {
        int x = byColumns ? across : along, y = byColumns ? along : across;
        return (px[static_cast<ptrdiff_t>(y) * pitch + x] >> 24) == 0xFF;
    };
    const int n = byColumns ? h : w, lines = byColumns ? w : h;
    const int c = n / 2, mid = lines / 2;
    // The opaque run through the line's middle. When the middle itself is see-through the run is
    // empty (l == r == c), which makes the intersection below empty and ends the growth.
    auto span = [&](int line, int& l, int& r) {
        l = c;
        r = c;
        if (!opaque(c, line)) return;
        while (l > 0 && opaque(l - 1, line)) --l;
        while (r < n && opaque(r, line)) ++r;
    };
    int l = 0, r = 0;
    span(mid, l, r);
    int lo = mid, hi = mid + 1, bestArea = 0;
    std::array<int, 4> best{0, 0, 0, 0};
    // Each pass records the rectangle if it is the largest so far, then adds one line on either
    // side and narrows l..r to what the new lines share. With mid 5 the lines go 5..6, 4..7, 3..8.
    // Growing taller can only make it narrower, so the best area may come well before the last
    // pass.
    while (r > l) {
        if ((r - l) * (hi - lo) > bestArea) {
            bestArea = (r - l) * (hi - lo);
            best = byColumns ? std::array<int, 4>{lo, l, hi, r} : std::array<int, 4>{l, lo, r, hi};
        }
        // With both borders reached no line is left to narrow l..r, so without this the loop would
        // not end.
        if (lo == 0 && hi == lines) break;
        int nl = 0, nr = 0;
        if (lo > 0) {
            span(--lo, nl, nr);
            l = std::max(l, nl);
            r = std::min(r, nr);
        }
        if (hi < lines) {
            span(hi++, nl, nr);
            l = std::max(l, nl);
            r = std::min(r, nr);
        }
    }
    return best;
}

// Bounds of the texels with any alpha, as fractions of the raster and one texel wider on each side
// so that filtered edges stay inside. In a raster 100 wide with ink in columns 10 to 19, x0 is 10
// and x1 is 20, giving 0.09 to 0.21.
void inkBounds(const uint32_t* px, int pitch, int w, int h, AtlasRegion& region) {
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = px + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    }
    // Nothing was drawn: x0 and x1 still hold their starting values, and the ink is made an empty
    // rectangle.
    if (x1 <= x0) {
        region.ink = {0, 0, 0, 0};
        return;
    }
    region.ink = {static_cast<float>(std::max(x0 - 1, 0)) / static_cast<float>(w),
                  static_cast<float>(std::max(y0 - 1, 0)) / static_cast<float>(h),
                  static_cast<float>(std::min(x1 + 1, w)) / static_cast<float>(w),
                  static_cast<float>(std::min(y1 + 1, h)) / static_cast<float>(h)};
}

// Fills core[0] from the search by rows and core[1] from the one by columns; for a cross-like
// shape the two differ. A rectangle of two texels or fewer in either direction has nothing left
// after the inset, and its core stays as it was.
void opaqueCores(const uint32_t* px, int pitch, int w, int h, AtlasRegion& region) {
    for (int k = 0; k < 2; ++k) {
        std::array<int, 4> b = opaqueCore(px, pitch, w, h, k == 1);
        // Texels fully inside, one in from the filtered edge on each side.
        if (b[2] - b[0] <= 2 || b[3] - b[1] <= 2) continue;
        region.core[k] = {static_cast<float>(b[0] + 1) / static_cast<float>(w),
                          static_cast<float>(b[1] + 1) / static_cast<float>(h),
                          static_cast<float>(b[2] - 1) / static_cast<float>(w),
                          static_cast<float>(b[3] - 1) / static_cast<float>(h)};
    }
}

// Reads a positive number from name="..." in either kind of quote. Units after the number are
// ignored, as strtof stops there ("24px" gives 24). A percentage is no size in itself, so it
// leaves `found` false. Callers must go by `found`, not by the returned value.
float attribute(std::string_view tag, std::string_view name, bool& found) {
    found = false;
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // Whitespace must come before the name, otherwise looking for "width" would stop at
        // "stroke-width".
        bool boundary =
            at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t');
        size_t eq = at + name.size();
        if (boundary && eq + 1 < tag.size() && tag[eq] == '=' &&
            (tag[eq + 1] == '"' || tag[eq + 1] == '\'')) {
            std::string value(tag.substr(eq + 2, tag.find(tag[eq + 1], eq + 2) - eq - 2));
            if (value.find('%') != std::string::npos) return 0;
            char* end = nullptr;
            float v = std::strtof(value.c_str(), &end);
            found = end != value.c_str() && v > 0;
            return v;
        }
        at = eq;
    }
    return 0;
}

}  // namespace

// Takes width and height from the svg element when both are usable, else the last two numbers of
// its viewBox: "0 0 24 48" gives 24 by 48. On false, w and h may hold partial values.
bool svgNaturalSize(std::string_view svg, float& w, float& h) {
    size_t start = svg.find("<svg");
    if (start == std::string_view::npos) return false;
    size_t end = svg.find('>', start);
    if (end == std::string_view::npos) return false;
    std::string_view tag = svg.substr(start, end - start);
    bool fw = false, fh = false;
    w = attribute(tag, "width", fw);
    h = attribute(tag, "height", fh);
    if (fw && fh) return true;
    size_t vb = tag.find("viewBox=");
    if (vb == std::string_view::npos || vb + 9 >= tag.size()) return false;
    // "viewBox=" is 8 characters long, so vb + 8 is the opening quote and vb + 9 the first
    // character of the value, which runs to the next quote of the same kind.
    std::istringstream in(std::string(tag.substr(vb + 9, tag.find(tag[vb + 8], vb + 9) - vb - 9)));
    float x = 0, y = 0;
    in >> x >> y >> w >> h;
    return in && w > 0 && h > 0;
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, Atlas& atlas, std::string artDir)
    : renderer_(renderer), atlas_(atlas), artDir_(std::move(artDir)) {}

// Surfaces the worker has finished but takeLater() has not collected are owned by the job's
// result. get() waits for the job to end, and they are freed here.
SpriteCache::~SpriteCache() {
    if (!laterJob_.valid()) return;
    for (Later& l : laterJob_.get())
        if (l.surface) SDL_FreeSurface(l.surface);
}

// Finds or reads a sprite's source. A failure is stored in the entry too, so a missing file is
// opened and logged once rather than at every lookup. An entry that has not failed has a width and
// height above zero, which the divisions in the callers count on.
SpriteCache::Sprite& SpriteCache::load(std::string_view name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
    Sprite& s = sprites_[std::string(name)];
    std::string path = artDir_ + "/" + std::string(name) + ".svg";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        s.failed = true;
        log::error("Missing sprite " + path);
        return s;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    s.svg = bytes.str();
    if (!svgNaturalSize(s.svg, s.w, s.h)) {
        s.failed = true;
        log::error("Unreadable sprite " + path + ": no size on the svg element");
    }
    return s;
}

bool SpriteCache::naturalSize(std::string_view name, float& w, float& h) {
    Sprite& s = load(name);
    w = s.w;
    h = s.h;
    return !s.failed;
}

// The smallest quarter-octave step that covers the wanted size in both directions, a step being a
// scale of 2^(step/4). Art of 100 x 50 wanted at 150 x 75 needs 1.5: 4 log2(1.5) is 2.34, so step
// 3, a scale of 1.68. The ratio must be above zero, as its logarithm is cast to int; callers test
// that first.
int SpriteCache::stepFor(float w, float h, float pxW, float pxH) {
    float need = std::max(pxW / w, pxH / h);
    // The small subtraction keeps rounding noise from pushing an exact fit up a step: a need of 2
    // stays at step 4.
    int step = static_cast<int>(std::ceil(4.f * std::log2(need) - 1e-3f));
    return std::min(step, static_cast<int>(4 * std::log2(kMaxRaster / std::max(w, h))));
}

// Rasterises at a step's scale without touching the renderer or the cache, so the worker in
// takeLater() can call it. The caller owns the surface, which is null on failure. It is converted
// to the atlas format because the code after it reads alpha from the top byte of 32-bit pixels.
SDL_Surface* SpriteCache::rasterSurface(const std::string& svg, float w, int step) {
    float scale = std::pow(2.f, static_cast<float>(step) / 4.f);
    int width = std::clamp(static_cast<int>(std::ceil(w * scale)), 1, kMaxRaster);
    SDL_RWops* src = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* raw = src ? loadSizedSvg(src, width, 0) : nullptr;
    if (src) SDL_RWclose(src);
    if (!raw || raw->format->format == Atlas::kFormat) return raw;
    SDL_Surface* surf = SDL_ConvertSurfaceFormat(raw, Atlas::kFormat, 0);
    SDL_FreeSurface(raw);
    return surf;
}

// The art ends a fraction into the last row and column; that part-covered edge is dropped (less
// than a pixel, stretched back when drawn) so full-bleed art has no faint seam.
void SpriteCache::cropped(const SDL_Surface* surf, float w, float h, int& rw, int& rh) {
    // The scale is taken back from the surface's real width, which was rounded up. For 100 x 50
    // art rasterised 169 wide, k is 1.69: all 169 columns stay, and of the 84.5 rows 84 are kept.
    // The 0.05 stops a product a hair under a whole number from losing a full row.
    float k = static_cast<float>(surf->w) / w;
    rw = std::clamp(static_cast<int>(std::floor(w * k + 0.05f)), 1, surf->w);
    rh = std::clamp(static_cast<int>(std::floor(h * k + 0.05f)), 1, surf->h);
}

// Rasterises for a caller that needs the result at once. A failure marks the whole sprite as
// failed, so later lookups at any size return empty without trying again.
SDL_Surface* SpriteCache::rasterOf(std::string_view name, Sprite& s, int step) {
    SDL_Surface* surf = rasterSurface(s.svg, s.w, step);
    if (!surf) {
        s.failed = true;
        log::error("Unreadable sprite " + artDir_ + "/" + std::string(name) +
                   ".svg: " + SDL_GetError());
    }
    return surf;
}

// Measures the cropped part of a raster. The scans visit every pixel, which is why takeLater() has
// this done on the worker and hands the result to upload().
SpriteCache::Shape SpriteCache::shapeOf(SDL_Surface* surf, float w, float h) {
    Shape shape;
    cropped(surf, w, h, shape.w, shape.h);
    const int rw = shape.w, rh = shape.h;
    SDL_LockSurface(surf);
    auto* px = static_cast<const uint32_t*>(surf->pixels);
    int pitch = surf->pitch / 4;
    shape.opaque = true;
    // Only the cropped area is tested, so a part-covered last row does not make full-bleed art
    // count as see-through. For wholly opaque art the core is the full rectangle and the slower
    // searches are skipped.
    for (int y = 0; y < rh && shape.opaque; ++y)
        for (int x = 0; x < rw; ++x)
            if ((px[y * pitch + x] >> 24) != 0xFF) {
                shape.opaque = false;
                break;
            }
    AtlasRegion found;
    if (shape.opaque) {
        found.core[0] = {0, 0, 1, 1};
    } else {
        opaqueCores(px, pitch, rw, rh, found);
        inkBounds(px, pitch, rw, rh, found);
    }
    SDL_UnlockSurface(surf);
    shape.core[0] = found.core[0];
    shape.core[1] = found.core[1];
    shape.ink = found.ink;
    return shape;
}

// Moves a raster to the GPU and frees `surf` whatever the outcome, so callers must not use it
// afterwards. The old region and texture are cleared first, because this also refills rasters
// whose atlas place was lost.
bool SpriteCache::upload(Raster& r, SDL_Surface* surf, const Shape& shape) {
    SDL_LockSurface(surf);
    auto* px = static_cast<const uint32_t*>(surf->pixels);
    int pitch = surf->pitch / 4;
    const int rw = shape.w, rh = shape.h;
    r.region = {};
    r.own.reset();
    if (rw <= Atlas::kMaxItem && rh <= Atlas::kMaxItem) r.region = atlas_.add(px, rw, rh, pitch);
    // Reached when the raster is too large for the atlas or the atlas did not take it. A texture
    // of its own does not depend on the atlas, which is why lookups accept `own` without asking
    // atlas_.valid().
    if (!r.region) {
        r.own = makeTexture(renderer_, nullptr, rw, rh, rw);
        if (r.own) {
            SDL_Rect all{0, 0, rw, rh};
            SDL_UpdateTexture(r.own.get(), &all, px, surf->pitch);
            r.region = {r.own.get(), 0, 0, 1, 1, rw, rh, 0, false, {}, {0, 0, 1, 1}};
        }
    }
    if (r.region) {
        r.region.opaque = shape.opaque;
        r.region.core[0] = shape.core[0];
        r.region.core[1] = shape.core[1];
        r.region.ink = shape.ink;
    }
    SDL_UnlockSurface(surf);
    SDL_FreeSurface(surf);
    return static_cast<bool>(r.region);
}

bool SpriteCache::rasterise(std::string_view name, Sprite& s, Raster& r) {
    ++made_;
    SDL_Surface* surf = rasterOf(name, s, r.step);
    // shapeOf() is evaluated only when there is a surface, and upload() then takes ownership of
    // it.
    return surf && upload(r, surf, shapeOf(surf, s.w, s.h));
}

// Takes in a surface rasterised elsewhere, and its ownership: it is either uploaded or freed. It
// makes textures, so it belongs on the renderer's thread. A sprite not yet known gets its entry
// from the given source and size, and load() then finds it without reading the file.
void SpriteCache::adopt(const std::string& name, const std::string& svg, float w, float h, int step,
                        SDL_Surface* surface, const Shape& shape) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) {
        it = sprites_.emplace(name, Sprite{}).first;
        it->second.svg = svg;
        it->second.w = w;
        it->second.h = h;
    }
    for (Raster& r : it->second.rasters)
        if (r.step == step) {
            // One gone with an atlas that started over is refilled from this one.
            if (r.own || atlas_.valid(r.region))
                SDL_FreeSurface(surface);
            else
                upload(r, surface, shape);
            return;
        }
    Raster& r = it->second.rasters.emplace_back();
    r.step = step;
    upload(r, surface, shape);
}

// The raster for the wanted size, made on the spot if needed. The region is only good while its
// atlas place lasts, so ask again rather than keep it.
AtlasRegion SpriteCache::get(std::string_view name, float pxW, float pxH) {
    Sprite& s = load(name);
    if (s.failed) return {};
    // Written as a negated test so that a ratio that is not a number is refused along with zero
    // and negative ones.
    if (!(std::max(pxW / s.w, pxH / s.h) > 0)) return {};
    int step = stepFor(s.w, s.h, pxW, pxH);
    for (Raster& r : s.rasters)
        if (r.step == step) {
            if (r.own || atlas_.valid(r.region)) return r.region;
            if (!rasterise(name, s, r)) return {};
            return r.region;
        }
    // The entry is added before rasterising. If the upload fails it stays without a texture, and
    // the next call finds it by its step and tries again.
    Raster& r = s.rasters.emplace_back();
    r.step = step;
    if (!rasterise(name, s, r)) return {};
    return r.region;
}

// Avoids rasterising in the call when some usable raster exists: it returns the one fewest steps
// away and queues the exact one. With steps 3 and 10 at hand and 8 wanted, 10 is used. Only a
// sprite with no usable raster goes through get() and waits.
AtlasRegion SpriteCache::nearest(std::string_view name, float pxW, float pxH) {
    Sprite& s = load(name);
    if (s.failed || !(std::max(pxW / s.w, pxH / s.h) > 0)) return {};
    const int step = stepFor(s.w, s.h, pxW, pxH);
    const Raster* closest = nullptr;
    for (const Raster& r : s.rasters) {
        if (!(r.own || atlas_.valid(r.region))) continue;
        if (r.step == step) return r.region;
        if (!closest || std::abs(r.step - step) < std::abs(closest->step - step)) closest = &r;
    }
    if (!closest) return get(name, pxW, pxH);
    later(name, pxW, pxH);
    return closest->region;
}

// Queues a raster unless it is already usable or waiting in the queue. Items of a job already
// running are not compared; if one comes round twice, adopt() frees the second surface.
void SpriteCache::later(std::string_view name, float pxW, float pxH) {
    Sprite& s = load(name);
    if (s.failed || !(std::max(pxW / s.w, pxH / s.h) > 0)) return;
    const int step = stepFor(s.w, s.h, pxW, pxH);
    for (const Raster& r : s.rasters)
        if (r.step == step && (r.own || atlas_.valid(r.region))) return;
    for (const Later& l : later_)
        if (l.step == step && l.name == name) return;
    later_.push_back({std::string(name), s.svg, s.w, s.h, step, nullptr, {}});
}

// Collects a finished job and starts the next with all that has queued up meanwhile. It does not
// wait for a running job, and one job runs at a time. Uploading happens here, on the calling
// thread, since the worker must not touch the renderer, the atlas or the cache.
void SpriteCache::takeLater() {
    if (laterJob_.valid()) {
        if (laterJob_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        for (Later& l : laterJob_.get())
            if (l.surface) adopt(l.name, l.svg, l.w, l.h, l.step, l.surface, l.shape);
    }
    if (later_.empty()) return;
    // get() above has emptied the old future. Assigning over one still tied to a running
    // std::async task would block until that task ended.
    laterJob_ = std::async(std::launch::async, [items = std::move(later_)]() mutable {
        runBehindFrames();
        // Threads draw item numbers from this counter, so each item is handled by one thread and
        // the vector, which is not resized, needs no lock.
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next++) < items.size();) {
                Later& l = items[i];
                l.surface = rasterSurface(l.svg, l.w, l.step);
                if (l.surface) l.shape = shapeOf(l.surface, l.w, l.h);
            }
        };
        // The count includes the job's own thread: for 3, two more are started and work() below is
        // the third. A single item starts none.
        const unsigned n =
            std::min<unsigned>(workerThreads(4), static_cast<unsigned>(items.size()));
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
        work();
        for (auto& t : threads) t.join();
        // A lambda's capture is not moved on return by itself; without std::move the whole list
        // would be copied.
        return std::move(items);
    });
    later_.clear();
}

// Stays true after the worker is done until takeLater() has collected the result.
bool SpriteCache::makingLater() const {
    return laterJob_.valid() || !later_.empty();
}

// The pointer refers to the text inside the cache entry, so it must not outlive the cache; null
// for a failed sprite.
const std::string* SpriteCache::source(std::string_view name, float& w, float& h) {
    Sprite& s = load(name);
    w = s.w;
    h = s.h;
    return s.failed ? nullptr : &s.svg;
}

// The shape's alpha, cropped as upload crops the sprite, then for every pixel of the grown raster
// 1 - the product of (1 - alpha) over the eight shifted copies, each sampled between pixels as
// the linear filter would: drawn once, it blends as the eight copies did at full colour alpha.
bool SpriteCache::makeOutline(std::string_view name, Sprite& s, Outline& o) {
    SDL_Surface* surf = rasterOf(name, s, o.step);
    if (!surf) return false;
    cropped(surf, s.w, s.h, o.rw, o.rh);
    const int rw = o.rw, rh = o.rh;
    // The alpha plane with a clear border a pixel wide, so the samples need no bounds checks.
    const int aw = rw + 2;
    std::vector<float> alpha(static_cast<size_t>(aw) * (rh + 2), 0.f);
    SDL_LockSurface(surf);
    for (int y = 0; y < rh; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surf->pixels) +
                                                      static_cast<size_t>(y) * surf->pitch);
        float* out = &alpha[static_cast<size_t>(y + 1) * aw + 1];
        for (int x = 0; x < rw; ++x) out[x] = static_cast<float>(row[x] >> 24) * (1.f / 255);
    }
    SDL_UnlockSurface(surf);
    SDL_FreeSurface(surf);

    // Shifts are stored in quarters of a pixel: qx 10 is 2.5 pixels. The pad is then 3 + 1 = 4,
    // the extra pixel leaving room for samples that fall between pixels.
    const float kx = static_cast<float>(o.qx) / 4, ky = static_cast<float>(o.qy) / 4;
    o.pad = static_cast<int>(std::ceil(std::max(kx, ky))) + 1;
    const int W = rw + 2 * o.pad, H = rh + 2 * o.pad;
    // What each pixel still lets through, starting at 1 and multiplied by 1 - alpha for each copy.
    // Two copies of alpha 0.5 leave 0.25, so the cover is 0.75.
    std::vector<float> keep(static_cast<size_t>(W) * H, 1.f);
    for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * 3.14159265f / 4;
        // Output pixel x shows the shape at x - pad - shift: the bordered plane's column
        // x + ix (+ 1 between), the same fraction of a pixel across the whole raster.
        float sx = 1 - static_cast<float>(o.pad) - std::cos(a) * kx;
        float sy = 1 - static_cast<float>(o.pad) - std::sin(a) * ky;
        // With pad 4 and a shift of 2.5 to the right, sx is -5.5, so ix is -6 and tx 0.5. Output
        // column 6 then mixes the clear border and the shape's first column half and half, as that
        // copy starts at 6.5.
        int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
        float tx = sx - static_cast<float>(ix), ty = sy - static_cast<float>(iy);
        // Limits the loops to pixels whose sample and its neighbour one further on both lie in the
        // bordered plane, whose last row is rh + 1. Outside them the copy is clear and `keep`
        // needs no change.
        int yFrom = std::max(0, -iy), yTo = std::min(H, rh + 1 - iy);
        int xFrom = std::max(0, -ix), xTo = std::min(W, rw + 1 - ix);
        for (int y = yFrom; y < yTo; ++y) {
            // Indexed from the row's start: the shift may be negative, and a pointer before the
            // plane's start is undefined even if only columns inside it are read.
            const float* top = &alpha[static_cast<size_t>(y + iy) * aw];
            const float* bottom = top + aw;
            float* out = &keep[static_cast<size_t>(y) * W];
            for (int x = xFrom; x < xTo; ++x) {
                const int c = x + ix;
                float t = top[c] + (top[c + 1] - top[c]) * tx;
                float b = bottom[c] + (bottom[c + 1] - bottom[c]) * tx;
                out[x] *= 1 - (t + (b - t) * ty);
            }
        }
    }
    SDL_Surface* grown = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, Atlas::kFormat);
    if (!grown) return false;
    SDL_LockSurface(grown);
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(grown->pixels) +
                                                static_cast<size_t>(y) * grown->pitch);
        for (int x = 0; x < W; ++x) {
            float cover = 1 - keep[static_cast<size_t>(y) * W + x];
            auto a8 = static_cast<uint32_t>(std::lround(std::clamp(cover, 0.f, 1.f) * 255));
            row[x] = a8 << 24 | 0x00FFFFFFu;  // ABGR: white
        }
    }
    SDL_UnlockSurface(grown);
    ++outlinesMade_;
    // Passing the surface's own size as the art's makes the scale 1, so nothing of the grown
    // raster is cropped.
    return upload(o.raster, grown, shapeOf(grown, static_cast<float>(W), static_cast<float>(H)));
}

// Returns a raster of the sprite's outline, larger than the sprite by padX and padY on each side,
// as fractions of the sprite's size: a pad of 4 on a raster 160 wide is 0.025. The shifts fx and
// fy are fractions of that size too. When the region comes back empty the pads are not set.
AtlasRegion SpriteCache::outline(std::string_view name, float pxW, float pxH, float fx, float fy,
                                 float& padX, float& padY) {
    Sprite& s = load(name);
    if (s.failed) return {};
    if (!(std::max(pxW / s.w, pxH / s.h) > 0)) return {};
    int step = stepFor(s.w, s.h, pxW, pxH);
    // The raster size the step gives (as rasterSurface and upload make it), for the width in
    // raster pixels before anything is rasterised.
    float scale = std::pow(2.f, static_cast<float>(step) / 4.f);
    // These sizes repeat the arithmetic of rasterSurface() and cropped(); a change there has to be
    // made here as well, or the shifts would be worked out for a different raster size.
    int width = std::clamp(static_cast<int>(std::ceil(s.w * scale)), 1, kMaxRaster);
    float k = static_cast<float>(width) / s.w;
    int rw = std::max(1, static_cast<int>(std::floor(s.w * k + 0.05f)));
    int rh = std::max(1, static_cast<int>(std::floor(s.h * k + 0.05f)));
    // Rounds to quarter pixels, 2.4 becoming 10 quarters, and limits a shift to 512 pixels, which
    // bounds the size of the grown raster.
    auto quarters = [](float px) {
        return static_cast<int>(std::lround(std::clamp(px, 0.f, 512.f) * 4));
    };
    int qx = quarters(fx * static_cast<float>(rw)), qy = quarters(fy * static_cast<float>(rh));
    // A scale tween on an outlined sprite moves the width by a fraction of a pixel a frame: one
    // within a tenth (or half a pixel) of it serves, so a lift makes one raster, not one a frame.
    auto near = [](int have, int want) { return std::abs(have - want) <= std::max(2, want / 10); };
    // Of the outlines near enough, the one closest in qx is taken: for 40 wanted, 42 is chosen
    // over 37. A reused outline keeps the shift it was made with, so the tolerance does not creep
    // along with a tween.
    Outline* found = nullptr;
    for (Outline& o : s.outlines)
        if (o.step == step && near(o.qx, qx) && near(o.qy, qy) &&
            (!found || std::abs(o.qx - qx) < std::abs(found->qx - qx)))
            found = &o;
    if (!found) {
        // The outline made first is dropped, however recently it was used. This comes before
        // `found` is set, since erasing moves the others.
        if (s.outlines.size() >= kOutlinesKept) s.outlines.erase(s.outlines.begin());
        found = &s.outlines.emplace_back();
        found->step = step;
        found->qx = qx;
        found->qy = qy;
    }
    Outline& o = *found;
    // Makes a new outline, or remakes one whose atlas place was lost, from the step and shifts
    // stored in it.
    if (!(o.raster.own || atlas_.valid(o.raster.region)) && !makeOutline(name, s, o)) return {};
    padX = static_cast<float>(o.pad) / static_cast<float>(o.rw);
    padY = static_cast<float>(o.pad) / static_cast<float>(o.rh);
    return o.raster.region;
}

// Counts outlines made since the start, including remade and dropped ones, not those now held.
size_t SpriteCache::outlineCount() const {
    return outlinesMade_;
}

// Counts raster entries over all sprites, including those whose atlas place has been lost;
// outlines are not included.
size_t SpriteCache::rasterCount() const {
    size_t n = 0;
    for (auto& [name, s] : sprites_) n += s.rasters.size();
    return n;
}

}  // namespace wyr::sdl
