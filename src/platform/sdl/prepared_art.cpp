/*
 * Finds out what a world will draw, rasterises it on a few threads and passes the results to a
 * renderer's caches. collect() reads the world and fills a Wanted, which holds plain values, so
 * rasterise() can work from it on another thread without touching the world. The result's Impl
 * owns the surfaces until handSomeTo() moves them into a CanvasRenderer, in as many calls as the
 * caller's deadlines need. Its position is kept in the Impl, so the calls must go on until it
 * returns true.
 */
#include "platform/sdl/prepared_art.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/engine/assets.h"
#include "platform/sdl/canvas_renderer.h"
#include "platform/sdl/colour.h"
#include "platform/sdl/cores.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/prepared_art_impl.h"
#include "platform/sdl/screen_layer.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/ui/pointer.h"

namespace wyr {

PreparedArt::PreparedArt() : impl_(std::make_unique<Impl>()) {}
PreparedArt::~PreparedArt() = default;
PreparedArt::PreparedArt(PreparedArt&&) noexcept = default;
PreparedArt& PreparedArt::operator=(PreparedArt&&) noexcept = default;
// An object that has been moved from has no Impl and counts as 0. Sprites already handed over
// still count, because their items stay in the list; kerning pairs are not counted.
size_t PreparedArt::count() const {
    return impl_ ? impl_->items.size() + (impl_->layer.name.empty() ? 0 : 1) +
                       impl_->text.glyphs.size()
                 : 0;
}

// Adopted surfaces were set to null, so this frees just those that no renderer took.
PreparedArt::Impl::~Impl() {
    for (Item& i : items)
        if (i.surface) SDL_FreeSurface(i.surface);
}

void PreparedArt::Impl::handTo(sdl::CanvasRenderer& canvas) {
    // A deadline that never passes makes one call hand over everything.
    handSomeTo(canvas, std::chrono::steady_clock::time_point::max());
}

bool PreparedArt::Impl::handSomeTo(sdl::CanvasRenderer& canvas,
                                   std::chrono::steady_clock::time_point until) {
    if (!layerAndTextHanded) {
        if (!layer.name.empty()) canvas.layer().offer(std::move(layer));
        // Assigning a fresh value guarantees an empty name and no pixels, which a moved-from
        // object does not promise.
        layer = {};
        canvas.text().adopt(text);
        text = {};
        layerAndTextHanded = true;
    }
    for (bool first = true; nextItem < items.size(); first = false) {
        // The first item of a call skips the clock, so a call whose deadline has already passed
        // still gets further and repeated calls come to an end.
        if (!first && std::chrono::steady_clock::now() >= until) return false;
        Item& item = items[nextItem++];
        if (!item.surface) continue;
        canvas.sprites().adopt(item.name, item.svg, item.w, item.h, item.step, item.surface,
                               item.shape);
        // The renderer's cache owns the surface now; leaving the pointer here would make ~Impl()
        // free it a second time.
        item.surface = nullptr;
    }
    return true;
}

PreparedArt::Wanted PreparedArt::collect(World& world, int width, int height, bool hidden) {
    Wanted wanted;
    Letterbox lb = Letterbox::fit(width, height);
    Affine2 toPixels = lb.matrix();
    wanted.viewW = lb.viewWidth;
    wanted.viewH = lb.viewHeight;
    bool first = true, flatSeen = false;
    std::vector<sdl::TextCache::GlyphKey> glyphs;
    std::vector<sdl::TextCache::PairKey> pairs;
    auto visit = [&](GameObject& o) {
        if (const Text* text = o.getComponent<Text>(); text && text->enabled())
            sdl::TextCache::glyphsOf(*text, (toPixels * canvasMatrix(o)).scaleY(), glyphs, pairs);
        const Image* img = o.getComponent<Image>();
        if (!img || !img->enabled()) return;
        // m takes the object's local units straight to target pixels, so the sizes and corners
        // below can be compared with the letterbox.
        Affine2 m = toPixels * canvasMatrix(o);
        Rect r = localRect(o);
        float pxW = (r.x1 - r.x0) * m.scaleX(), pxH = (r.y1 - r.y0) * m.scaleY();
        // The first thing drawn, when it is art over the whole view, is the screen layer; so is
        // the second, over a flat backdrop that comes with the clear.
        if (first && img->color.a > 0) {
            // y points up on the canvas and down in pixels, so the top-left corner is (x0, y1). A
            // 1080 x 2400 target has a view of 1080 x 2339 at y offset 30: art counts as whole
            // when it starts at or before x 0.5 and y 30.5 and reaches at least x 1079.5 and y
            // 2368.5. Terms b and c near zero rule out rotation.
            Vec2 tl = m.apply({r.x0, r.y1}), br = m.apply({r.x1, r.y0});
            bool whole = std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f &&
                         tl.x <= lb.offsetX + 0.5f && tl.y <= lb.offsetY + 0.5f &&
                         br.x >= lb.offsetX + lb.viewWidth - 0.5f &&
                         br.y >= lb.offsetY + lb.viewHeight - 0.5f;
            bool flat = whole && img->sprite.empty() && img->color.a >= 1 &&
                        img->cornerRadius <= 0 && !flatSeen;
            flatSeen = flatSeen || flat;
            // After a flat backdrop the search goes on to the next image; anything else ends it. A
            // second flat rectangle finds flatSeen set and ends it as well.
            first = flat;
            if (!flat && whole && !img->sprite.empty()) {
                wanted.layer = img->sprite;
                // Drawn as the layer, made at the view's size: its own raster is not needed for
                // the first frame (the renderer has one made on a worker once the scene is in,
                // for when the art is drawn otherwise: a start screen fading out over the map).
                const Color& c = img->color;
                if (!img->preserveAspect && c.r >= 1 && c.g >= 1 && c.b >= 1 && c.a >= 1) return;
            }
        }
        // Written as !(x >= 0.25f) so that a NaN size is rejected along with tiny and negative
        // ones.
        if (img->sprite.empty() || !(pxW >= 0.25f) || !(pxH >= 0.25f)) return;
        wanted.sprites.push_back({img->sprite, pxW, pxH, img->preserveAspect});
    };
    // Walking the children directly also reaches objects that the drawing order leaves out.
    // visit() still skips components that are themselves disabled.
    if (hidden) {
        std::function<void(GameObject&)> walk = [&](GameObject& o) {
            visit(o);
            for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i));
        };
        for (Canvas* canvas : world.findObjectsOfType<Canvas>()) walk(canvas->gameObject());
    } else {
        for (Canvas* canvas : canvasesInDrawOrder(world))
            forEachDrawnObject(*canvas, [&](GameObject& o, float) { visit(o); });
    }
    // Labels add the same glyph many times, and unique() removes only neighbours that are equal,
    // so the sort has to come first.
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    for (const auto& g : glyphs) wanted.glyphs.push_back({g.style, g.px, g.outline, g.cp});
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (const auto& p : pairs) wanted.pairs.push_back({p.style, p.px, p.a, p.b});
    // The vignette steps the scene comes back to, composed with its layer (as the renderer
    // quantises and colours them).
    if (ScreenEffects* fx = world.findObjectOfType<ScreenEffects>();
        !wanted.layer.empty() && fx && !fx->vignette.held.empty()) {
        wanted.layerHeld = fx->vignette.held;
        wanted.layerHeldColour = fx->vignette.color;
    }
    return wanted;
}

