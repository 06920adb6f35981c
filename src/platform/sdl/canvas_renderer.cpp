#include "platform/sdl/canvas_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <typeinfo>

#include "platform/sdl/colour.h"
#include "platform/ui/pointer.h"

namespace wyr::sdl {

namespace {

float lerp(float a, float b, float t) {
    return a * (1 - t) + b * t;  // exact at both ends, so neighbouring tiles meet exactly
}

// Whole texels of [a, b) in a texture `size` texels long; a span under one texel (the stretched
// middle of a rounded rectangle) takes the texel it lies in.
void texelSpan(float a, float b, int size, int& at, int& len) {
    at = static_cast<int>(std::lround(a));
    int end = static_cast<int>(std::lround(b));
    if (end <= at) {
        at = std::clamp(static_cast<int>(std::floor((a + b) / 2)), 0, size - 1);
        end = at + 1;
    }
    len = end - at;
}

bool clipPiece(const Rect& clip, float& x0, float& y0, float& x1, float& y1) {
    x0 = std::max(x0, clip.x0);
    y0 = std::max(y0, clip.y0);
    x1 = std::min(x1, clip.x1);
    y1 = std::min(y1, clip.y1);
    return x1 > x0 && y1 > y0;
}

// The part of a box (pixels) inside the view: what a draw over it fills.
float shownFraction(const Rect& box, const Rect& view) {
    float w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (!(w > 0 && h > 0)) return 0;
    float sw = std::min(box.x1, view.x1) - std::max(box.x0, view.x0),
          sh = std::min(box.y1, view.y1) - std::max(box.y0, view.y0);
    return sw > 0 && sh > 0 ? sw * sh / (w * h) : 0;
}

float area(const Rect& r) {
    return std::max(0.f, r.x1 - r.x0) * std::max(0.f, r.y1 - r.y0);
}

// The pixel bounds of a local rect drawn through m.
Rect pixelBounds(const Affine2& m, const Rect& r) {
    Vec2 p[4] = {m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x1, r.y1}),
                 m.apply({r.x0, r.y1})};
    Rect b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const Vec2& q : p) {
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Upright and not mirrored: local x to the right, local y up (pixels run down).
bool upright(const Affine2& m) {
    return std::abs(m.b) <= 1e-4f * std::abs(m.a) && std::abs(m.c) <= 1e-4f * std::abs(m.d) &&
           m.a > 0 && m.d < 0;
}

// The frame that compiles, ahead, what software GL would compile in a later scene's first frame:
// not the first (start-up's), one the start screen shows while it idles.
constexpr uint64_t kWarmFrame = 3;
// What a scene shows later is looked for a few frames after it arrives, not in its first frame
// (already the world's build) nor its second (the starts): on the map the walk alone, over
// thousands of objects, took 0.2-0.7 ms.
constexpr uint64_t kWarmAfter = 2;

// Pixel space with y up, so quads drawn through it keep their usual corner order.
constexpr Affine2 kPixels{1, 0, 0, -1, 0, 0};

}  // namespace

CanvasRenderer::CanvasRenderer(SDL_Renderer* renderer, const std::string& assetDir,
                               const std::string& fontDir, bool ownShader)
    : r_(renderer),
      ownShader_(ownShader),
      atlas_(renderer),
      sprites_(renderer, atlas_, assetDir + "/art"),
      text_(atlas_, fontDir),
      layer_(renderer) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    atlas_.beforeUpload = [this] { flush(); };
    verts_.reserve(4096);
    indices_.reserve(6144);
}

void CanvasRenderer::use(SDL_Texture* t) {
    if (t != current_) {
        flush();
        current_ = t;
    }
}

void CanvasRenderer::flush() {
    if (!indices_.empty() && software_) {
        // SDL's software path turns two triangles sharing two vertices into a copy when they
        // look like an upright rectangle, and then loses a turned or mirrored texture mapping.
        // Triangles without shared vertices always go through its rasteriser.
        unshared_.clear();
        for (int i : indices_) unshared_.push_back(verts_[static_cast<size_t>(i)]);
        for (size_t i = 0; i < indices_.size(); ++i) indices_[i] = static_cast<int>(i);
        verts_.swap(unshared_);
    }
    if (!indices_.empty()) {
        for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
            const SDL_FPoint &a = verts_[static_cast<size_t>(indices_[i])].position,
                             &b = verts_[static_cast<size_t>(indices_[i + 1])].position,
                             &c = verts_[static_cast<size_t>(indices_[i + 2])].position;
            Rect box{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                     std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
            float area = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            counting_.pixels += area * shownFraction(box, clip_);
        }
        if (glFrame_)
            gl_->draw(current_, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                      static_cast<int>(indices_.size()));
        else
            SDL_RenderGeometry(r_, current_, verts_.data(), static_cast<int>(verts_.size()),
                               indices_.data(), static_cast<int>(indices_.size()));
        ++counting_.batches;
    }
    verts_.clear();
    indices_.clear();
}

// In the window a sprite met at a new size (a scale tween's next step) is drawn from the closest
// size made while the new one is made on workers; screenshots and pixel tests draw every size
// as asked.
AtlasRegion CanvasRenderer::raster(std::string_view name, float pxW, float pxH) {
    return software_ ? sprites_.get(name, pxW, pxH) : sprites_.nearest(name, pxW, pxH);
}

void CanvasRenderer::setClip(const SDL_Rect* r) {
    if (glFrame_)
        gl_->clip(r);
    else
        SDL_RenderSetClipRect(r_, r);
}

void CanvasRenderer::quad(const Affine2& m, const Piece& p, SDL_Color c, int tiles) {
    if (software_ && copy(m, p, c)) return;
    int base = static_cast<int>(verts_.size());
    auto vert = [&](float x, float y, float u, float v) {
        Vec2 q = m.apply({x, y});
        verts_.push_back({{q.x, q.y}, c, {u, v}});
    };
    if (tiles <= 1) {
        vert(p.r.x0, p.r.y1, p.u0, p.v0);
        vert(p.r.x1, p.r.y1, p.u1, p.v0);
        vert(p.r.x1, p.r.y0, p.u1, p.v1);
        vert(p.r.x0, p.r.y0, p.u0, p.v1);
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
        ++counting_.quads;
        return;
    }
    // A grid of (tiles + 1)^2 corners, row by row from the top.
    for (int row = 0; row <= tiles; ++row) {
        float t = static_cast<float>(row) / static_cast<float>(tiles);
        for (int col = 0; col <= tiles; ++col) {
            float s = static_cast<float>(col) / static_cast<float>(tiles);
            vert(lerp(p.r.x0, p.r.x1, s), lerp(p.r.y1, p.r.y0, t), lerp(p.u0, p.u1, s),
                 lerp(p.v0, p.v1, t));
        }
    }
    int n = tiles + 1;
    for (int row = 0; row < tiles; ++row)
        for (int col = 0; col < tiles; ++col) {
            int tl = base + row * n + col, tr = tl + 1, br = tr + n, bl = tl + n;
            for (int i : {tl, tr, br, tl, br, bl}) indices_.push_back(i);
            ++counting_.quads;
        }
}

