#include "platform/sdl/prepared_art.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/engine/assets.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/prepared_art_impl.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/ui/pointer.h"

namespace wyr {

PreparedArt::PreparedArt() : impl_(std::make_unique<Impl>()) {}
PreparedArt::~PreparedArt() = default;
PreparedArt::PreparedArt(PreparedArt&&) noexcept = default;
PreparedArt& PreparedArt::operator=(PreparedArt&&) noexcept = default;
size_t PreparedArt::count() const {
    return impl_ ? impl_->items.size() : 0;
}

PreparedArt::Impl::~Impl() {
    for (Item& i : items)
        if (i.surface) SDL_FreeSurface(i.surface);
}

PreparedArt PreparedArt::prepare(World& world, int width, int height) {
    PreparedArt art;
    Affine2 toPixels = Letterbox::fit(width, height).matrix();
    std::string artDir = assetDirectory() + "/art";
    struct Source {
        std::string svg;
        float w = 0, h = 0;
        bool ok = false;
    };
    std::map<std::string, Source> sources;
    std::set<std::pair<std::string, int>> wanted;
    for (Canvas* canvas : canvasesInDrawOrder(world))
        forEachDrawnObject(*canvas, [&](GameObject& o, float) {
            const Image* img = o.getComponent<Image>();
            if (!img || !img->enabled() || img->sprite.empty()) return;
            auto [it, fresh] = sources.try_emplace(img->sprite);
            Source& src = it->second;
            if (fresh) {
                std::ifstream in(artDir + "/" + img->sprite + ".svg", std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                src.svg = bytes.str();
                src.ok = in && sdl::svgNaturalSize(src.svg, src.w, src.h);
            }
            if (!src.ok) return;  // the renderer reports it when it draws
            Affine2 m = toPixels * canvasMatrix(o);
            Rect r = localRect(o);
            float pxW = (r.x1 - r.x0) * m.scaleX(), pxH = (r.y1 - r.y0) * m.scaleY();
            if (img->preserveAspect) {
                float k = std::min((r.x1 - r.x0) / src.w, (r.y1 - r.y0) / src.h);
                pxW = src.w * k * m.scaleX();
                pxH = src.h * k * m.scaleY();
            }
            if (!(pxW >= 0.25f) || !(pxH >= 0.25f)) return;
            wanted.insert({img->sprite, sdl::SpriteCache::stepFor(src.w, src.h, pxW, pxH)});
        });
    for (const auto& [name, step] : wanted) {
        const Source& src = sources[name];
        art.impl_->items.push_back({name, src.svg, src.w, src.h, step, nullptr});
    }
    // The biggest first, so the threads finish together.
    auto& items = art.impl_->items;
    auto cost = [](const Impl::Item& i) {
        return i.w * i.h * std::pow(2.f, static_cast<float>(i.step) / 2);
    };
    std::sort(items.begin(), items.end(),
              [&](const Impl::Item& a, const Impl::Item& b) { return cost(a) > cost(b); });
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < items.size();)
            items[i].surface =
                sdl::SpriteCache::rasterSurface(items[i].svg, items[i].w, items[i].step);
    };
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    n = std::min<unsigned>(n, static_cast<unsigned>(items.size()));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    return art;
}

}  // namespace wyr
