/*
 * Keeps full-screen art as textures of exactly the view's size, along with copies that have a
 * vignette step mixed in. plain() selects the current art, and hold() and vignetted() then compose
 * steps from its pixels in base_. Art comes from what is current, recently shown (recent_) or made
 * ahead (ahead_), and is rasterised on the spot otherwise. make() and compose() touch only memory
 * and can run on other threads, while textures are created and filled by the methods that use the
 * renderer. Discarded textures return through retire() to pools that texture() draws from.
 */
#include "platform/sdl/screen_layer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/sdl/cores.h"
#include "platform/sdl/image_library.h"

namespace wyr::sdl {

namespace {

// Rows [0, rows) in bands on a few threads: a step of the vignette is a whole screen of pixels.
template <class Fn>
void inBands(int rows, Fn fn) {
    // The bands meet without gaps or overlap: 100 rows on 3 threads are split into 0-33, 33-66 and
    // 66-100. The calling thread takes the first, and fn must write only to the rows it is given.
    unsigned n = workerThreads(4);
    // For a few rows, starting threads would cost more than it saves.
    if (rows < 64) n = 1;
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t)
        threads.emplace_back([&, t] {
            fn(rows * static_cast<int>(t) / static_cast<int>(n),
               rows * static_cast<int>(t + 1) / static_cast<int>(n));
        });
    fn(0, rows / static_cast<int>(n));
    for (auto& t : threads) t.join();
}

// Red is in the lowest byte and alpha in the highest: {255, 128, 0, 64} becomes 0x400080FF. Steps
// are matched by this value, so a change of strength alone makes a different step.
uint32_t packed(SDL_Color c) {
    return (static_cast<uint32_t>(c.a) << 24) | (c.b << 16) | (c.g << 8) | c.r;
}

}  // namespace

// One texel a pixel: nearest sampling gives the same pixels, and software GL (llvmpipe) copies
// such draws on its fast path instead of filtering them.
TexturePtr ScreenLayer::texture(const uint32_t* pixels, int w, int h, bool opaque) {
    TexturePtr t;
    // Looks for a discarded texture of the same size before making one. The surplus is searched
    // too, since a texture waiting there to be released is still usable.
    for (std::vector<TexturePtr>* pool : {&spare_, &surplus_}) {
        for (auto it = pool->begin(); it != pool->end() && !t; ++it) {
            int tw = 0, th = 0;
            SDL_QueryTexture(it->get(), nullptr, nullptr, &tw, &th);
            if (tw == w && th == h) {
                t = std::move(*it);
                pool->erase(it);
                break;
            }
        }
    }
    if (!t) {
        t = makeTexture(r_, nullptr, w, h, w);
        if (!t) return t;
        ++texturesMade_;
    }
    // Set on every use, because a reused texture may have served with the other blend mode.
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Without pixels a reused texture keeps its old picture, so the caller has to fill all of it
    // before it is drawn.
    if (pixels) SDL_UpdateTexture(t.get(), nullptr, pixels, w * 4);
    return t;
}

// Keeps up to kSpare textures for reuse. The oldest beyond that moves to surplus_, from which
// advance() releases one at a time instead of several in one frame.
void ScreenLayer::retire(TexturePtr t) {
    if (!t) return;
    spare_.push_back(std::move(t));
    if (spare_.size() > kSpare) {
        surplus_.push_back(std::move(spare_.front()));
        spare_.erase(spare_.begin());
    }
}

void ScreenLayer::retire(Step& s) {
    retire(std::move(s.combined));
    retire(std::move(s.vignette));
}

void ScreenLayer::retire(Ahead& a) {
    for (TexturePtr& t : a.textures) retire(std::move(t));
    a.textures.clear();
    freeLater(std::move(a.made.pixels));
    for (Made::Step& st : a.made.steps) {
        freeLater(std::move(st.px.combined));
        freeLater(std::move(st.px.vignette));
    }
    a.made.steps.clear();
}