// Triangle a b c, cut into tiles^2 alike triangles; cuts along an edge depend only on its ends,
// so triangles of one fan still meet exactly.
void CanvasRenderer::triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                              int tiles) {
    int base = static_cast<int>(verts_.size());
    int k = std::max(tiles, 1);
    auto at = [&](float p, float q, float r, float s, float t) {
        return p + (q - p) * s + (r - p) * t;
    };
    for (int i = 0; i <= k; ++i)
        for (int j = 0; j <= k - i; ++j) {
            float s = static_cast<float>(i) / static_cast<float>(k),
                  t = static_cast<float>(j) / static_cast<float>(k);
            verts_.push_back({{at(a.position.x, b.position.x, c.position.x, s, t),
                               at(a.position.y, b.position.y, c.position.y, s, t)},
                              a.color,
                              {at(a.tex_coord.x, b.tex_coord.x, c.tex_coord.x, s, t),
                               at(a.tex_coord.y, b.tex_coord.y, c.tex_coord.y, s, t)}});
        }
    // Row i holds k + 1 - i vertices.
    auto index = [&](int i, int j) { return base + i * (k + 1) - i * (i - 1) / 2 + j; };
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k - i; ++j) {
            for (int v : {index(i, j), index(i + 1, j), index(i, j + 1)}) indices_.push_back(v);
            if (j + 1 < k - i)
                for (int v : {index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)})
                    indices_.push_back(v);
        }
}

// An upright, unmirrored quad as a scaled copy (software renderer): no triangle set-up to
// overflow, and filtered like the GPU draws it. False when the quad is turned or mirrored.
bool CanvasRenderer::copy(const Affine2& m, const Piece& p, SDL_Color c) {
    float w = p.r.x1 - p.r.x0, h = p.r.y1 - p.r.y0;
    if (std::abs(m.b) * w + std::abs(m.c) * h > 0.01f || !(m.a > 0) || !(m.d < 0)) return false;
    Vec2 tl = m.apply({p.r.x0, p.r.y1}), br = m.apply({p.r.x1, p.r.y0});
    SDL_FRect dst{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
    if (!(dst.w > 0 && dst.h > 0) || dst.w > 30000 || dst.h > 30000) return false;
    int tw = 0, th = 0;
    if (!current_ || SDL_QueryTexture(current_, nullptr, nullptr, &tw, &th) != 0) return false;
    SDL_Rect src;
    texelSpan(p.u0 * static_cast<float>(tw), p.u1 * static_cast<float>(tw), tw, src.x, src.w);
    texelSpan(p.v0 * static_cast<float>(th), p.v1 * static_cast<float>(th), th, src.y, src.h);
    flush();
    SDL_SetTextureColorMod(current_, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(current_, c.a);
    SDL_RenderCopyF(r_, current_, &src, &dst);
    counting_.pixels +=
        dst.w * dst.h * shownFraction({dst.x, dst.y, dst.x + dst.w, dst.y + dst.h}, clip_);
    ++counting_.batches;
    ++counting_.quads;
    return true;
}

// Tiles per side that keep SDL's software triangle set-up (4 x pixel area x texel coordinate) at
// or below 2^30, for a quad of local rect r drawn through m from texture t. 1 elsewhere.
int CanvasRenderer::tilesFor(const Affine2& m, const Rect& r, SDL_Texture* t) const {
    if (!software_ || !t) return 1;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return 1;
    double area = std::abs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c) *
                  (r.x1 - r.x0) * (r.y1 - r.y0);
    double need = 4.0 * area * std::max(tw, th) / static_cast<double>(1 << 30);
    if (!(need > 1)) return 1;
    return std::min(64, static_cast<int>(std::ceil(std::sqrt(need))));
}

void CanvasRenderer::draw(World& world, int width, int height) {
    ++frame_;
    counting_ = {};
    const size_t glyphsBefore = text_.rendered(), spritesBefore = sprites_.made();
    lb_ = Letterbox::fit(width, height);
    canvasToPixels_ = lb_.matrix();
    view_ = {static_cast<float>(lb_.offsetX), static_cast<float>(lb_.offsetY),
             static_cast<float>(lb_.offsetX + lb_.viewWidth),
             static_cast<float>(lb_.offsetY + lb_.viewHeight)};
    clip_ = view_;
    cellEdges();
    current_ = nullptr;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(r_, &outW, &outH);
    // Software GL compiles SDL's shaders for the first frames anyway; ours is built once the
    // start screen idles.
    if (!software_ && ownShader_ && !gl_ && frame_ >= kWarmFrame) {
        gl_ = GlDraw::open(r_);
        ownShader_ = gl_ != nullptr;
    }
    ScreenEffects* fx = world.findObjectOfType<ScreenEffects>();
    const bool vignette = fx && fx->enabled() && fx->vignette.intensity > 0.001f;
    glFrame_ = gl_ != nullptr;
    if (glFrame_) {
        GlDraw::Vignette v;
        if (vignette) {
            v.bucket = ScreenLayer::bucket(fx->vignette.intensity);
            v.colour = toSdl(fx->vignette.color, 1);
            v.view = {lb_.offsetX, lb_.offsetY, lb_.viewWidth, lb_.viewHeight};
        }
        gl_->begin(outW, outH, v);
    } else {
        SDL_RenderSetClipRect(r_, nullptr);
    }
    if (world.sceneLoads() != warmedLoads_) {
        warmedLoads_ = world.sceneLoads();
        warmAt_ = frame_ + kWarmAfter;
    }
    if (frame_ == warmAt_) warmHiddenSprites(world);
    sprites_.takeLater();
    items_.clear();
    constexpr float k = 1.f / kWorldPerCanvas;
    for (Canvas* canvas : canvasesInDrawOrder(world)) {
        GameObject& root = canvas->gameObject();
        float alpha = 1;
        for (GameObject* g = root.parent(); g; g = g->parent())
            if (auto* f = g->getComponent<FadeGroup>(); f && f->enabled()) alpha *= f->alpha;
        const GameObject* above = root.parent();
        collect(root,
                canvasToPixels_ * Affine2{k, 0, 0, k, 0, 0} *
                    (above ? above->worldMatrix() : Affine2{}),
                alpha, true);
    }
    skipCovered();
    uploadAhead();
    layer_.advance();
    vignetteCells_ = false;
    size_t first = 0;
    while (first < items_.size() && items_[first].skip) ++first;
    // The target is cleared every frame anyway: a flat opaque colour over the whole view (a
    // backdrop that flashes) comes with the clear instead of a second fill of the screen.
    SDL_Color clear{0, 0, 0, 255};
    const bool overFlat = first < items_.size() && flatBackdrop(items_[first], clear);
    if (overFlat) {
        items_[first].skip = true;
        ++counting_.drawn;
        ++first;
        while (first < items_.size() && items_[first].skip) ++first;
    }
    if (glFrame_) {
        gl_->clear(clear);
    } else {
        SDL_SetRenderDrawColor(r_, clear.r, clear.g, clear.b, 255);
        SDL_RenderClear(r_);
    }
    if (clear.r || clear.g || clear.b) {  // the letterbox stays black
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        const SDL_Rect bars[4] = {{0, 0, outW, lb_.offsetY},
                                  {0, lb_.offsetY + lb_.viewHeight, outW, outH},
                                  {0, 0, lb_.offsetX, outH},
                                  {lb_.offsetX + lb_.viewWidth, 0, outW, outH}};
        for (const SDL_Rect& b : bars) {
            if (b.w <= 0 || b.h <= 0) continue;
            if (glFrame_)
                gl_->fill(b, {0, 0, 0, 255});
            else
                SDL_RenderFillRect(r_, &b);
        }
    } else if (frame_ == kWarmFrame && !glFrame_) {
        // Software GL compiles its shader for plain fills at the first one (about 5 ms): without
        // this, in the first frame of the first scene that clears to a colour. One fill off the
        // target, in an early frame with nothing else to do, compiles it there.
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        const SDL_Rect off{-4, -4, 2, 2};
        SDL_RenderFillRect(r_, &off);
    }
    SDL_Rect view{lb_.offsetX, lb_.offsetY, lb_.viewWidth, lb_.viewHeight};
    setClip(&view);
    if (first < items_.size() && drawScreenLayer(items_[first], fx, overFlat)) {
        items_[first].skip = true;
        ++counting_.drawn;
        counting_.screenLayer = true;
    }
    for (const Item& it : items_) {
        if (it.skip) continue;
        ++counting_.drawn;
        if (it.clipCount == 0) {
            drawObject(it);
            continue;
        }
        // Only the parts that nothing opaque drawn later hides.
        for (int k = it.clipFrom; k < it.clipFrom + it.clipCount; ++k) {
            flush();
            const SDL_Rect& c = clips_[static_cast<size_t>(k)];
            setClip(&c);
            clip_ = {static_cast<float>(c.x), static_cast<float>(c.y),
                     static_cast<float>(c.x + c.w), static_cast<float>(c.y + c.h)};
            drawObject(it);
        }
        flush();
        setClip(&view);
        clip_ = view_;
    }
    flush();
    if (vignette && !glFrame_) {  // GL puts it on every fragment as it is drawn
        if (vignetteCells_)
            drawCells(layerVignette_, kUnder | kHidden);
        else
            drawVignette(*fx);
    }
    flush();
    if (glFrame_)
        gl_->end();
    else
        SDL_RenderSetClipRect(r_, nullptr);
    glFrame_ = false;
    if (frame_ % 120 == 0) text_.prune(frame_);
    counting_.textures = static_cast<int>(atlas_.pageCount());
    counting_.screens = counting_.pixels / std::max(1.f, area(view_));
    counting_.glyphsMade = static_cast<int>(text_.rendered() - glyphsBefore);
    counting_.spritesMade = static_cast<int>(sprites_.made() - spritesBefore);
    stats_ = counting_;
}

// What a component is to the renderer, found by casts once per class: the map's thousands of
// objects are walked every frame, and a failed cast is the slow one.
CanvasRenderer::Kind CanvasRenderer::kindOf(Component& c) {
    const std::type_info* type = &typeid(c);
    auto it = kinds_.find(type);
    if (it != kinds_.end()) return it->second;
    Kind k = Kind::Other;
    if (dynamic_cast<Canvas*>(&c))
        k = Kind::Canvas;
    else if (dynamic_cast<FadeGroup*>(&c))
        k = Kind::Fade;
    else if (dynamic_cast<Image*>(&c))
        k = Kind::Image;
    else if (dynamic_cast<Text*>(&c))
        k = Kind::Text;
    else if (dynamic_cast<Line*>(&c))
        k = Kind::Line;
    kinds_.emplace(type, k);
    return k;
}

void CanvasRenderer::collect(GameObject& o, const Affine2& parent, float alpha, bool root) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    const Affine2 m = parent * o.localMatrix();
    // A subtree that says how far it reaches is left out whole when that is out of view: the
    // map's levels far from the screen cost nothing, however long the map.
    if (o.drawReach.x > 0 && o.drawReach.y > 0 &&
        !overlaps(pixelBounds(m, {-o.drawReach.x, -o.drawReach.y, o.drawReach.x, o.drawReach.y}),
                  view_)) {
        ++counting_.culled;
        return;
    }
    // One look at the components (the first of each kind counts, as getComponent finds it).
    const Image* img = nullptr;
    const Text* text = nullptr;
    const Line* line = nullptr;
    const FadeGroup* fade = nullptr;
    for (const auto& c : o.components()) {
        Component* p = c.get();
        switch (kindOf(*p)) {
            case Kind::Canvas:
                if (!root) return;  // drawn as its own canvas
                break;
            case Kind::Fade:
                if (!fade) fade = static_cast<FadeGroup*>(p);
                break;
            case Kind::Image:
                if (!img) img = static_cast<Image*>(p);
                break;
            case Kind::Text:
                if (!text) text = static_cast<Text*>(p);
                break;
            case Kind::Line:
                if (!line) line = static_cast<Line*>(p);
                break;
            case Kind::Other:
                break;
        }
    }
    if (fade && fade->enabled()) alpha *= fade->alpha;
    if (alpha <= 0.001f) return;
    // Switched off or wholly transparent: nothing to draw.
    if (img && (!img->enabled() || toSdl(img->color, alpha).a == 0)) img = nullptr;
    if (text && (!text->enabled() ||
                 (toSdl(text->color, alpha).a == 0 && toSdl(text->outlineColor, alpha).a == 0)))
        text = nullptr;
    if (line && (!line->enabled() || toSdl(line->color, alpha).a == 0)) line = nullptr;
    if (img || text || line) {
        Rect r = localRect(o);
        if (text) {
            // A label may run past its rect (long words, many lines): a generous margin.
            float grow = std::max({r.x1 - r.x0, r.y1 - r.y0, text->fontSize * 2});
            r = {r.x0 - grow, r.y0 - grow, r.x1 + grow, r.y1 + grow};
        }
        if (line && !line->useWorldSpace)
            for (const Vec3& p : line->points) {
                float hw = line->width;
                r = {std::min(r.x0, p.x - hw), std::min(r.y0, p.y - hw), std::max(r.x1, p.x + hw),
                     std::max(r.y1, p.y + hw)};
            }
        Rect px = pixelBounds(m, r);
        if (line && line->useWorldSpace) px = view_;  // placed by the camera, not this transform
        if (overlaps(px, view_)) {
            Item& it = items_.emplace_back(Item{&o, img, text, line, m, alpha, px});
            bool layerOpaque = false;
            if (img && (it.layerArt = layerArtAtHand(it, layerOpaque))) {
                if (!(layerOpaque && solidRect(it, 0, it.solid))) it.solid = {0, 0, 0, 0};
                it.cover[0] = it.solid;
            } else if (img) {
                if (!opaqueImage(it, it.solid)) it.solid = {0, 0, 0, 0};
                if (area(it.solid) > 0)
                    it.cover[0] = it.solid;
                else
                    coverOf(it);
            }
        } else {
            ++counting_.culled;
        }
    }
    for (int i = 0; i < o.childCount(); ++i) collect(*o.child(i), m, alpha, false);
}

