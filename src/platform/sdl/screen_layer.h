#pragma once
// The full-screen layer under a scene: its background art rasterised at exactly the view's size
// and drawn opaque, one texel a pixel. With a vignette the background and the vignette at one
// intensity step are combined into one raster, so the parts of the screen without anything on
// top are filled once for both; where something is drawn on top, the plain background goes
// under it and the vignette over it, from a raster of the vignette alone at the view's size.
// Internal to platform/sdl (the canvas renderer uses it).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/atlas.h"

namespace wyr::sdl {

class ScreenLayer {
  public:
    // The vignette's darkness, on a small grid the renderer has always used (it stretches).
    static constexpr int kVignetteW = 128, kVignetteH = 256;
    // Darkness of step `bucket` (intensity x 200) on the kVignetteW x kVignetteH grid, as
    // white with alpha.
    static void vignetteTexels(int bucket, std::vector<uint32_t>& out);
    // How fast step `bucket` darkens: its darkness is min(1, |d k|^2) at an offset d from the
    // view's centre, measured in halves of the view.
    static float reach(int bucket) { return static_cast<float>(bucket) / 200.f * 1.1f; }
    // The step an intensity (0 to 1) is drawn at.
    static int bucket(float intensity) {
        return static_cast<int>(std::lround(std::clamp(intensity, 0.f, 1.f) * 200));
    }

    explicit ScreenLayer(SDL_Renderer* renderer) : r_(renderer) {}
    ~ScreenLayer();
    ScreenLayer(const ScreenLayer&) = delete;
    ScreenLayer& operator=(const ScreenLayer&) = delete;

    // The art at exactly w x h pixels (RGBA32); null when it cannot be read or is of another
    // shape (a stretched background is the general image path's). Safe on any thread.
    static SDL_Surface* rasterise(const std::string& svg, int w, int h);
    struct Pixels {
        std::vector<uint32_t> combined, vignette;
    };
    // A background made ahead for a scene to come: its pixels as the layer draws them (opaque
    // when only its last row and column are part-covered) and its held vignette steps.
    struct Made {
        std::string name;  // empty when the art could not be rasterised
        int w = 0, h = 0;
        bool opaque = false;
        std::vector<uint32_t> pixels;
        struct Step {
            int bucket;
            SDL_Color colour;
            Pixels px;
        };
        std::vector<Step> steps;
    };
    // Safe on any thread.
    static Made make(const std::string& name, const std::string& svg, int w, int h,
                     const std::vector<int>& held, SDL_Color colour);
    void offer(Made made);
    // Once a frame: a band of what was offered goes into its textures, so that taking it up
    // in a scene's first frame uploads nothing.
    void advance();
    // Whether the background `name` at w x h is at hand: current, kept or offered.
    bool has(const std::string& name, int w, int h) const;
    // The same, and then whether it is drawn opaque.
    bool opaqueAtHand(const std::string& name, int w, int h, bool& opaque) const;

    // The background `name` (svg source given) at exactly w x h pixels, drawn opaque (or, not
    // `opaque`, blended with its own alpha); null when it cannot be rasterised.
    SDL_Texture* plain(const std::string& name, const std::string& svg, int w, int h,
                       bool opaque = true);
    struct Vignetted {
        SDL_Texture* combined = nullptr;  // background with the vignette in, opaque
        SDL_Texture* vignette = nullptr;  // the vignette alone, to blend over what is on top
    };
    // Both rasters for one step of a vignette of colour c (its alpha the vignette's strength),
    // for the background last given to plain(). Two steps met on the way are kept, and the
    // held ones for as long as the background stays.
    Vignetted vignetted(int bucket, SDL_Color c);
    // Steps to keep ready for the background last given to plain(): composed on a worker and
    // taken in (one a call) as they are done, so the flicker at an answer composes nothing.
    void hold(const std::vector<int>& buckets, SDL_Color c);
    // Steps composed so far (for the benchmark), and textures of the view's size made.
    uint64_t composed() const { return composed_; }
    uint64_t texturesMade() const { return texturesMade_; }

  private:
    struct Step {
        int bucket = -1;
        uint32_t colour = 0;
        TexturePtr combined, vignette;
        uint64_t used = 0;
    };
    struct Held {
        Step step;                      // its bucket and colour from the start, textures once in
        std::future<Pixels> composing;  // valid until taken in
    };
    static void compose(const std::vector<uint32_t>& base, int w, int h, int bucket, SDL_Color c,
                        Pixels& out);
    void takeIn(Held& h);
    void dropHeld();
    SDL_Renderer* r_;
    std::string name_;
    int w_ = 0, h_ = 0;
    bool opaque_ = true;
    std::shared_ptr<const std::vector<uint32_t>> base_;  // RGBA32 background, w_ x h_
    TexturePtr plain_;
    std::vector<Step> steps_;
    uint64_t clock_ = 0, composed_ = 0, texturesMade_ = 0;
    Pixels scratch_;
    std::vector<Held> held_;
    struct Ahead {
        Made made;
        std::vector<TexturePtr> textures;  // the background, then each step's two
        int rows = 0;                      // uploaded, over all of them in turn
    };
    std::vector<Ahead> ahead_;
    bool uploadBand(Ahead& a);  // false once all is up
    static void copyRows(SDL_Surface* surf, int w, int h, uint32_t fill,
                         std::vector<uint32_t>& out);
    struct Recent {
        std::string name;
        int w, h;
        bool opaque;
        std::shared_ptr<const std::vector<uint32_t>> base;
        TexturePtr plain;
    };
    static constexpr size_t kRecent = 2;  // besides the current one
    std::vector<Recent> recent_;
    // Textures at the view's size are made once and passed on: software GL clears a texture it
    // makes and unmaps one it frees, about a millisecond each at 1125 x 2436, and a scene change
    // let go of half a dozen in its first frame. Spare ones past a few go one a frame.
    static constexpr size_t kSpare = 4;
    std::vector<TexturePtr> spare_, surplus_;
    TexturePtr texture(const uint32_t* pixels, int w, int h, bool opaque);
    void retire(TexturePtr t);
    void retire(Step& s);
    void retire(Ahead& a);
    // Big pixel buffers let go of are freed on a worker (for the same unmapping), and steps
    // still being composed are left to finish there.
    std::vector<std::future<void>> freeing_;
    template <class T>
    void freeLater(T&& what);
};

}  // namespace wyr::sdl