// Gives up a large buffer, or a task still running, on another thread so that the caller does not
// wait for it. The future is kept in freeing_ because destroying one from std::async blocks until
// its task is done.
template <class T>
void ScreenLayer::freeLater(T&& what) {
    if constexpr (requires { what.empty(); }) {
        if (what.empty()) return;
    }
    using Owned = std::decay_t<T>;
    freeing_.push_back(std::async(std::launch::async, [w = Owned(std::forward<T>(what))]() mutable {
        // Moved into a local so that it is destroyed while the task runs; left in the lambda, it
        // could last until the future is dropped on the caller's thread.
        Owned gone(std::move(w));
    }));
}

void ScreenLayer::vignetteTexels(int bucket, std::vector<uint32_t>& out) {
    // Darkness grows with the squared distance from the centre, in screen-shaped units, so the
    // edges darken first and the corners most.
    const float k = reach(bucket);
    out.resize(kVignetteW * kVignetteH);
    for (int y = 0; y < kVignetteH; ++y)
        for (int x = 0; x < kVignetteW; ++x) {
            // Measured from the texel's centre: 0 in the middle of the screen and close to k at an
            // edge. With k = 0.5 the darkness is about 0.25 at the middle of an edge and 0.5 in a
            // corner.
            float dx = std::abs((x + 0.5f) / kVignetteW - 0.5f) * 2 * k,
                  dy = std::abs((y + 0.5f) / kVignetteH - 0.5f) * 2 * k;
            float a = std::clamp(dx * dx + dy * dy, 0.f, 1.f);
            // The darkness is in the alpha alone; the white leaves the colour to whoever draws or
            // composes with it.
            out[static_cast<size_t>(y * kVignetteW + x)] =
                (static_cast<uint32_t>(std::lround(a * 255)) << 24) | 0xFFFFFFu;
        }
}

// Waits for every background task, so none is still running once the layer is gone.
ScreenLayer::~ScreenLayer() {
    for (Held& h : held_)
        if (h.composing.valid()) h.composing.wait();
    for (auto& f : freeing_) f.wait();
}

void ScreenLayer::dropHeld() {
    for (Held& h : held_) {
        // A step still being composed finishes on its own thread, and its pixels go there.
        if (h.composing.valid()) freeLater(std::move(h.composing));
        retire(h.step);
    }
    held_.clear();
}

// Returns a surface in Atlas::kFormat that the caller must free, or null. Height 0 makes SDL_image
// derive the height from the art's own proportions; a result more than one row off the view's
// height is refused rather than stretched.
SDL_Surface* ScreenLayer::rasterise(const std::string& svg, int w, int h) {
    SDL_RWops* src = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* raw = src ? loadSizedSvg(src, w, 0) : nullptr;
    if (src) SDL_RWclose(src);
    SDL_Surface* surf = raw && raw->format->format != Atlas::kFormat
                            ? SDL_ConvertSurfaceFormat(raw, Atlas::kFormat, 0)
                            : raw;
    // If the conversion failed, surf is null and raw is still freed here. When no conversion was
    // needed both are the same surface, which must survive.
    if (surf != raw && raw) SDL_FreeSurface(raw);
    if (surf && std::abs(surf->h - h) > 1) {
        SDL_FreeSurface(surf);
        return nullptr;
    }
    return surf;
}

// The art's height rounds to a row more or less than the view's: the last row repeats.
void ScreenLayer::copyRows(SDL_Surface* surf, int w, int h, uint32_t fill,
                           std::vector<uint32_t>& out) {
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_LockSurface(surf);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(surf->pixels) + std::min(y, surf->h - 1) * surf->pitch);
        // fill is ORed into each pixel: 0 keeps the art's alpha and 0xFF000000 forces it to
        // opaque.
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(y * w + x)] = row[std::min(x, surf->w - 1)] | fill;
    }
    SDL_UnlockSurface(surf);
}