PreparedArt PreparedArt::rasterise(const Wanted& wanted) {
    PreparedArt art;
    std::string artDir = assetDirectory() + "/art";
    struct Source {
        std::string svg;
        float w = 0, h = 0;
        bool ok = false;
    };
    // Each SVG is read once however many sizes it is wanted in. References handed out by source()
    // stay valid as names are added, because a std::map does not move its elements.
    std::map<std::string, Source> sources;
    auto source = [&](const std::string& name) -> const Source& {
        auto [it, fresh] = sources.try_emplace(name);
        Source& src = it->second;
        if (fresh) {
            std::ifstream in(artDir + "/" + name + ".svg", std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            src.svg = bytes.str();
            // Reading through rdbuf() leaves the state of `in` alone, so testing it here tells
            // whether the file opened; svgNaturalSize() then has to find a size in the text.
            src.ok = in && sdl::svgNaturalSize(src.svg, src.w, src.h);
        }
        return src;
    };
    // Sprites whose sizes fall on the same step share one raster, so the set keeps each name and
    // step pair once.
    std::set<std::pair<std::string, int>> steps;
    for (const Wanted::Sprite& s : wanted.sprites) {
        const Source& src = source(s.name);
        if (!src.ok) continue;  // the renderer reports it when it draws
        float pxW = s.pxW, pxH = s.pxH;
        if (s.preserveAspect) {
            // The smaller ratio fits the art inside the rect: art of 100 x 50 in a rect of 300 x
            // 100 gives k = min(3, 2) = 2 and is drawn at 200 x 100.
            float k = std::min(pxW / src.w, pxH / src.h);
            pxW = src.w * k;
            pxH = src.h * k;
        }
        steps.insert({s.name, sdl::SpriteCache::stepFor(src.w, src.h, pxW, pxH)});
    }
    for (const auto& [name, step] : steps) {
        const Source& src = sources[name];
        art.impl_->items.push_back({name, src.svg, src.w, src.h, step, nullptr, {}});
    }
    // The biggest first, so the threads finish together.
    auto& items = art.impl_->items;
    // Estimates the pixels to fill, which double every two steps: 100 x 100 art at step 2 costs
    // 20000, as much as 200 x 100 art at step 0.
    auto cost = [](const Impl::Item& i) {
        return i.w * i.h * std::pow(2.f, static_cast<float>(i.step) / 2);
    };
    std::sort(items.begin(), items.end(),
              [&](const Impl::Item& a, const Impl::Item& b) { return cost(a) > cost(b); });
    bool layerToDo = false;
    if (!wanted.layer.empty() && source(wanted.layer).ok) {
        art.impl_->layerName = wanted.layer;
        art.impl_->layerSvg = sources[wanted.layer].svg;
        art.impl_->layerW = wanted.viewW;
        art.impl_->layerH = wanted.viewH;
        for (float held : wanted.layerHeld)
            art.impl_->layerHeld.push_back(sdl::ScreenLayer::bucket(held));
        art.impl_->layerHeldColour = sdl::toSdl(wanted.layerHeldColour);
        layerToDo = true;
    }
    std::vector<sdl::TextCache::GlyphKey> glyphs;
    for (const Wanted::Glyph& g : wanted.glyphs) glyphs.push_back({g.style, g.px, g.outline, g.cp});
    std::vector<sdl::TextCache::PairKey> pairs;
    for (const Wanted::Pair& p : wanted.pairs) pairs.push_back({p.style, p.px, p.a, p.b});
    const bool text = !glyphs.empty() || !pairs.empty();
    const std::string fonts = text ? fontDirectory() : std::string();
    std::atomic<size_t> next{0};
    // A job that does not exist starts out as taken, so no thread claims it.
    std::atomic<bool> layerTaken{!layerToDo}, glyphsTaken{!text};
    // Run by every thread: the glyphs and the layer each go to the one thread whose exchange()
    // returns false, then all share out the sprites. Each job writes to its own part of the Impl
    // and the item list no longer changes size, so no lock is needed.
    auto work = [&] {
        if (!glyphsTaken.exchange(true))
            art.impl_->text = sdl::TextCache::rasterise(fonts, glyphs, pairs);
        if (!layerTaken.exchange(true))
            art.impl_->layer = sdl::ScreenLayer::make(
                art.impl_->layerName, art.impl_->layerSvg, art.impl_->layerW, art.impl_->layerH,
                art.impl_->layerHeld, art.impl_->layerHeldColour);
        // next++ gives each index to one thread; a thread that gets one past the end stops.
        for (size_t i; (i = next++) < items.size();) {
            Impl::Item& item = items[i];
            item.surface = sdl::SpriteCache::rasterSurface(item.svg, item.w, item.step);
            if (item.surface) item.shape = sdl::SpriteCache::shapeOf(item.surface, item.w, item.h);
        }
    };
    // No more threads than jobs, the calling thread being one of them: two sprites and a layer
    // without text make three jobs, so at most two threads are started. With no jobs none is
    // started and work() returns at once.
    unsigned n = sdl::workerThreads(4);
    n = std::min<unsigned>(
        n, static_cast<unsigned>(items.size() + (layerToDo ? 1 : 0) + (text ? 1 : 0)));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must all finish before it
    // returns.
    for (auto& t : threads) t.join();
    return art;
}

PreparedArt PreparedArt::prepare(World& world, int width, int height) {
    return rasterise(collect(world, width, height));
}

}  // namespace wyr
