#pragma once
// What the renderer did in its last frame: submissions, pixels filled, and what it left out.
namespace wyr {

struct DrawStats {
    int batches = 0;  // geometry submissions in the last frame
    int quads = 0;
    int textures = 0;          // atlas pages
    double pixels = 0;         // pixels filled by every draw together
    double screens = 0;        // the same in screens of the view: 1 is every pixel once
    int drawn = 0;             // objects drawn
    int culled = 0;            // objects with something to draw, left out: wholly outside the view
    int covered = 0;           // objects left out: wholly under opaque ones drawn later
    bool screenLayer = false;  // the background went out as the one full-screen layer
    int glyphsMade = 0;        // glyphs rasterised in the frame (not made ahead)
    int spritesMade = 0;       // sprite rasters made in the frame (not made ahead)
};

}  // namespace wyr