// Needs no renderer, so it can run on a worker. On failure the name stays empty, and offer()
// ignores such a result.
ScreenLayer::Made ScreenLayer::make(const std::string& name, const std::string& svg, int w, int h,
                                    const std::vector<int>& held, SDL_Color colour) {
    Made m;
    SDL_Surface* surf = rasterise(svg, w, h);
    if (!surf) return m;
    copyRows(surf, w, h, 0, m.pixels);
    SDL_FreeSurface(surf);
    m.opaque = true;
    // The last row and column are left out of the test, as art may cover them only partly. Art
    // that is opaque everywhere else passes, and the loop below sets those pixels' alpha to 255.
    for (int y = 0; y + 1 < h && m.opaque; ++y)
        for (int x = 0; x + 1 < w; ++x)
            if ((m.pixels[static_cast<size_t>(y * w + x)] >> 24) != 0xFF) {
                m.opaque = false;
                break;
            }
    if (m.opaque) {
        for (uint32_t& p : m.pixels) p |= 0xFF000000u;
        // Steps are made for opaque art only: compose() ignores the alpha of the background and
        // writes opaque pixels.
        for (int bucket : held) {
            Made::Step& step = m.steps.emplace_back(Made::Step{bucket, colour, {}});
            compose(m.pixels, w, h, bucket, colour, step.px);
        }
    }
    m.name = name;
    m.w = w;
    m.h = h;
    return m;
}

void ScreenLayer::offer(Made made) {
    if (made.name.empty()) return;
    // Two are plenty (the scenes one step away); the oldest goes.
    if (ahead_.size() >= 2) {
        retire(ahead_.front());
        ahead_.erase(ahead_.begin());
    }
    ahead_.push_back({std::move(made), {}, 0});
}

// Uploads the next band of art made ahead and returns false when nothing is left. a.rows counts
// rows across all textures laid end to end: the background, then a combined and a vignette texture
// for each step. With h = 2400 and two steps there are 5 textures in bands of 600 rows; rows =
// 3000 means texture 1, rows 600 to 1200.
bool ScreenLayer::uploadBand(Ahead& a) {
    Made& m = a.made;
    const size_t count = 1 + 2 * m.steps.size();
    const size_t t = static_cast<size_t>(a.rows / m.h);
    if (t >= count) return false;
    const uint32_t* src = t == 0             ? m.pixels.data()
                          : (t - 1) % 2 == 0 ? m.steps[(t - 1) / 2].px.combined.data()
                                             : m.steps[(t - 1) / 2].px.vignette.data();
    if (a.textures.size() <= t) {
        TexturePtr tex = texture(nullptr, m.w, m.h, t == 0 ? m.opaque : (t - 1) % 2 == 0);
        if (!tex) {
            // Moving the counter to the end stops further attempts. plain() then finds fewer
            // textures than expected and rasterises the art itself.
            a.rows = static_cast<int>(count) * m.h;  // nothing more to do; plain() will see
            return false;
        }
        a.textures.push_back(std::move(tex));
    }
    const int y0 = a.rows % m.h, y1 = std::min(m.h, y0 + std::max(64, m.h / 4));
    SDL_Rect band{0, y0, m.w, y1 - y0};
    SDL_UpdateTexture(a.textures[t].get(), &band, src + static_cast<size_t>(y0) * m.w, m.w * 4);
    a.rows = static_cast<int>(t) * m.h + y1;
    // A step's pixels are wanted no more once up (the background's stay: steps are composed
    // from it).
    if (y1 == m.h && t > 0) {
        Pixels& px = m.steps[(t - 1) / 2].px;
        freeLater(std::move((t - 1) % 2 == 0 ? px.combined : px.vignette));
    }
    return true;
}

