#pragma once
// Draws a world's canvases into an SDL renderer: images (sprites, tints, fills, rotation,
// rounded plain rectangles), text labels, lines, fade-group alpha and the vignette, letterboxed
// from the 1125 x 2436 reference canvas. Consecutive draws that sample the same texture go out
// as one geometry batch. Internal to platform/sdl (the window and the offscreen target use it).
//
// SDL 2.26's software rasteriser multiplies a vertex's texel coordinate by the triangle's area
// (in half-pixel fixed point, 4 x the pixel area of the quad) in 32 bits; past 2^31 the texture
// coordinates wrap and the triangle samples memory outside its texture: noise over the screen,
// or a crash. On that renderer, upright quads go out as copies and every other quad (turned,
// mirrored) in tiles small enough to stay in range, as triangles that share no vertices (SDL
// would take two that do for an upright copy and lose a turned or mirrored mapping).
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/sdl/atlas.h"
#include "platform/sdl/draw_stats.h"
#include "platform/sdl/gl_draw.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/screen_layer.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_cache.h"
#include "platform/ui/ui.h"

namespace wyr::sdl {

class CanvasRenderer {
  public:
    // `ownShader`: on SDL's GL renderer, draw through GlDraw (the vignette in the same fill).
    CanvasRenderer(SDL_Renderer* renderer, const std::string& assetDir, const std::string& fontDir,
                   bool ownShader = true);

    // Clears the whole target and draws every active canvas of the world in drawing order.
    void draw(World& world, int width, int height);
    const DrawStats& stats() const { return stats_; }
    // Whether the vignette goes on in the shader (GL): its steps need no rasters made ahead.
    bool vignetteInShader() const { return !software_ && ownShader_; }
    const Letterbox& letterbox() const { return lb_; }
    ScreenLayer& layer() { return layer_; }
    SpriteCache& sprites() { return sprites_; }
    const SpriteCache& sprites() const { return sprites_; }
    TextCache& text() { return text_; }

  private:
    struct Piece {
        Rect r;
        float u0, v0, u1, v1;
    };
    // What one object draws this frame, found before anything is drawn so that objects outside
    // the view or under opaque ones can be left out.
    struct Item {
        GameObject* o;
        const Image* img;
        const Text* text;
        const Line* line;
        Affine2 m;  // local units to pixels
        float alpha;
        Rect px;                 // bounds in pixels, y down (x0 < x1, y0 < y1)
        Rect solid{0, 0, 0, 0};  // pixels it fills with opaque colour (empty when none)
        // Whole pixels it surely hides: solid, or the two rects of an opaque core (empty ones).
        Rect cover[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
        // Drawn only inside these clips_ when opaque draws later hide the rest of it.
        int clipFrom = 0, clipCount = 0;
        bool skip = false;
        // Art over the whole view whose screen layer is at hand: its own raster is not needed.
        bool layerArt = false;
    };
    enum class Kind : uint8_t { Other, Canvas, Fade, Image, Text, Line };
    Kind kindOf(Component& c);
    std::unordered_map<const std::type_info*, Kind> kinds_;
    void collect(GameObject& o, const Affine2& parent, float alpha, bool root);
    bool opaqueImage(const Item& it, Rect& solid);
    bool solidRect(const Item& it, float inset, Rect& solid) const;
    bool layerArtAtHand(const Item& it, bool& opaque) const;
    void coverOf(Item& it);
    void skipCovered();
    void uploadAhead();
    bool flatBackdrop(const Item& base, SDL_Color& colour) const;
    bool untintedOverView(const Item& it) const;
    bool drawScreenLayer(const Item& base, ScreenEffects* fx, bool overFlat);
    void markCells(const Rect& px);
    void hideCells(const Rect& cover);
    void cellEdges();
    std::vector<int> edgesX_, edgesY_;  // kCellsX + 1 and kCellsY + 1 pixel edges
    Rect drawnBounds(const Item& it);
    Rect imageBounds(const Item& it);
    void drawObject(const Item& it);
    void drawImage(GameObject& o, const Image& img, const Affine2& m, float alpha);
    void drawOutline(GameObject& o, const SpriteRenderer& sprite, const Affine2& m, float alpha);
    void drawText(GameObject& o, const Text& t, const Affine2& m, float alpha);
    void drawLine(const Line& line, const Affine2& m, float alpha);
    void drawPlaceholder(const Rect& r, const Affine2& m, float alpha);
    void drawVignette(ScreenEffects& fx);
    // Cell states, as bits of drawCells' `states`.
    static constexpr uint8_t kBare = 1, kUnder = 2, kHidden = 4;
    void drawCells(SDL_Texture* t, uint8_t states);
    void radial(const Piece& p, const Affine2& m, const Image& img, SDL_Color c, int tiles);

    void use(SDL_Texture* t);
    // `tiles` per side (software renderer only; see tilesFor): pieces of one image share it, so
    // their common edges are cut at the same points.
    void quad(const Affine2& m, const Piece& p, SDL_Color c, int tiles = 1);
    void triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int tiles);
    bool copy(const Affine2& m, const Piece& p, SDL_Color c);
    int tilesFor(const Affine2& m, const Rect& r, SDL_Texture* t) const;
    void flush();
    void setClip(const SDL_Rect* r);
    AtlasRegion raster(std::string_view name, float pxW, float pxH);
    AtlasRegion cornerMask(int radiusPx);

    SDL_Renderer* r_;
    bool software_ = false;
    bool ownShader_ = true;
    std::unique_ptr<GlDraw> gl_;
    bool glFrame_ = false;  // this frame goes through gl_
    Atlas atlas_;
    SpriteCache sprites_;
    TextCache text_;
    Letterbox lb_;
    Affine2 canvasToPixels_;
    SDL_Texture* current_ = nullptr;
    std::vector<SDL_Vertex> verts_, unshared_;
    std::vector<int> indices_;
    std::vector<Piece> pieces_;
    std::map<int, AtlasRegion> corners_;
    std::vector<uint32_t> scratch_;
    std::vector<Item> items_;
    Rect view_{0, 0, 0, 0};
    Rect clip_{0, 0, 0, 0};  // what draws are clipped to: the view, or a piece of an item
    std::vector<SDL_Rect> clips_;
    ScreenLayer layer_;
    // Cells of the view (kCellsX x kCellsY): bare screen layer (kBare), something drawn over
    // it (kUnder), or wholly under an opaque draw (kHidden: no layer needed there).
    static constexpr int kCellsX = 64, kCellsY = 128;
    std::vector<uint8_t> cells_;
    std::vector<int> heldBuckets_;
    bool vignetteCells_ = false;
    SDL_Texture* layerVignette_ = nullptr;
    TexturePtr vignette_;
    int vignetteBucket_ = -1;
    uint64_t frame_ = 0;
    uint64_t warmedLoads_ = ~0ull;
    uint64_t warmAt_ = 0;  // the frame that rasterises what the scene shows later
    void warmHiddenSprites(World& world);
    DrawStats stats_, counting_;
};

}  // namespace wyr::sdl