// Whether the item's image fills its rect with opaque colour, and which whole pixels surely
// (a pixel in from the filtered edges). Small images are not worth the look-up.
bool CanvasRenderer::opaqueImage(const Item& it, Rect& solid) {
    const Image& img = *it.img;
    if (toSdl(img.color, it.alpha).a != 255 || !upright(it.m) ||
        (img.fillMethod != FillMethod::None && img.fillAmount < 1) ||
        area(it.px) < area(view_) / 64)
        return false;
    // A raster in the atlas fades into its padding at the edges; a flat rectangle or a texture
    // of its own fills every pixel whose centre it covers.
    float inset = 0;
    if (img.sprite.empty()) {
        if (img.cornerRadius > 0) return false;
    } else {
        if (img.preserveAspect) return false;
        AtlasRegion region = raster(img.sprite, it.px.x1 - it.px.x0, it.px.y1 - it.px.y0);
        if (!region.opaque) return false;
        if (!(region.u0 == 0 && region.v0 == 0 && region.u1 == 1 && region.v1 == 1)) inset = 1;
    }
    return solidRect(it, inset, solid);
}

bool CanvasRenderer::solidRect(const Item& it, float inset, Rect& solid) const {
    if (software_) {
        // The software renderer copies to the rect with position and size truncated.
        float x0 = std::floor(it.px.x0), y0 = std::floor(it.px.y0);
        solid = {x0 + inset, y0 + inset, x0 + std::floor(it.px.x1 - it.px.x0) - inset,
                 y0 + std::floor(it.px.y1 - it.px.y0) - inset};
    } else {
        solid = {std::ceil(it.px.x0 - 0.5f) + inset, std::ceil(it.px.y0 - 0.5f) + inset,
                 std::ceil(it.px.x1 - 0.5f) - inset, std::ceil(it.px.y1 - 0.5f) - inset};
    }
    return solid.x1 > solid.x0 && solid.y1 > solid.y0;
}

