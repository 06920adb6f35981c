#pragma once
// SVG sprites from assets/art, rasterised at the size they are drawn (in steps of 2^(1/4), so a
// scale tween re-rasterises a handful of times, not every frame) and kept until the atlas starts
// over. A sprite that cannot be read is one error line and then a placeholder. Internal.
#include <future>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl/atlas.h"

namespace wyr::sdl {

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class SpriteCache {
  public:
    SpriteCache(SDL_Renderer* renderer, Atlas& atlas, std::string artDir);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The raster for drawing `name` over pxW x pxH pixels; empty when the sprite is unusable.
    AtlasRegion get(std::string_view name, float pxW, float pxH);
    // The same, but when that size is not made yet and another size of the sprite is, that one
    // (the closest), while the wanted one is made on workers (later()): a scale tween does not
    // rasterise in its frames. A sprite not made at any size is made on the spot, as get().
    AtlasRegion nearest(std::string_view name, float pxW, float pxH);
    // The sprite's outline as one raster: its shape in white, grown by an outline `fx` of its
    // width across and `fy` of its height up and down, with the alpha eight copies of the shape
    // shifted that far around it would leave together (tinted and drawn once under the sprite).
    // Made at first use per raster step and width (one within a tenth serves) and kept;
    // `padX`, `padY` get the margin it adds on each side, in the same fractions of the sprite.
    AtlasRegion outline(std::string_view name, float pxW, float pxH, float fx, float fy,
                        float& padX, float& padY);
    size_t outlineCount() const;  // outline rasters made so far
    // Natural size from the file (0 x 0 when unusable).
    bool naturalSize(std::string_view name, float& w, float& h);
    size_t rasterCount() const;
    size_t made() const { return made_; }  // rasters made on the spot (not adopted) so far
    // The SVG text and natural size of `name`; null when it is unusable.
    const std::string* source(std::string_view name, float& w, float& h);

    // The raster step (size bucket) for drawing a w x h sprite over pxW x pxH pixels.
    static int stepFor(float w, float h, float pxW, float pxH);
    // Rasterises an SVG at a step, in RGBA32; safe on any thread. Null on failure.
    static SDL_Surface* rasterSurface(const std::string& svg, float w, int step);
    // What drawing needs to know of a raster of a w x h sprite besides its texels: the size it
    // is cropped to, whether it is wholly opaque, its opaque cores and its ink (AtlasRegion).
    // Found in one pass over the texels; safe on any thread, so a raster made ahead comes with
    // it and the thread that takes the raster up only places and uploads it.
    struct Shape {
        int w = 0, h = 0;
        bool opaque = false;
        AtlasRegion::Core core[2];
        AtlasRegion::Core ink{0, 0, 1, 1};
    };
    static Shape shapeOf(SDL_Surface* surf, float w, float h);
    // Takes a raster made ahead (on another thread) for a sprite, with its shape; frees the
    // surface.
    void adopt(const std::string& name, const std::string& svg, float w, float h, int step,
               SDL_Surface* surface, const Shape& shape);
    // The raster for drawing `name` over pxW x pxH pixels some frames from now (what a scene
    // shows later): made on worker threads, not in this frame, unless get() wants it first.
    void later(std::string_view name, float pxW, float pxH);
    // Once a frame: takes in the rasters made since and starts those asked for since.
    void takeLater();
    bool makingLater() const;  // asked for and not yet taken in

  private:
    struct Raster {
        int step = 0;
        AtlasRegion region;
        TexturePtr own;  // big rasters do not go into the atlas
    };
    struct Outline {
        int step = 0, qx = 0, qy = 0;  // raster step; width in quarter raster pixels
        int pad = 0;                   // raster pixels added on each side
        int rw = 0, rh = 0;            // the sprite's raster size, without the pad
        Raster raster;
    };
    struct Sprite {
        bool failed = false;
        std::string svg;
        float w = 0, h = 0;
        std::vector<Raster> rasters;
        std::vector<Outline> outlines;  // the most recent few
    };
    Sprite& load(std::string_view name);
    // The sprite's raster at `step`; null (the sprite marked failed, one error line) when
    // unreadable.
    SDL_Surface* rasterOf(std::string_view name, Sprite& s, int step);
    static void cropped(const SDL_Surface* surf, float w, float h, int& rw, int& rh);
    bool rasterise(std::string_view name, Sprite& s, Raster& r);
    bool upload(Raster& r, SDL_Surface* surf, const Shape& shape);
    bool makeOutline(std::string_view name, Sprite& s, Outline& o);

    struct Later {
        std::string name, svg;
        float w = 0, h = 0;
        int step = 0;
        SDL_Surface* surface = nullptr;
        Shape shape;
    };
    std::vector<Later> later_;  // asked for, not started
    std::future<std::vector<Later>> laterJob_;

    SDL_Renderer* renderer_;
    Atlas& atlas_;
    std::string artDir_;
    std::unordered_map<std::string, Sprite, StringHash, std::equal_to<>> sprites_;
    size_t outlinesMade_ = 0;
    size_t made_ = 0;
};

// The width and height attributes (or the viewBox) of an SVG's root element.
bool svgNaturalSize(std::string_view svg, float& w, float& h);

}  // namespace wyr::sdl
