#pragma once
// Text labels: DejaVu Sans (regular and bold) glyphs rasterised by SDL_ttf into the atlas, and
// per-label layouts (rich text, wrapping, alignment) cached until the string, the style or the
// pixel size changes. Sizes snap to a few pixel steps so a scale tween reuses one layout.
// Internal to platform/sdl.
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/atlas.h"
#include "platform/sdl/rich_text.h"
#include "platform/ui/ui.h"

namespace wyr::sdl {

// One glyph quad of a laid-out label, in the label's local units.
// Colours are resolved when drawn, so a colour tween does not lay the label out again.
struct GlyphQuad {
    enum Paint : uint8_t { Base, Own, Outline };  // label colour, tag colour, outline colour
    Rect rect;
    AtlasRegion region;
    Color color;  // for Own: the tag's colour (its alpha is multiplied by the label's)
    Paint paint = Base;
};

class TextCache {
  public:
    // A glyph at one style (0 regular, 1 bold), pixel size and outline width.
    struct GlyphKey {
        int style, px, outline;
        char32_t cp;
        friend auto operator<=>(const GlyphKey&, const GlyphKey&) = default;
    };
    // A glyph measured and rasterised off the main thread, for adopt(): cropped to its ink.
    struct GlyphRaster {
        GlyphKey key;
        bool missing = false;  // not in the font
        float advance = 0, minX = 0;
        int x0 = 0, y0 = 0, w = 0, h = 0;  // ink box in the rendered glyph; w == 0: none
        std::vector<uint32_t> pixels;      // ARGB8888, w x h
    };
    // Two neighbours of one run (style, pixel size) of a label, kerned as a pair.
    struct PairKey {
        int style, px;
        char32_t a, b;
        friend auto operator<=>(const PairKey&, const PairKey&) = default;
    };
    // What rasterise() makes: glyphs, and the kerning of the pairs (as laid out: a character the
    // font lacks is '?').
    struct Made {
        std::vector<GlyphRaster> glyphs;
        std::vector<std::pair<PairKey, float>> kerning;
    };
    // The glyphs a label drawn at pxPerUnit pixels per local unit lays out, and the pairs it
    // kerns (added to `out` and `pairs`).
    static void glyphsOf(const Text& text, float pxPerUnit, std::vector<GlyphKey>& out,
                         std::vector<PairKey>& pairs);
    // Measures and rasterises glyphs and kerns pairs with fonts of its own, as layout() would;
    // safe on any thread while the game runs (fonts are opened and closed under one lock).
    static Made rasterise(const std::string& fontDir, const std::vector<GlyphKey>& keys,
                          const std::vector<PairKey>& pairs);
    // Takes what was made ahead (glyphs into the atlas); what is already known stays as it is.
    void adopt(const Made& made);
    size_t rendered() const { return rendered_; }  // glyphs rasterised here so far

    TextCache(Atlas& atlas, std::string fontDir);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool usable() const { return fonts_[0] != nullptr; }
    // Glyph quads of a label drawn at pxPerUnit pixels per local unit (outline quads first).
    const std::vector<GlyphQuad>& layout(const Text& text, const GameObject& obj, float pxPerUnit,
                                         uint64_t frame);
    void prune(uint64_t frame);  // forgets layouts of labels not drawn lately
    size_t layoutCount() const { return layouts_.size(); }

  private:
    struct Glyph {
        AtlasRegion region;
        float offX = 0, offY = 0;  // top-left of the quad from (pen x, line top), pixels
        float minX = 0;            // the glyph's left bearing where negative (else 0)
        float advance = 0;
        bool blank = true;  // nothing to draw (space, empty glyph)
        bool rendered = false;
        bool missing = false;  // not in the font
        bool measured = false;
    };
    struct FontMetrics {
        float ascent, descent, lineSkip;
    };
    struct Key {
        std::string text;
        float fontSize, w, h, lineSpacing;
        int px;
        bool bold, wrap, outline;
        TextAlign align;
        TextVAlign valign;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        uint32_t generation = 0;
        uint64_t lastFrame = 0;
        std::vector<GlyphQuad> quads;
    };
    struct Item {
        char32_t cp;
        int style;  // 0 regular, 1 bold
        int px;
        bool ownColor;
        Color color;
        float x = 0, advance = 0;
    };
    struct Line {
        size_t begin, end;
        float width = 0, ascent = 0, descent = 0, skip = 0;
    };

    TTF_Font* font(int style, int px, int outline);
    Glyph& glyph(int style, int px, int outline, char32_t cp, bool needBitmap);
    void place(Glyph& g, int style, int px, int outline, char32_t cp, const uint32_t* ink, int w,
               int h, int pitch, int x0, int y0);
    FontMetrics metrics(int style, int px);
    float kerning(int style, int px, char32_t a, char32_t b);
    void build(Entry& e, const Rect& rect);

    Atlas& atlas_;
    TTF_Font* fonts_[2] = {nullptr, nullptr};
    int fontPx_[2] = {0, 0}, fontOutline_[2] = {0, 0};
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, FontMetrics> metrics_;
    std::unordered_map<uint64_t, float> kerning_;
    std::unordered_map<const Text*, Entry> layouts_;
    RichTagStack tags_;
    std::vector<Item> items_;
    std::vector<Line> lines_;
    std::vector<uint32_t> pixels_;
    size_t rendered_ = 0;
};

// Font pixel sizes used for layout: exact when small, in coarser steps when large.
int snapFontPx(float px);

}  // namespace wyr::sdl