// The first thing drawn (or the second, over a flat backdrop), untinted art over the whole view,
// whose screen layer was made ahead or is kept: the layer says whether it is opaque, and the
// art's own raster (a second full screen of pixels, made and uploaded for nothing) is not asked
// for.
bool CanvasRenderer::layerArtAtHand(const Item& it, bool& opaque) const {
    const Image& img = *it.img;
    if (img.sprite.empty() || img.preserveAspect || !upright(it.m)) return false;
    SDL_Color backdrop;
    if (items_.size() > 2 || (items_.size() == 2 && !flatBackdrop(items_[0], backdrop)))
        return false;
    if (!untintedOverView(it)) return false;
    return layer_.opaqueAtHand(img.sprite, lb_.viewWidth, lb_.viewHeight, opaque);
}

// Drawn at full alpha, untinted, over the whole view (within half a pixel): a screen layer's look.
bool CanvasRenderer::untintedOverView(const Item& it) const {
    const SDL_Color tint = toSdl(it.img->color, it.alpha);
    if (tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255) return false;
    const float slack = 0.5f;
    return it.px.x0 <= view_.x0 + slack && it.px.y0 <= view_.y0 + slack &&
           it.px.x1 >= view_.x1 - slack && it.px.y1 >= view_.y1 - slack;
}

// Whole pixels that an image surely hides though it is not opaque all over: the opaque core of
// its raster (a card inside its rounded corners), or the two bars of a rounded rectangle.
void CanvasRenderer::coverOf(Item& it) {
    const Image& img = *it.img;
    if (toSdl(img.color, it.alpha).a != 255 || !upright(it.m) ||
        (img.fillMethod != FillMethod::None && img.fillAmount < 1) ||
        area(it.px) < area(view_) / 64)
        return;
    Rect r = localRect(*it.o);
    float w = r.x1 - r.x0, h = r.y1 - r.y0;
    Rect core[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    if (img.sprite.empty()) {
        float rl = std::min({img.cornerRadius, w / 2, h / 2});
        core[0] = {r.x0, r.y0 + rl, r.x1, r.y1 - rl};
        core[1] = {r.x0 + rl, r.y0, r.x1 - rl, r.y1};
    } else {
        // The rect and raster size drawImage takes.
        float pxW = w * it.m.scaleX(), pxH = h * it.m.scaleY();
        float nw = 0, nh = 0;
        if (img.preserveAspect) {
            if (!sprites_.naturalSize(img.sprite, nw, nh) || !(nw > 0 && nh > 0)) return;
            float k = std::min(w / nw, h / nh), cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
            r = {cx - nw * k / 2, cy - nh * k / 2, cx + nw * k / 2, cy + nh * k / 2};
            w = r.x1 - r.x0;
            h = r.y1 - r.y0;
            pxW = nw * k * it.m.scaleX();
            pxH = nh * k * it.m.scaleY();
        }
        AtlasRegion region = raster(img.sprite, pxW, pxH);
        if (!region) return;
        for (int k = 0; k < 2; ++k) {
            const AtlasRegion::Core& f = region.core[k];
            if (f.x1 > f.x0 && f.y1 > f.y0)
                core[k] = {r.x0 + f.x0 * w, r.y1 - f.y1 * h, r.x0 + f.x1 * w, r.y1 - f.y0 * h};
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (area(core[k]) <= 0) continue;
        // A pixel in from the edge: filtering and the software renderer's truncated copies.
        Rect px = pixelBounds(it.m, core[k]);
        Rect c{std::ceil(px.x0) + 1, std::ceil(px.y0) + 1, std::floor(px.x1) - 1,
               std::floor(px.y1) - 1};
        if (c.x1 > c.x0 && c.y1 > c.y0) it.cover[k] = c;
    }
}

// Leaves out what opaque images drawn later hide wholly (the map's flat backdrop under its
// tiles), and clips a big draw that they hide mostly to the rest (a card's frame under its
// picture). Only sizeable draws are tested; the rest cost less to draw than to test.
void CanvasRenderer::skipCovered() {
    clips_.clear();
    // The bigger rect of each cover: the two of one cross cut what is left into many pieces.
    std::vector<std::pair<size_t, Rect>> covers;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Rect* c = items_[i].cover;
        const Rect& big = area(c[1]) > area(c[0]) ? c[1] : c[0];
        if (area(big) > 0) covers.emplace_back(i, big);
    }
    if (covers.empty()) return;
    std::vector<Rect> left, next;
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        if (area(it.px) < area(view_) / 64) continue;
        // An outline's ring reaches past the rect.
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(it.img);
            sprite && sprite->material.getFloat("_OutlineEnabled") > 0.5f)
            continue;
        const Rect shown{std::max(it.px.x0, view_.x0), std::max(it.px.y0, view_.y0),
                         std::min(it.px.x1, view_.x1), std::min(it.px.y1, view_.y1)};
        left.assign(1, shown);
        for (const auto& [j, s] : covers) {
            if (j <= i) continue;
            next.clear();
            for (const Rect& p : left) {
                if (!overlaps(p, s)) {
                    next.push_back(p);
                    continue;
                }
                // What of p lies outside s: above, below, then left and right of it.
                float y0 = std::max(p.y0, s.y0), y1 = std::min(p.y1, s.y1);
                if (p.y0 < s.y0) next.push_back({p.x0, p.y0, p.x1, s.y0});
                if (p.y1 > s.y1) next.push_back({p.x0, s.y1, p.x1, p.y1});
                if (p.x0 < s.x0) next.push_back({p.x0, y0, s.x0, y1});
                if (p.x1 > s.x1) next.push_back({s.x1, y0, p.x1, y1});
            }
            left.swap(next);
            if (left.empty() || left.size() > 32) break;  // what is left still holds all shown
        }
        if (left.empty()) {
            it.skip = true;
            ++counting_.covered;
            continue;
        }
        float rest = 0;
        for (const Rect& p : left) rest += area(p);
        // Each clip costs a batch of its own: worth it for a few pieces and a big saving, on
        // images (a label's glyphs fill little). GL clips exactly; the software renderer
        // recomputes a clipped copy's texel steps.
        const size_t most = area(shown) >= area(view_) / 4 ? 16 : 8;
        if (software_ || !it.img || it.text || it.line || left.size() > most ||
            rest > 0.75f * area(shown))
            continue;
        it.clipFrom = static_cast<int>(clips_.size());
        it.clipCount = static_cast<int>(left.size());
        for (const Rect& p : left) {
            int x0 = static_cast<int>(std::floor(p.x0)), y0 = static_cast<int>(std::floor(p.y0));
            clips_.push_back({x0, y0, static_cast<int>(std::ceil(p.x1)) - x0,
                              static_cast<int>(std::ceil(p.y1)) - y0});
        }
    }
}