// Meant for once a frame: it uploads one band at most, or else releases one surplus texture, so
// the work in a frame stays small. Only finished futures are erased, because erasing a running one
// would block.
void ScreenLayer::advance() {
    std::erase_if(freeing_, [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    for (Ahead& a : ahead_)
        if (uploadBand(a)) return;
    if (!surplus_.empty()) surplus_.pop_back();  // in a frame with no band to upload
}

bool ScreenLayer::has(const std::string& name, int w, int h) const {
    bool opaque = false;
    return opaqueAtHand(name, w, h, opaque);
}

bool ScreenLayer::opaqueAtHand(const std::string& name, int w, int h, bool& opaque) const {
    // plain_ is tested as well as the name, since plain() records the name before it knows whether
    // the art can be made.
    if (plain_ && name == name_ && w == w_ && h == h_) {
        opaque = opaque_;
        return true;
    }
    for (const Recent& r : recent_)
        if (r.name == name && r.w == w && r.h == h) {
            opaque = r.opaque;
            return true;
        }
    for (const Ahead& a : ahead_)
        if (a.made.name == name && a.made.w == w && a.made.h == h) {
            opaque = a.made.opaque;
            return true;
        }
    return false;
}

SDL_Texture* ScreenLayer::plain(const std::string& name, const std::string& svg, int w, int h,
                                bool opaque) {
    // After a failure plain_ is null under the same name, so asking again returns null without
    // rasterising in every frame.
    if (name == name_ && w == w_ && h == h_ && opaque == opaque_) return plain_.get();
    // Both kinds of step have the old background mixed in or its size, so they must go before the
    // art changes.
    for (Step& st : steps_) retire(st);
    steps_.clear();
    dropHeld();
    // The one going stays at hand: coming back to a scene (the map, then the question again)
    // takes its layer up again instead of rasterising it anew.
    if (plain_) {
        recent_.push_back({name_, w_, h_, opaque_, std::move(base_), std::move(plain_)});
        if (recent_.size() > kRecent) {
            retire(std::move(recent_.front().plain));
            freeLater(std::move(recent_.front().base));
            recent_.erase(recent_.begin());
        }
    }
    plain_.reset();
    base_.reset();
    name_ = name;
    w_ = w;
    h_ = h;
    opaque_ = opaque;
    for (auto it = recent_.begin(); it != recent_.end(); ++it)
        if (it->name == name && it->w == w && it->h == h && it->opaque == opaque) {
            // The pixels come back with the texture, because later steps are composed from them.
            base_ = std::move(it->base);
            plain_ = std::move(it->plain);
            recent_.erase(it);
            return plain_.get();
        }
    for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
        if (it->made.name != name || it->made.w != w || it->made.h != h) continue;
        // Taken out of the list before anything else, so every way out of this branch leaves
        // ahead_ without it. The iterator is invalid after the erase, hence the break or return on
        // each path.
        Ahead a = std::move(*it);
        ahead_.erase(it);
        if (a.made.opaque != opaque) {  // drawn otherwise than guessed: made anew below
            retire(a);
            break;
        }
        // The art is needed now, so the remaining bands are uploaded at once.
        while (uploadBand(a)) {
        }
        if (a.textures.size() != 1 + 2 * a.made.steps.size()) {
            retire(a);
            break;
        }
        plain_ = std::move(a.textures[0]);
        for (size_t k = 0; k < a.made.steps.size(); ++k) {
            const Made::Step& st = a.made.steps[k];
            Held& held = held_.emplace_back();
            held.step.bucket = st.bucket;
            held.step.colour = packed(st.colour);
            // Follows the order in which uploadBand() filled them: step 0 has textures 1 and 2,
            // step 1 has 3 and 4.
            held.step.combined = std::move(a.textures[1 + 2 * k]);
            held.step.vignette = std::move(a.textures[2 + 2 * k]);
        }
        base_ = std::make_shared<const std::vector<uint32_t>>(std::move(a.made.pixels));
        retire(a);
        return plain_.get();
    }
    SDL_Surface* surf = rasterise(svg, w, h);
    if (!surf) return nullptr;
    auto base = std::make_shared<std::vector<uint32_t>>();
    copyRows(surf, w, h, opaque ? 0xFF000000u : 0, *base);
    SDL_FreeSurface(surf);
    plain_ = texture(base->data(), w, h, opaque);
    base_ = std::move(base);
    return plain_.get();
}

// The background with step `bucket` of the vignette in, and the vignette alone: the same
// darkness the stretched small raster gave, its texels filtered bilinearly.
void ScreenLayer::compose(const std::vector<uint32_t>& base, int w, int h, int bucket, SDL_Color c,
                          Pixels& out) {
    std::vector<uint32_t> texels;
    vignetteTexels(bucket, texels);
    out.combined.resize(base.size());
    out.vignette.resize(base.size());
    // The columns to blend and their weights are the same for every row, so they are worked out
    // once.
    std::vector<int> x0(static_cast<size_t>(w)), x1(static_cast<size_t>(w));
    std::vector<float> fx(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        // Maps the pixel's centre to the raster's texel centres. If the view is eight times as
        // wide as the raster, x = 12 gives 12.5 / 8 - 0.5 = 1.0625: texel 1 with weight 0.9375 and
        // texel 2 with 0.0625. The clamp repeats the outer texels at the edges.
        float s = std::clamp((x + 0.5f) / static_cast<float>(w) * kVignetteW - 0.5f, 0.f,
                             static_cast<float>(kVignetteW - 1));
        x0[static_cast<size_t>(x)] = static_cast<int>(s);
        x1[static_cast<size_t>(x)] = std::min(x0[static_cast<size_t>(x)] + 1, kVignetteW - 1);
        fx[static_cast<size_t>(x)] = s - static_cast<float>(x0[static_cast<size_t>(x)]);
    }
    const float strength = static_cast<float>(c.a) / 255.f;
    const float pr = c.r, pg = c.g, pb = c.b;
    inBands(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            float sy = std::clamp((y + 0.5f) / static_cast<float>(h) * kVignetteH - 0.5f, 0.f,
                                  static_cast<float>(kVignetteH - 1));
            int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, kVignetteH - 1);
            float fy = sy - static_cast<float>(y0);
            const uint32_t* t0 = &texels[static_cast<size_t>(y0 * kVignetteW)];
            const uint32_t* t1 = &texels[static_cast<size_t>(y1 * kVignetteW)];
            for (int x = 0; x < w; ++x) {
                size_t i = static_cast<size_t>(x);
                float a00 = static_cast<float>(t0[x0[i]] >> 24),
                      a01 = static_cast<float>(t0[x1[i]] >> 24);
                float a10 = static_cast<float>(t1[x0[i]] >> 24),
                      a11 = static_cast<float>(t1[x1[i]] >> 24);
                float top = a00 + (a01 - a00) * fx[i], bottom = a10 + (a11 - a10) * fx[i];
                float a = (top + (bottom - top) * fy) / 255.f * strength;  // 0..1
                size_t p = static_cast<size_t>(y * w + x);
                uint32_t bg = base[p];
                // An ordinary blend, rounded to nearest: black at a = 0.25 over 200 gives 150.
                auto mix = [a](float paint, uint32_t under) {
                    return static_cast<uint32_t>(paint * a + static_cast<float>(under) * (1 - a) +
                                                 0.5f);
                };
                out.combined[p] = 0xFF000000u | (mix(pb, (bg >> 16) & 0xFF) << 16) |
                                  (mix(pg, (bg >> 8) & 0xFF) << 8) | mix(pr, bg & 0xFF);
                // The same darkness kept as alpha with the colour not multiplied in, so blending
                // it over other content darkens that as the combined picture is darkened.
                out.vignette[p] = (static_cast<uint32_t>(a * 255 + 0.5f) << 24) |
                                  (static_cast<uint32_t>(c.b) << 16) | (c.g << 8) | c.r;
            }
        }
    });
}

