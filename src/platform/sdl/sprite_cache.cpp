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
constexpr std::string_view kSilhouette = "#silhouette";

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
    std::string_view file = name;
    if (name.ends_with(kSilhouette)) {
        s.silhouette = true;
        file.remove_suffix(kSilhouette.size());
    }
    std::string path = artDir_ + "/" + std::string(file) + ".svg";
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

int SpriteCache::stepFor(float w, float h, float pxW, float pxH) {
    float need = std::max(pxW / w, pxH / h);
    int step = static_cast<int>(std::ceil(4.f * std::log2(need) - 1e-3f));
    return std::min(step, static_cast<int>(4 * std::log2(kMaxRaster / std::max(w, h))));
}

SDL_Surface* SpriteCache::rasterSurface(const std::string& svg, float w, int step) {
    float scale = std::pow(2.f, static_cast<float>(step) / 4.f);
    int width = std::clamp(static_cast<int>(std::ceil(w * scale)), 1, kMaxRaster);
    SDL_RWops* src = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* raw = src ? IMG_LoadSizedSVG_RW(src, width, 0) : nullptr;
    if (src) SDL_RWclose(src);
    if (!raw || raw->format->format == Atlas::kFormat) return raw;
    SDL_Surface* surf = SDL_ConvertSurfaceFormat(raw, Atlas::kFormat, 0);
    SDL_FreeSurface(raw);
    return surf;
}

bool SpriteCache::upload(Raster& r, SDL_Surface* surf, float w, float h) {
    SDL_LockSurface(surf);
    auto* px = static_cast<const uint32_t*>(surf->pixels);
    int pitch = surf->pitch / 4;
    // The art ends a fraction into the last row and column; drop that part-covered edge (less
    // than a pixel, stretched back when drawn) so full-bleed art has no faint seam.
    float k = static_cast<float>(surf->w) / w;
    int rw = std::clamp(static_cast<int>(std::floor(w * k + 0.05f)), 1, surf->w);
    int rh = std::clamp(static_cast<int>(std::floor(h * k + 0.05f)), 1, surf->h);
    r.region = {};
    r.own.reset();
    bool opaque = true;
    for (int y = 0; y < rh && opaque; ++y)
        for (int x = 0; x < rw; ++x)
            if ((px[y * pitch + x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    if (rw <= Atlas::kMaxItem && rh <= Atlas::kMaxItem) r.region = atlas_.add(px, rw, rh, pitch);
    if (!r.region) {
        r.own = makeTexture(renderer_, nullptr, rw, rh, rw);
        if (r.own) {
            SDL_Rect all{0, 0, rw, rh};
            SDL_UpdateTexture(r.own.get(), &all, px, surf->pitch);
            r.region = {r.own.get(), 0, 0, 1, 1, rw, rh, 0};
        }
    }
    SDL_UnlockSurface(surf);
    SDL_FreeSurface(surf);
    r.region.opaque = opaque && r.region;
    return static_cast<bool>(r.region);
}

bool SpriteCache::rasterise(std::string_view name, Sprite& s, Raster& r) {
    SDL_Surface* surf = rasterSurface(s.svg, s.w, r.step);
    if (!surf) {
        s.failed = true;
        log::error("Unreadable sprite " + artDir_ + "/" + std::string(name) +
                   ".svg: " + SDL_GetError());
        return false;
    }
    if (s.silhouette) {
        SDL_LockSurface(surf);
        for (int y = 0; y < surf->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) +
                                                    static_cast<size_t>(y) * surf->pitch);
            for (int x = 0; x < surf->w; ++x) row[x] |= 0x00FFFFFFu;  // ABGR: colour white
        }
        SDL_UnlockSurface(surf);
    }
    return upload(r, surf, s.w, s.h);
}

void SpriteCache::adopt(const std::string& name, const std::string& svg, float w, float h, int step,
                        SDL_Surface* surface) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) {
        it = sprites_.emplace(name, Sprite{}).first;
        it->second.svg = svg;
        it->second.w = w;
        it->second.h = h;
    }
    for (const Raster& r : it->second.rasters)
        if (r.step == step) {
            SDL_FreeSurface(surface);
            return;
        }
    Raster& r = it->second.rasters.emplace_back();
    r.step = step;
    upload(r, surface, w, h);
}

AtlasRegion SpriteCache::get(std::string_view name, float pxW, float pxH) {
    Sprite& s = load(name);
    if (s.failed) return {};
    if (!(std::max(pxW / s.w, pxH / s.h) > 0)) return {};
    int step = stepFor(s.w, s.h, pxW, pxH);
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

const std::string* SpriteCache::source(std::string_view name, float& w, float& h) {
    Sprite& s = load(name);
    w = s.w;
    h = s.h;
    return s.failed ? nullptr : &s.svg;
}

AtlasRegion SpriteCache::silhouette(std::string_view name, float pxW, float pxH) {
    std::string key(name);
    key += kSilhouette;
    return get(key, pxW, pxH);
}

size_t SpriteCache::rasterCount() const {
    size_t n = 0;
    for (auto& [name, s] : sprites_) n += s.rasters.size();
    return n;
}

}  // namespace wyr::sdl