// New glyphs, sprite rasters and corner masks go into the atlas before anything is drawn: software
// GL makes an upload into a texture that queued draws sample wait until those draws are
// rasterised, so a label laid out mid-frame (every label of a scene's first frame) stalled on all
// drawn before it.
void CanvasRenderer::uploadAhead() {
    for (const Item& it : items_) {
        if (it.skip) continue;
        if (it.text && !it.text->text.empty() && text_.usable() &&
            it.text->fontSize * it.m.scaleY() >= 1)
            text_.layout(*it.text, *it.o, it.m.scaleY(), frame_);
        if (!it.img || it.layerArt) continue;
        // The size drawImage asks for.
        const Image& img = *it.img;
        Rect r = localRect(*it.o);
        if (img.sprite.empty()) {
            // A rounded rectangle's corner mask (a radius first met held a scene's first frame
            // at 1125 x 2436 up by 3 ms mid-frame).
            const float rl = std::min({img.cornerRadius, (r.x1 - r.x0) / 2, (r.y1 - r.y0) / 2});
            const int rpx =
                static_cast<int>(std::lround(rl * std::min(it.m.scaleX(), it.m.scaleY())));
            if (rl > 0 && rpx >= 1) cornerMask(rpx);
            continue;
        }
        float pxW = (r.x1 - r.x0) * it.m.scaleX(), pxH = (r.y1 - r.y0) * it.m.scaleY();
        float nw = 0, nh = 0;
        if (img.preserveAspect && sprites_.naturalSize(img.sprite, nw, nh) && nw > 0 && nh > 0) {
            float k = std::min((r.x1 - r.x0) / nw, (r.y1 - r.y0) / nh);
            pxW = nw * k * it.m.scaleX();
            pxH = nh * k * it.m.scaleY();
        }
        if (pxW >= 0.25f && pxH >= 0.25f) raster(img.sprite, pxW, pxH);
    }
}

// A plain rectangle of opaque colour over the whole view, the first thing drawn: its colour.
bool CanvasRenderer::flatBackdrop(const Item& base, SDL_Color& colour) const {
    if (!base.img || base.text || base.line || !base.img->sprite.empty() ||
        base.img->cornerRadius > 0 || area(base.solid) <= 0)
        return false;
    if (dynamic_cast<const SpriteRenderer*>(base.img)) return false;  // may carry an outline
    const Rect& s = base.solid;
    if (s.x0 > view_.x0 || s.y0 > view_.y0 || s.x1 < view_.x1 || s.y1 < view_.y1) return false;
    colour = toSdl(base.img->color, base.alpha);
    return colour.a == 255;
}

// The first thing drawn, when it is opaque art over the whole view: the screen layer, drawn
// one texel a pixel without blending and, under a vignette, combined with it. See-through art
// over a flat backdrop (a pattern over a colour that flashes) is a layer too, blended.
bool CanvasRenderer::drawScreenLayer(const Item& base, ScreenEffects* fx, bool overFlat) {
    if (!base.img || base.text || base.line || base.img->sprite.empty()) return false;
    const bool opaque = area(base.solid) > 0;
    if ((!opaque && !overFlat) || !untintedOverView(base)) return false;
    float sw = 0, sh = 0;
    const std::string* svg = sprites_.source(base.img->sprite, sw, sh);
    if (!svg) return false;
    // Our GL shader darkens every fragment itself: the layer is the plain background.
    float intensity =
        fx && fx->enabled() && !glFrame_ ? std::clamp(fx->vignette.intensity, 0.f, 1.f) : 0;
    if (!opaque && intensity > 0.001f) return false;  // the combined raster is of opaque art
    // Rasterising a whole screen on the spot is a hitch (100 ms at 1125 x 2436): on GL the layer
    // is one made ahead or kept; anything else (a map tile that comes to fill the view) draws as
    // an image. The software renderer (screenshots) has no frames to keep smooth.
    if (!software_ && !layer_.has(base.img->sprite, lb_.viewWidth, lb_.viewHeight)) return false;
    SDL_Texture* plain =
        layer_.plain(base.img->sprite, *svg, lb_.viewWidth, lb_.viewHeight, opaque);
    if (!plain) return false;
    ScreenLayer::Vignetted v;
    if (intensity > 0.001f) {
        const SDL_Color colour = toSdl(fx->vignette.color, 1);
        if (!fx->vignette.held.empty()) {
            heldBuckets_.clear();
            for (float held : fx->vignette.held) heldBuckets_.push_back(ScreenLayer::bucket(held));
            layer_.hold(heldBuckets_, colour);
        }
        v = layer_.vignetted(ScreenLayer::bucket(intensity), colour);
        if (!v.combined || !v.vignette) return false;
    }
    // Under whatever is drawn on top the plain background goes, and the vignette over both;
    // under an opaque draw no background at all.
    cells_.assign(kCellsX * kCellsY, kBare);
    bool after = false;
    for (const Item& it : items_) {
        if (&it == &base) {
            after = true;
            continue;
        }
        if (!after || it.skip) continue;
        if (v.combined) markCells(drawnBounds(it));
        for (const Rect& c : it.cover) hideCells(c);
    }
    if (!v.combined) {
        drawCells(plain, kBare | kUnder);
        return true;
    }
    drawCells(v.combined, kBare);
    drawCells(plain, kUnder);
    layerVignette_ = v.vignette;
    vignetteCells_ = true;
    return true;
}

// Pixels an image touches: where its raster has ink, grown by an outline's ring.
Rect CanvasRenderer::imageBounds(const Item& it) {
    const Image& img = *it.img;
    Rect px = it.px;
    if (!img.sprite.empty() && !img.preserveAspect && upright(it.m)) {
        AtlasRegion region = raster(img.sprite, it.px.x1 - it.px.x0, it.px.y1 - it.px.y0);
        if (region) {
            const AtlasRegion::Core& f = region.ink;
            const Rect r = localRect(*it.o);
            const float w = r.x1 - r.x0, h = r.y1 - r.y0;
            px = pixelBounds(it.m,
                             {r.x0 + f.x0 * w, r.y1 - f.y1 * h, r.x0 + f.x1 * w, r.y1 - f.y0 * h});
        }
    }
    if (auto* sprite = dynamic_cast<const SpriteRenderer*>(&img);
        sprite && sprite->material.getFloat("_OutlineEnabled") > 0.5f) {
        const float canvasScale = canvasMatrix(*it.o).scaleX();
        float ring = canvasScale > 0 ? sprite->material.outlineWidth / canvasScale : 0;
        ring = ring * std::max(it.m.scaleX(), it.m.scaleY()) + 2;
        px = {px.x0 - ring, px.y0 - ring, px.x1 + ring, px.y1 + ring};
    }
    return px;
}

// Pixels an item's draws touch: its rect, or for a label the glyphs it lays out.
Rect CanvasRenderer::drawnBounds(const Item& it) {
    if (it.img && !it.text && !it.line) return imageBounds(it);
    if (!it.text || it.img || it.line) return it.px;
    const Text& t = *it.text;
    float pxPerUnit = it.m.scaleY();
    if (t.text.empty() || !text_.usable() || !(t.fontSize * pxPerUnit >= 1)) return {0, 0, 0, 0};
    const std::vector<GlyphQuad>& quads = text_.layout(t, *it.o, pxPerUnit, frame_);
    if (quads.empty()) return {0, 0, 0, 0};
    Rect local = quads.front().rect;
    for (const GlyphQuad& q : quads)
        local = {std::min(local.x0, q.rect.x0), std::min(local.y0, q.rect.y0),
                 std::max(local.x1, q.rect.x1), std::max(local.y1, q.rect.y1)};
    return pixelBounds(it.m, local);
}

