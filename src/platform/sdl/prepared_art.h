#pragma once
// Sprite rasters and label glyphs (with their kerning) made ahead, on a few threads and without a
// renderer: for the first frame of the app (rasterised while the window and its GL context are
// made) and for the scenes a player can reach next (rasterised while the current one shows). The
// window adopts them.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"

namespace wyr {

class PreparedArt {
  public:
    PreparedArt();
    ~PreparedArt();
    PreparedArt(PreparedArt&&) noexcept;
    PreparedArt& operator=(PreparedArt&&) noexcept;

    // What a world's canvases draw on a width x height target: looked up on the world's thread,
    // without reading or rasterising anything.
    struct Wanted {
        struct Sprite {
            std::string name;
            float pxW, pxH;  // the rect drawn, in pixels
            bool preserveAspect;
        };
        std::vector<Sprite> sprites;
        // Glyphs the labels lay out: style (0 regular, 1 bold), pixel size, outline width.
        struct Glyph {
            int style, px, outline;
            char32_t cp;
        };
        std::vector<Glyph> glyphs;
        // Neighbouring characters of one run, kerned as a pair.
        struct Pair {
            int style, px;
            char32_t a, b;
        };
        std::vector<Pair> pairs;
        std::string
            layer;  // art that would be the full-screen layer, rasterised at the view's size
        int viewW = 0, viewH = 0;
        // The vignette intensities the scene holds, and its colour: composed with the layer.
        std::vector<float> layerHeld;
        Color layerHeldColour{0, 0, 0, 0};
    };
    // `hidden`: also what is switched off now (a scene built ahead shows it later).
    static Wanted collect(World& world, int width, int height, bool hidden = false);
    // Reads and rasterises what is wanted; safe on any thread (glyphs once the font library is
    // open: GameWindow::findDisplay).
    static PreparedArt rasterise(const Wanted& wanted);
    // Both, for a world about to be shown.
    static PreparedArt prepare(World& world, int width, int height);
    size_t count() const;

  private:
    friend class GameWindow;
    friend class OffscreenRenderer;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wyr
