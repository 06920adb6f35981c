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
#include <string>
#include <vector>

#include "platform/sdl/atlas.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_cache.h"
#include "platform/ui/ui.h"

namespace wyr::sdl {

struct DrawStats {
    int batches = 0;  // geometry submissions in the last frame
    int quads = 0;
    int textures = 0;  // atlas pages
};

class CanvasRenderer {
  public:
    CanvasRenderer(SDL_Renderer* renderer, const std::string& assetDir, const std::string& fontDir);

    // Clears the whole target and draws every active canvas of the world in drawing order.
    void draw(World& world, int width, int height);
    const DrawStats& stats() const { return stats_; }
    const Letterbox& letterbox() const { return lb_; }
    SpriteCache& sprites() { return sprites_; }

  private:
    struct Piece {
        Rect r;
        float u0, v0, u1, v1;
    };
    void drawObject(GameObject& o, float alpha);
    void drawImage(GameObject& o, const Image& img, const Affine2& m, float alpha);
    void drawText(GameObject& o, const Text& t, const Affine2& m, float alpha);
    void drawLine(const Line& line, const Affine2& m, float alpha);
    void drawPlaceholder(const Rect& r, const Affine2& m, float alpha);
    void drawVignette(World& world);
    void radial(const Piece& p, const Affine2& m, const Image& img, SDL_Color c, int tiles);

    void use(SDL_Texture* t);
    // `tiles` per side (software renderer only; see tilesFor): pieces of one image share it, so
    // their common edges are cut at the same points.
    void quad(const Affine2& m, const Piece& p, SDL_Color c, int tiles = 1);
    void triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int tiles);
    bool copy(const Affine2& m, const Piece& p, SDL_Color c);
    int tilesFor(const Affine2& m, const Rect& r, SDL_Texture* t) const;
    void flush();
    AtlasRegion cornerMask(int radiusPx);

    SDL_Renderer* r_;
    bool software_ = false;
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
    TexturePtr vignette_;
    int vignetteBucket_ = -1;
    uint64_t frame_ = 0;
    uint64_t warmedLoads_ = ~0ull;
    void warmHiddenSprites(World& world);
    DrawStats stats_, counting_;
};

}  // namespace wyr::sdl