// The pixel edges of the cells for the view: edgesX_[c] is where column c starts.
void CanvasRenderer::cellEdges() {
    edgesX_.resize(kCellsX + 1);
    edgesY_.resize(kCellsY + 1);
    for (int c = 0; c <= kCellsX; ++c)
        edgesX_[static_cast<size_t>(c)] =
            lb_.offsetX +
            static_cast<int>(std::lround(static_cast<double>(c) * lb_.viewWidth / kCellsX));
    for (int r = 0; r <= kCellsY; ++r)
        edgesY_[static_cast<size_t>(r)] =
            lb_.offsetY +
            static_cast<int>(std::lround(static_cast<double>(r) * lb_.viewHeight / kCellsY));
}

void CanvasRenderer::markCells(const Rect& px) {
    if (area(px) <= 0) return;
    const float cw = (view_.x1 - view_.x0) / kCellsX, ch = (view_.y1 - view_.y0) / kCellsY;
    int c0 = std::clamp(static_cast<int>(std::floor((px.x0 - view_.x0) / cw)), 0, kCellsX);
    int c1 = std::clamp(static_cast<int>(std::ceil((px.x1 - view_.x0) / cw)), 0, kCellsX);
    int r0 = std::clamp(static_cast<int>(std::floor((px.y0 - view_.y0) / ch)), 0, kCellsY);
    int r1 = std::clamp(static_cast<int>(std::ceil((px.y1 - view_.y0) / ch)), 0, kCellsY);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            uint8_t& cell = cells_[static_cast<size_t>(r * kCellsX + c)];
            if (cell == kBare) cell = kUnder;
        }
}

// Cells wholly inside an opaque draw's cover need no screen layer under it.
void CanvasRenderer::hideCells(const Rect& cover) {
    if (area(cover) <= 0) return;
    // The first cell starting at or after the cover's start, and the first ending past its end.
    auto span = [](const std::vector<int>& edges, float from, float to, int& first, int& end) {
        first =
            static_cast<int>(std::lower_bound(edges.begin(), edges.end(), from) - edges.begin());
        end =
            static_cast<int>(std::upper_bound(edges.begin(), edges.end(), to) - edges.begin()) - 1;
    };
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    span(edgesX_, cover.x0, cover.x1, c0, c1);
    span(edgesY_, cover.y0, cover.y1, r0, r1);
    for (int r = r0; r < r1; ++r)
        std::fill(cells_.begin() + r * kCellsX + c0,
                  cells_.begin() + r * kCellsX + std::max(c0, c1), kHidden);
}

// The cells in one of `states`, from a texture of the view's size, one texel a pixel; runs
// along a row, and rows alike merged.
void CanvasRenderer::drawCells(SDL_Texture* t, uint8_t states) {
    if (!t) return;
    use(t);
    const int vx = lb_.offsetX, vy = lb_.offsetY, vw = lb_.viewWidth, vh = lb_.viewHeight;
    SDL_Color white{255, 255, 255, 255};
    auto emit = [&](int c0, int c1, int r0, int r1) {
        float x0 = static_cast<float>(edgesX_[static_cast<size_t>(c0)]),
              x1 = static_cast<float>(edgesX_[static_cast<size_t>(c1)]),
              y0 = static_cast<float>(edgesY_[static_cast<size_t>(r0)]),
              y1 = static_cast<float>(edgesY_[static_cast<size_t>(r1)]);
        quad(kPixels,
             {{x0, -y1, x1, -y0},
              (x0 - vx) / static_cast<float>(vw),
              (y0 - vy) / static_cast<float>(vh),
              (x1 - vx) / static_cast<float>(vw),
              (y1 - vy) / static_cast<float>(vh)},
             white);
    };
    auto wanted = [&](int r, int c) {
        return (cells_[static_cast<size_t>(r * kCellsX + c)] & states) != 0;
    };
    std::vector<std::pair<int, int>> runs, open;
    int openFrom = 0;
    for (int r = 0; r <= kCellsY; ++r) {
        runs.clear();
        if (r < kCellsY)
            for (int c = 0; c < kCellsX;) {
                if (!wanted(r, c)) {
                    ++c;
                    continue;
                }
                int e = c;
                while (e < kCellsX && wanted(r, e)) ++e;
                runs.emplace_back(c, e);
                c = e;
            }
        if (r < kCellsY && runs == open) continue;
        for (auto [c0, c1] : open) emit(c0, c1, openFrom, r);
        open = runs;
        openFrom = r;
    }
}

// Rasterise, just after a scene arrives, the art of what it shows later (the answered state,
// panels), so the first frame that shows it does not pay for the rasterisation mid-play. What was
// not made ahead is made on workers, not in this frame: the map's art all at once took 100 ms and
// more.
void CanvasRenderer::warmHiddenSprites(World& world) {
    // The map has thousands of objects, most of them the same few sprites at one size: the
    // matrix goes down the tree with the walk, and a sprite just asked for at the same size is
    // not looked up again.
    const std::string* lastSprite = nullptr;
    float lastW = 0, lastH = 0;
    constexpr float k = 1.f / kWorldPerCanvas;
    std::function<void(GameObject&, const Affine2&)> walk = [&](GameObject& o,
                                                                const Affine2& parent) {
        const Affine2 m = parent * o.localMatrix();
        if (const Image* img = o.getComponent<Image>();
            img && img->enabled() && !img->sprite.empty() && !img->preserveAspect) {
            Rect r = localRect(o);
            float pxW = (r.x1 - r.x0) * m.scaleX(), pxH = (r.y1 - r.y0) * m.scaleY();
            if (pxW >= 1 && pxH >= 1 &&
                !(lastSprite && *lastSprite == img->sprite && lastW == pxW && lastH == pxH)) {
                sprites_.later(img->sprite, pxW, pxH);
                lastSprite = &img->sprite;
                lastW = pxW;
                lastH = pxH;
            }
        }
        for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i), m);
    };
    for (GameObject* root : world.roots())
        if (root->getComponent<Canvas>()) walk(*root, canvasToPixels_ * Affine2{k, 0, 0, k, 0, 0});
}

void CanvasRenderer::drawObject(const Item& it) {
    if (it.img) {
        // A big opaque raster of its own goes out without blending: cheaper to fill.
        AtlasRegion whole;
        bool solid = area(it.solid) > 0 && !it.img->sprite.empty();
        if (solid) {
            whole = raster(it.img->sprite, it.px.x1 - it.px.x0, it.px.y1 - it.px.y0);
            solid =
                whole.opaque && whole.u0 == 0 && whole.v0 == 0 && whole.u1 == 1 && whole.v1 == 1;
        }
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(it.img);
            sprite && sprite->material.getFloat("_OutlineEnabled") > 0.5f)
            drawOutline(*it.o, *sprite, it.m, it.alpha);
        if (solid) {
            flush();
            SDL_SetTextureBlendMode(whole.texture, SDL_BLENDMODE_NONE);
        }
        drawImage(*it.o, *it.img, it.m, it.alpha);
        if (solid) {
            flush();
            SDL_SetTextureBlendMode(whole.texture, SDL_BLENDMODE_BLEND);
        }
    }
    if (it.text) drawText(*it.o, *it.text, it.m, it.alpha);
    if (it.line) drawLine(*it.line, it.m, it.alpha);
}