// Can be called repeatedly: it starts a task for each step not yet known and does nothing for the
// rest. Held steps stay until the background changes, unlike the two slots vignetted() reuses.
void ScreenLayer::hold(const std::vector<int>& buckets, SDL_Color c) {
    if (!plain_ || !opaque_) return;
    const uint32_t colour = packed(c);
    for (int bucket : buckets) {
        bool known = false;
        for (const Held& h : held_)
            known = known || (h.step.bucket == bucket && h.step.colour == colour);
        if (known) continue;
        Held& h = held_.emplace_back();
        h.step.bucket = bucket;
        h.step.colour = colour;
        // The task shares ownership of the pixels and copies the sizes, so plain() can switch to
        // other art while it is still composing.
        std::shared_ptr<const std::vector<uint32_t>> base = base_;
        const int w = w_, hgt = h_;
        h.composing = std::async(std::launch::async, [base, w, hgt, bucket, c] {
            runBehindFrames();
            Pixels px;
            compose(*base, w, hgt, bucket, c, px);
            return px;
        });
    }
    // One finished step taken in a call: its two uploads stay off any single frame's back.
    for (Held& h : held_)
        if (h.composing.valid() &&
            h.composing.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            takeIn(h);
            break;
        }
}

void ScreenLayer::takeIn(Held& h) {
    // get() waits if the task is unfinished and leaves the future invalid, which is how the other
    // methods tell that the step has been taken in.
    Pixels px = h.composing.get();
    h.step.combined = texture(px.combined.data(), w_, h_, true);
    h.step.vignette = texture(px.vignette.data(), w_, h_, false);
    ++composed_;
    freeLater(std::move(px.combined));
    freeLater(std::move(px.vignette));
}

