#pragma once
// Draws on SDL's own desktop-GL context with a shader of ours, sampling SDL's textures: the
// vignette goes onto every fragment as it is written, so a scene under a vignette fills its
// screen once instead of again for the vignette. SDL's renderer keeps making, filling and
// presenting the textures; what this changes of SDL's GL state between begin() and end() it
// gives back at end(). Internal to platform/sdl (the canvas renderer uses it).
#include <SDL.h>

#include <memory>

namespace wyr::sdl {

class GlDraw {
  public:
    // Null unless `r` is SDL's "opengl" renderer, its context current, the shader built and
    // SDL's textures plain 2D ones this shader can sample.
    static std::unique_ptr<GlDraw> open(SDL_Renderer* r);
    ~GlDraw();
    GlDraw(const GlDraw&) = delete;
    GlDraw& operator=(const GlDraw&) = delete;

    // Darkening toward `colour` (its alpha the strength) growing with the squared distance from
    // the centre of `view` (pixels, y down), as ScreenLayer::vignetteTexels draws step `bucket`;
    // bucket 0 is none.
    struct Vignette {
        int bucket = 0;
        SDL_Color colour{0, 0, 0, 0};
        SDL_Rect view{0, 0, 0, 0};
    };
    // Around one frame's draws; nothing of SDL's renderer may draw in between.
    void begin(int outW, int outH, const Vignette& v);
    void end();

    void clip(const SDL_Rect* r);  // pixels, y down; null for none
    // Plain colour, no vignette: the whole target (clear) or one rect of it (fill).
    void clear(SDL_Color c);
    void fill(const SDL_Rect& r, SDL_Color c);
    // Triangles as SDL_RenderGeometry draws them, blended as the texture's blend mode says (the
    // renderer's draw blend mode without one).
    void draw(SDL_Texture* t, const SDL_Vertex* v, int count, const int* indices, int indexCount);

    struct Impl;

  private:
    explicit GlDraw(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace wyr::sdl