// The outline is one raster (the sprite's shape grown by the outline width, made once and kept),
// tinted in the outline colour and drawn under the sprite over its place and the ring's margin.
void CanvasRenderer::drawOutline(GameObject& o, const SpriteRenderer& sprite, const Affine2& m,
                                 float alpha) {
    if (sprite.sprite.empty()) return;
    Rect r = localRect(o);
    float w = r.x1 - r.x0, h = r.y1 - r.y0;
    float pxW = w * m.scaleX(), pxH = h * m.scaleY();
    if (!(pxW >= 1) || !(pxH >= 1)) return;
    const float canvasScale = canvasMatrix(o).scaleX();
    const float k = canvasScale > 0 ? sprite.material.outlineWidth / canvasScale : 0;
    float padX = 0, padY = 0;
    AtlasRegion region = sprites_.outline(sprite.sprite, pxW, pxH, k / w, k / h, padX, padY);
    if (!region) return;
    use(region.texture);
    Rect grown{r.x0 - padX * w, r.y0 - padY * h, r.x1 + padX * w, r.y1 + padY * h};
    SDL_Color c = toSdl(sprite.material.outlineColor, alpha * sprite.color.a);
    quad(m, {grown, region.u0, region.v0, region.u1, region.v1}, c,
         tilesFor(m, grown, region.texture));
}

void CanvasRenderer::drawImage(GameObject& o, const Image& img, const Affine2& m, float alpha) {
    SDL_Color c = toSdl(img.color, alpha);
    if (c.a == 0) return;
    Rect r = localRect(o);
    float sx = m.scaleX(), sy = m.scaleY();
    float pxW = (r.x1 - r.x0) * sx, pxH = (r.y1 - r.y0) * sy;
    if (!(pxW >= 0.25f) || !(pxH >= 0.25f)) return;
    pieces_.clear();
    AtlasRegion region;
    if (img.sprite.empty()) {
        float rl = std::min({img.cornerRadius, (r.x1 - r.x0) / 2, (r.y1 - r.y0) / 2});
        int rpx = static_cast<int>(std::lround(rl * std::min(sx, sy)));
        if (rl > 0 && rpx >= 1 && (region = cornerMask(rpx))) {
            float um = (region.u0 + region.u1) / 2, vm = (region.v0 + region.v1) / 2;
            std::array<float, 4> xs{r.x0, r.x0 + rl, r.x1 - rl, r.x1},
                us{region.u0, um, um, region.u1};
            std::array<float, 4> ys{r.y1, r.y1 - rl, r.y0 + rl, r.y0},
                vs{region.v0, vm, vm, region.v1};
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    if (xs[col + 1] > xs[col] && ys[row] > ys[row + 1])
                        pieces_.push_back({{xs[col], ys[row + 1], xs[col + 1], ys[row]},
                                           us[col],
                                           vs[row],
                                           us[col + 1],
                                           vs[row + 1]});
        } else {
            region = atlas_.white(current_);
            if (!region) return;
            pieces_.push_back({r, region.u0, region.v0, region.u1, region.v1});
        }
    } else {
        if (img.preserveAspect) {
            float nw = 0, nh = 0;
            if (sprites_.naturalSize(img.sprite, nw, nh) && nw > 0 && nh > 0) {
                float w = r.x1 - r.x0, h = r.y1 - r.y0, k = std::min(w / nw, h / nh);
                float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
                r = {cx - nw * k / 2, cy - nh * k / 2, cx + nw * k / 2, cy + nh * k / 2};
                pxW = nw * k * sx;
                pxH = nh * k * sy;
            }
        }
        region = raster(img.sprite, pxW, pxH);
        if (!region) {
            drawPlaceholder(r, m, alpha);
            return;
        }
        pieces_.push_back({r, region.u0, region.v0, region.u1, region.v1});
    }
    use(region.texture);
    int tiles = tilesFor(m, r, region.texture);

    float amount = std::clamp(img.fillAmount, 0.f, 1.f);
    if (img.fillMethod == FillMethod::None || amount >= 1) {
        for (const Piece& p : pieces_) quad(m, p, c, tiles);
        return;
    }
    if (amount <= 0) return;
    if (img.fillMethod == FillMethod::Radial360) {
        if (pieces_.size() == 1) {
            radial(pieces_[0], m, img, c, tiles);
        } else {
            for (const Piece& p : pieces_) quad(m, p, c, tiles);  // rounded rectangles fill whole
        }
        return;
    }
    // Horizontal and vertical fills clip in local space; the texture coordinates follow.
    Rect clip = r;
    if (img.fillMethod == FillMethod::Horizontal) {
        float w = (r.x1 - r.x0) * amount;
        if (img.fillOrigin == 1)
            clip.x0 = r.x1 - w;
        else
            clip.x1 = r.x0 + w;
    } else {
        float h = (r.y1 - r.y0) * amount;
        if (img.fillOrigin == 1)
            clip.y0 = r.y1 - h;
        else
            clip.y1 = r.y0 + h;
    }
    for (const Piece& p : pieces_) {
        float x0 = p.r.x0, y0 = p.r.y0, x1 = p.r.x1, y1 = p.r.y1;
        if (!clipPiece(clip, x0, y0, x1, y1)) continue;
        auto u = [&](float x) { return p.u0 + (x - p.r.x0) / (p.r.x1 - p.r.x0) * (p.u1 - p.u0); };
        auto v = [&](float y) { return p.v0 + (p.r.y1 - y) / (p.r.y1 - p.r.y0) * (p.v1 - p.v0); };
        quad(m, {{x0, y0, x1, y1}, u(x0), v(y1), u(x1), v(y0)}, c, tiles);
    }
}

