#include "platform/sdl/sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/log.h"

namespace wyr::sdl {

namespace {

constexpr int kMaxRaster = 4096;

float attribute(std::string_view tag, std::string_view name, bool& found) {
    found = false;
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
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
    std::istringstream in(std::string(tag.substr(vb + 9, tag.find(tag[vb + 8], vb + 9) - vb - 9)));
    float x = 0, y = 0;
    in >> x >> y >> w >> h;
    return in && w > 0 && h > 0;
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, Atlas& atlas, std::string artDir)
    : renderer_(renderer), atlas_(atlas), artDir_(std::move(artDir)) {}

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

bool SpriteCache::rasterise(std::string_view name, Sprite& s, Raster& r) {
    float scale = std::pow(2.f, r.step / 4.f);
    int w = std::clamp(static_cast<int>(std::ceil(s.w * scale)), 1, kMaxRaster);
    SDL_RWops* src = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(s.svg.size()));
    SDL_Surface* raw = src ? IMG_LoadSizedSVG_RW(src, w, 0) : nullptr;
    if (src) SDL_RWclose(src);
    SDL_Surface* surf = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (!surf) {
        s.failed = true;
        log::error("Unreadable sprite " + artDir_ + "/" + std::string(name) +
                   ".svg: " + SDL_GetError());
        return false;
    }
    SDL_LockSurface(surf);
    auto* px = static_cast<const uint32_t*>(surf->pixels);
    int pitch = surf->pitch / 4;
    // The art ends a fraction into the last row and column; drop that part-covered edge (less
    // than a pixel, stretched back when drawn) so full-bleed art has no faint seam.
    float k = static_cast<float>(surf->w) / s.w;
    int rw = std::clamp(static_cast<int>(std::floor(s.w * k + 0.05f)), 1, surf->w);
    int rh = std::clamp(static_cast<int>(std::floor(s.h * k + 0.05f)), 1, surf->h);
    if (rw <= Atlas::kMaxItem && rh <= Atlas::kMaxItem) {
        r.region = atlas_.add(px, rw, rh, pitch);
        r.own.reset();
    }
    if (!r.region) {
        r.own = makeTexture(renderer_, nullptr, rw, rh, rw);
        if (r.own) {
            SDL_Rect all{0, 0, rw, rh};
            SDL_UpdateTexture(r.own.get(), &all, px, surf->pitch);
        }
        r.region = {r.own.get(), 0, 0, 1, 1, rw, rh, 0};
    }
    SDL_UnlockSurface(surf);
    SDL_FreeSurface(surf);
    return static_cast<bool>(r.region);
}

AtlasRegion SpriteCache::get(std::string_view name, float pxW, float pxH) {
    Sprite& s = load(name);
    if (s.failed) return {};
    float need = std::max(pxW / s.w, pxH / s.h);
    if (!(need > 0)) return {};
    int step = static_cast<int>(std::ceil(4.f * std::log2(need) - 1e-3f));
    step = std::min(step, static_cast<int>(4 * std::log2(kMaxRaster / std::max(s.w, s.h))));
    for (Raster& r : s.rasters)
        if (r.step == step) {
            if (r.own || atlas_.valid(r.region)) return r.region;
            if (!rasterise(name, s, r)) return {};
            return r.region;
        }
    Raster& r = s.rasters.emplace_back();
    r.step = step;
    if (!rasterise(name, s, r)) return {};
    return r.region;
}

size_t SpriteCache::rasterCount() const {
    size_t n = 0;
    for (auto& [name, s] : sprites_) n += s.rasters.size();
    return n;
}

}  // namespace wyr::sdl