// Returns the textures for a step, held ones first, then the two slots, composing on the calling
// thread if neither has it. The pointers are borrowed: a slot's textures are refilled for another
// step, and a change of background retires them all.
ScreenLayer::Vignetted ScreenLayer::vignetted(int bucket, SDL_Color c) {
    if (!plain_ || !opaque_) return {};
    const uint32_t colour = packed(c);
    for (Held& h : held_)
        if (h.step.bucket == bucket && h.step.colour == colour) {
            if (h.composing.valid()) takeIn(h);  // wanted before it was taken in: wait for it
            // If a held texture could not be made, the search goes on and the step is composed
            // into a slot instead.
            if (h.step.combined && h.step.vignette)
                return {h.step.combined.get(), h.step.vignette.get()};
        }
    ++clock_;
    for (Step& s : steps_)
        if (s.bucket == bucket && s.colour == colour) {
            s.used = clock_;
            return {s.combined.get(), s.vignette.get()};
        }
    // scratch_ is kept between calls, so composing again at the same size does not allocate its
    // large buffers anew.
    compose(*base_, w_, h_, bucket, c, scratch_);
    ++composed_;
    Step* slot = nullptr;
    if (steps_.size() < 2) {
        slot = &steps_.emplace_back();
    } else {
        // Replaces the step that has gone unused longest: after buckets 3, 4 and 3 again, asking
        // for 5 overwrites 4.
        slot = &*std::min_element(steps_.begin(), steps_.end(),
                                  [](const Step& a, const Step& b) { return a.used < b.used; });
    }
    slot->bucket = bucket;
    slot->colour = colour;
    slot->used = clock_;
    const int w = w_;
    // A slot's textures are the view's size already: refill them rather than make new ones.
    if (slot->combined && slot->vignette) {
        SDL_UpdateTexture(slot->combined.get(), nullptr, scratch_.combined.data(), w * 4);
        SDL_UpdateTexture(slot->vignette.get(), nullptr, scratch_.vignette.data(), w * 4);
    } else {
        slot->combined = texture(scratch_.combined.data(), w, h_, true);
        slot->vignette = texture(scratch_.vignette.data(), w, h_, false);
    }
    return {slot->combined.get(), slot->vignette.get()};
}

}  // namespace wyr::sdl