void CanvasRenderer::radial(const Piece& p, const Affine2& m, const Image& img, SDL_Color c,
                            int tiles) {
    static constexpr Vec2 kStart[4] = {
        {0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // bottom, right, top, left
    Vec2 d0 = kStart[std::clamp(img.fillOrigin, 0, 3)];
    float total = std::clamp(img.fillAmount, 0.f, 1.f) * 2 * kPi;
    float sign = img.fillClockwise ? -1.f : 1.f;  // clockwise turns the y-up direction negative
    auto dirAt = [&](float a) {
        float cs = std::cos(sign * a), sn = std::sin(sign * a);
        Vec2 d{d0.x * cs - d0.y * sn, d0.x * sn + d0.y * cs};
        float k = std::max(std::abs(d.x), std::abs(d.y));
        return Vec2{d.x / k, d.y / k};
    };
    std::array<float, 6> angles{};
    int n = 0;
    angles[n++] = 0;
    float a0 = std::atan2(d0.y, d0.x);
    std::array<float, 4> corners{};
    int nc = 0;
    for (Vec2 k : {Vec2{1, 1}, Vec2{1, -1}, Vec2{-1, -1}, Vec2{-1, 1}}) {
        float a = sign < 0 ? a0 - std::atan2(k.y, k.x) : std::atan2(k.y, k.x) - a0;
        a = std::fmod(a + 4 * kPi, 2 * kPi);
        if (a > 1e-4f && a < total) corners[nc++] = a;
    }
    for (int i = 1; i < nc; ++i)  // at most four: insertion sort
        for (int k = i; k > 0 && corners[k - 1] > corners[k]; --k)
            std::swap(corners[k - 1], corners[k]);
    for (int i = 0; i < nc; ++i) angles[n++] = corners[i];
    angles[n++] = total;

    float cx = (p.r.x0 + p.r.x1) / 2, cy = (p.r.y0 + p.r.y1) / 2;
    float hw = (p.r.x1 - p.r.x0) / 2, hh = (p.r.y1 - p.r.y0) / 2;
    float cu = (p.u0 + p.u1) / 2, cv = (p.v0 + p.v1) / 2, hu = (p.u1 - p.u0) / 2,
          hv = (p.v1 - p.v0) / 2;
    auto vert = [&](Vec2 s) {
        Vec2 q = m.apply({cx + s.x * hw, cy + s.y * hh});
        return SDL_Vertex{{q.x, q.y}, c, {cu + s.x * hu, cv - s.y * hv}};
    };
    std::array<SDL_Vertex, 7> fan;
    fan[0] = vert({0, 0});
    for (int i = 0; i < n; ++i) fan[static_cast<size_t>(i + 1)] = vert(dirAt(angles[i]));
    if (tiles > 1) {
        for (size_t i = 1; i < static_cast<size_t>(n); ++i)
            triangle(fan[0], fan[i], fan[i + 1], tiles);
    } else {
        int base = static_cast<int>(verts_.size());
        verts_.insert(verts_.end(), fan.begin(), fan.begin() + n + 1);
        for (int i = 1; i < n; ++i)
            for (int k : {0, i, i + 1}) indices_.push_back(base + k);
    }
    ++counting_.quads;
}

void CanvasRenderer::drawPlaceholder(const Rect& r, const Affine2& m, float alpha) {
    AtlasRegion white = atlas_.white(current_);
    if (!white) return;
    use(white.texture);
    float w = r.x1 - r.x0, h = r.y1 - r.y0;
    int cols = 4,
        rows = std::clamp(static_cast<int>(std::lround(4 * h / std::max(w, 1e-3f))), 1, 16);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            Color cc = (row + col) % 2 ? Color::hex(0x808080) : Color::hex(0xFF00FF);
            Rect cell{r.x0 + w * col / cols, r.y0 + h * row / rows, r.x0 + w * (col + 1) / cols,
                      r.y0 + h * (row + 1) / rows};
            quad(m, {cell, white.u0, white.v0, white.u1, white.v1}, toSdl(cc, alpha),
                 tilesFor(m, r, white.texture));
        }
}

void CanvasRenderer::drawText(GameObject& o, const Text& t, const Affine2& m, float alpha) {
    if (t.text.empty() || !text_.usable()) return;
    float pxPerUnit = m.scaleY();
    if (!(t.fontSize * pxPerUnit >= 1)) return;
    const std::vector<GlyphQuad>& quads = text_.layout(t, o, pxPerUnit, frame_);
    SDL_Color base = toSdl(t.color, alpha), outline = toSdl(t.outlineColor, alpha);
    for (const GlyphQuad& q : quads) {
        SDL_Color c = base;
        if (q.paint == GlyphQuad::Outline) c = outline;
        if (q.paint == GlyphQuad::Own)
            c = toSdl({q.color.r, q.color.g, q.color.b, q.color.a * t.color.a}, alpha);
        if (c.a == 0) continue;
        use(q.region.texture);
        quad(m, {q.rect, q.region.u0, q.region.v0, q.region.u1, q.region.v1}, c,
             tilesFor(m, q.rect, q.region.texture));
    }
}

void CanvasRenderer::drawLine(const Line& line, const Affine2& m, float alpha) {
    SDL_Color c = toSdl(line.color, alpha);
    if (c.a == 0 || line.points.size() < 2 || !(line.width > 0)) return;
    Affine2 at = m;
    if (line.useWorldSpace) {
        const Camera* cam = Camera::main();
        if (!cam) return;
        at = canvasToPixels_ * cam->worldToCanvasAt(line.points[0].z);
    }
    AtlasRegion white = atlas_.white(current_);
    if (!white) return;
    use(white.texture);
    float hw = line.width / 2;
    float u = (white.u0 + white.u1) / 2, v = (white.v0 + white.v1) / 2;
    for (size_t i = 0; i + 1 < line.points.size(); ++i) {
        Vec2 a = line.points[i].xy(), b = line.points[i + 1].xy();
        Vec2 d = b - a;
        float len = length(d);
        if (len <= 0) continue;
        d = d * (1 / len);
        Vec2 n{-d.y * hw, d.x * hw};
        Vec2 e = d * hw;  // square caps close the joints
        Vec2 pts[4] = {a - e + n, b + e + n, b + e - n, a - e - n};
        int base = static_cast<int>(verts_.size());
        for (Vec2 p : pts) {
            Vec2 q = at.apply(p);
            verts_.push_back({{q.x, q.y}, c, {u, v}});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
        ++counting_.quads;
    }
}

AtlasRegion CanvasRenderer::cornerMask(int radiusPx) {
    int rad = std::min(radiusPx, 200);
    auto it = corners_.find(rad);
    if (it != corners_.end() && atlas_.valid(it->second)) return it->second;
    int size = 2 * rad;
    scratch_.resize(static_cast<size_t>(size * size));
    // A new radius comes in a scene's first frame: one quadrant is worked out and mirrored, and
    // only pixels near the rim take the square root (the others are wholly in or out).
    const float r = static_cast<float>(rad);
    const float inner = std::max(0.f, r - 0.51f), outer = r + 0.51f;
    for (int y = 0; y < rad; ++y) {
        uint32_t* top = &scratch_[static_cast<size_t>(y) * size];
        uint32_t* bottom = &scratch_[static_cast<size_t>(size - 1 - y) * size];
        const float dy = y + 0.5f - r;
        for (int x = 0; x < rad; ++x) {
            const float dx = x + 0.5f - r, d2 = dx * dx + dy * dy;
            uint32_t a = 255;
            if (d2 > outer * outer)
                a = 0;
            else if (d2 >= inner * inner)
                a = static_cast<uint32_t>(
                    std::lround(std::clamp(r - std::sqrt(d2) + 0.5f, 0.f, 1.f) * 255));
            top[x] = top[size - 1 - x] = bottom[x] = bottom[size - 1 - x] = a << 24 | 0xFFFFFFu;
        }
    }
    AtlasRegion region = atlas_.add(scratch_.data(), size, size, size);
    corners_[rad] = region;
    return region;
}

void CanvasRenderer::drawVignette(ScreenEffects& fx) {
    float intensity = std::clamp(fx.vignette.intensity, 0.f, 1.f);
    int bucket = ScreenLayer::bucket(intensity);
    constexpr int kW = ScreenLayer::kVignetteW, kH = ScreenLayer::kVignetteH;
    if (!vignette_ || bucket != vignetteBucket_) {
        ScreenLayer::vignetteTexels(bucket, scratch_);
        flush();
        if (!vignette_) vignette_ = makeTexture(r_, nullptr, kW, kH, kW);
        if (!vignette_) return;
        SDL_UpdateTexture(vignette_.get(), nullptr, scratch_.data(), kW * 4);
        vignetteBucket_ = bucket;
    }
    use(vignette_.get());
    Rect canvas{-kCanvasWidth / 2, -kCanvasHeight / 2, kCanvasWidth / 2, kCanvasHeight / 2};
    quad(canvasToPixels_, {canvas, 0, 0, 1, 1}, toSdl(fx.vignette.color, 1),
         tilesFor(canvasToPixels_, canvas, vignette_.get()));
}

}  // namespace wyr::sdl
