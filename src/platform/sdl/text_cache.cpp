/*
 * Turns label text into textured quads: code points are measured with SDL_ttf, broken into lines
 * and positioned, with glyph ink kept in an atlas. layout() returns cached quads unless an input
 * or the atlas generation changed; otherwise it runs build(), which takes glyphs, kerning and
 * metrics from caches filled on demand. The same work can be done ahead: glyphsOf() lists what a
 * label needs, rasterise() makes it with fonts of its own, and adopt() puts it in the caches
 * build() reads. Both paths must derive sizes and substitutes alike, or their keys would not meet.
 */
#include "platform/sdl/text_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "platform/engine/log.h"

namespace wyr::sdl {

// Steps of 1 px up to 28, 2 px up to 64, then 4 px, so nearby sizes share glyphs: 45 gives 46 and
// 70 gives 72. The negated test also sends NaN to 1. The cap of 4000 fits the 13 bits pairKey()
// has for a size.
int snapFontPx(float px) {
    if (!(px > 1)) return 1;
    if (px <= 28) return static_cast<int>(std::lround(px));
    if (px <= 64) return 2 * static_cast<int>(std::lround(px / 2));
    return std::min(4000, 4 * static_cast<int>(std::lround(px / 4)));
}

namespace {

const char* kFontFiles[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

// Style takes the top bit, so it must be 0 or 1; size starts at bit 42, and each code point gets
// 21 bits, enough for U+10FFFF.
uint64_t pairKey(int style, int px, char32_t a, char32_t b) {
    return (static_cast<uint64_t>(style) << 63) | (static_cast<uint64_t>(px & 0x1FFF) << 42) |
           (static_cast<uint64_t>(a & 0x1FFFFF) << 21) | (b & 0x1FFFFF);
}

// From the top: style, 8 bits of outline, 20 bits of size, 32 bits of code point. metrics() uses
// the same layout with outline and code point 0.
uint64_t glyphKey(int style, int px, int outline, char32_t cp) {
    return (static_cast<uint64_t>(style) << 60) | (static_cast<uint64_t>(outline & 0xFF) << 52) |
           (static_cast<uint64_t>(px & 0xFFFFF) << 32) | cp;
}

// Eight percent of the font size, at least one pixel: 32 px gives 3, 10 px gives 1.
int outlinePx(int px) {
    return std::max(1, static_cast<int>(std::lround(px * 0.08f)));
}

// FreeType's faces of one library may be used on several threads, but opened and closed on one
// at a time.
std::mutex& faceLock() {
    static std::mutex m;
    return m;
}

// A font from its file mapped into memory, under faceLock. Opened by path, SDL_ttf reads the file
// through stdio, a seek and a read for every glyph it loads (about 2 ms of system calls in the
// app's first frame); mapped, nothing is read up front and the pages FreeType touches come from
// the page cache. A file is mapped once and stays mapped (its faces may be open on any thread).
TTF_Font* openFontFile(const std::string& path) {
    // Shared by all callers, and guarded only by the faceLock() they must already hold. A failed
    // file is not entered, so a later call tries it again.
    static std::map<std::string, std::pair<const void*, size_t>> mapped;
    auto it = mapped.find(path);
    if (it == mapped.end()) {
        std::pair<const void*, size_t> m{nullptr, 0};
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // The size is passed to SDL as an int below, hence the upper bound; mmap refuses a length
        // of zero.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT32_MAX) {
            void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) m = {p, static_cast<size_t>(st.st_size)};
        }
        // A mapping outlives its descriptor, so the file can be closed at once.
        if (fd >= 0) ::close(fd);
        if (!m.first) {
            SDL_SetError("cannot read %s", path.c_str());
            return nullptr;
        }
        it = mapped.emplace(path, m).first;
    }
    // The 1 makes SDL_ttf close the stream with the font; the mapped bytes stay. The opening size
    // of 32 is repeated in the constructor and in rasterise(), which track the current size from
    // it, so change all three together.
    SDL_RWops* rw = SDL_RWFromConstMem(it->second.first, static_cast<int>(it->second.second));
    return rw ? TTF_OpenFontRW(rw, 1, 32) : nullptr;
}

// Opens the regular and bold faces (bold falls back to regular); false when neither opens.
bool openFonts(const std::string& fontDir, TTF_Font* (&fonts)[2]) {
    std::lock_guard lock(faceLock());
    for (int s = 0; s < 2; ++s) fonts[s] = openFontFile(fontDir + "/" + kFontFiles[s]);
    // Opened a second time rather than sharing the pointer: closeFonts() closes both slots, and
    // each slot has its own current size and outline.
    if (!fonts[1] && fonts[0]) fonts[1] = openFontFile(fontDir + "/" + kFontFiles[0]);
    for (TTF_Font* f : fonts)
        if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // Only the regular face decides the result; a bold one may be open even on false, so
    // rasterise() closes both in either case.
    return fonts[0] != nullptr;
}

void closeFonts(TTF_Font* (&fonts)[2]) {
    std::lock_guard lock(faceLock());
    for (TTF_Font*& f : fonts) {
        if (f) TTF_CloseFont(f);
        f = nullptr;
    }
}

// A rendered glyph in ARGB8888 (null when there is nothing to render).
SDL_Surface* renderGlyph(TTF_Font* f, char32_t cp) {
    // White, so that the colour can be applied when the quad is drawn. The caller frees the
    // surface returned.
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (!raw) return nullptr;
    SDL_Surface* s = raw->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? raw
                         : SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    // Also reached with s null after a failed conversion, so raw is not leaked then.
    if (s != raw) SDL_FreeSurface(raw);
    return s;
}

// The box of pixels with any alpha; false when there are none.
bool inkBox(const uint32_t* px, int w, int h, int pitch, int& x0, int& y0, int& x1, int& y1) {
    // The box starts inside out, so with no ink x1 stays below x0 and the result is false. The
    // bounds found are inclusive: a width is x1 - x0 + 1. pitch counts pixels, not bytes.
    x0 = w;
    y0 = h;
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[y * pitch + x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return x1 >= x0;
}

}  // namespace

TextCache::TextCache(Atlas& atlas, std::string fontDir) : atlas_(atlas) {
    std::string paths[2];
    {
        std::lock_guard lock(faceLock());
        for (int s = 0; s < 2; ++s) {
            paths[s] = fontDir + "/" + kFontFiles[s];
            fonts_[s] = openFontFile(paths[s]);
            if (!fonts_[s]) log::error("Missing font " + paths[s] + ": " + TTF_GetError());
        }
        if (!fonts_[1] && fonts_[0])
            fonts_[1] = openFontFile(paths[0]);  // bold falls back
    }
    for (int s = 0; s < 2; ++s)
        if (fonts_[s]) {
            // Must match the size the file was opened at, since font() skips setting a size it
            // believes is current.
            fontPx_[s] = 32;
            TTF_SetFontHinting(fonts_[s], TTF_HINTING_LIGHT);
        }
}

TextCache::~TextCache() {
    closeFonts(fonts_);
}

// The font returned keeps this size and outline only until the next call for the same style, so
// use it before asking for another. Size and outline are set only when they differ, which spares
// SDL_ttf from dropping its own glyph cache.
TTF_Font* TextCache::font(int style, int px, int outline) {
    TTF_Font* f = fonts_[style];
    if (!f) return nullptr;
    if (fontPx_[style] != px) {
        TTF_SetFontSize(f, px);
        fontPx_[style] = px;
    }
    if (fontOutline_[style] != outline) {
        TTF_SetFontOutline(f, outline);
        fontOutline_[style] = outline;
    }
    return f;
}

TextCache::FontMetrics TextCache::metrics(int style, int px) {
    uint64_t key = glyphKey(style, px, 0, 0);
    auto it = metrics_.find(key);
    if (it != metrics_.end()) return it->second;
    FontMetrics m{0, 0, 0};
    // SDL_ttf gives the descent as a negative number; it is stored positive so that ascent plus
    // descent is a height. Without a font the zeros are cached.
    if (TTF_Font* f = font(style, px, 0))
        m = {static_cast<float>(TTF_FontAscent(f)), static_cast<float>(-TTF_FontDescent(f)),
             static_cast<float>(TTF_FontLineSkip(f))};
    metrics_.emplace(key, m);
    return m;
}

float TextCache::kerning(int style, int px, char32_t a, char32_t b) {
    uint64_t key = pairKey(style, px, a, b);
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    float k = 0;
    if (TTF_Font* f = font(style, px, 0))
        k = static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f, a, b));
    kerning_.emplace(key, k);
    return k;
}

// Works in two stages: the measurements are taken once, always from the plain font, and the bitmap
// is made only when asked for and again when its atlas region is no longer valid. place() can call
// back in and insert into glyphs_ while g is held, so that container must keep references valid on
// insertion.
TextCache::Glyph& TextCache::glyph(int style, int px, int outline, char32_t cp, bool needBitmap) {
    Glyph& g = glyphs_[glyphKey(style, px, outline, cp)];
    if (!g.measured) {
        g.measured = true;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        TTF_Font* f = font(style, px, 0);
        if (!f || !TTF_GlyphIsProvided32(f, cp) ||
            TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0)
            g.missing = true;
        g.advance = static_cast<float>(adv);
        // Only an overhang to the left counts: a minx of -2 is kept, 3 becomes 0. place() adds the
        // column where the ink starts.
        g.minX = g.offX = static_cast<float>(std::min(0, minx));
    }
    if (!needBitmap || g.missing || cp == ' ') return g;
    if (g.rendered && (g.blank || atlas_.valid(g.region))) return g;
    g.rendered = true;
    // Set before rendering, so a glyph that fails or has no ink stays blank and is not tried
    // again; place() clears it once the atlas has taken the ink.
    g.blank = true;
    ++rendered_;
    TTF_Font* f = font(style, px, outline);
    SDL_Surface* s = f ? renderGlyph(f, cp) : nullptr;
    if (!s) return g;
    SDL_LockSurface(s);
    auto* px32 = static_cast<const uint32_t*>(s->pixels);
    int pitch = s->pitch / 4;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (inkBox(px32, s->w, s->h, pitch, x0, y0, x1, y1))
        place(g, style, px, outline, cp, px32 + y0 * pitch + x0, x1 - x0 + 1, y1 - y0 + 1, pitch,
              x0, y0);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return g;
}

// Puts a measured glyph's ink (w x h from `ink`, at x0, y0 of the rendered glyph) in the atlas.
void TextCache::place(Glyph& g, int style, int px, int outline, char32_t cp, const uint32_t* ink,
                      int w, int h, int pitch, int x0, int y0) {
    g.region = atlas_.add(ink, w, h, pitch);
    g.blank = !g.region;
    if (outline == 0) {
        g.offX = g.minX + static_cast<float>(x0);
        g.offY = static_cast<float>(y0);
    } else {
        // An outlined glyph is the plain one grown by the outline on every side.
        Glyph& plain = glyph(style, px, 0, cp, true);
        float pw = plain.blank ? 0 : static_cast<float>(plain.region.w);
        float ph = plain.blank ? 0 : static_cast<float>(plain.region.h);
        // Centres the outlined ink on the plain ink: with 16 px over 10 px and a plain offset of
        // 1, the outline starts at 1 - 3 = -2. The nested glyph() call has outline 0, so it goes
        // no deeper than one level.
        g.offX = plain.offX - (static_cast<float>(w) - pw) / 2;
        g.offY = plain.offY - (static_cast<float>(h) - ph) / 2;
    }
}

void TextCache::glyphsOf(const Text& text, float pxPerUnit, std::vector<GlyphKey>& out,
                         std::vector<PairKey>& pairs) {
    // Written as a negation so that a NaN size is skipped too.
    if (text.text.empty() || !(text.fontSize * pxPerUnit >= 1)) return;
    const int px = snapFontPx(text.fontSize * pxPerUnit);
    // Pixels per unit after snapping, as in build(): font size 20 at 1.5 gives 30 px, and a run
    // tagged size 30 becomes 45, snapped to 46.
    const float kLayout = static_cast<float>(px) / std::max(text.fontSize, 1e-3f);
    const bool outlined = text.outlineColor.a > 0;
    RichTagStack tags;
    // As build() walks it: neighbours of one run are kerned, a line break ends a run.
    PairKey last{-1, 0, 0, 0};
    forEachRichChar(text.text, RichStyle{text.bold, text.fontSize, Color{}}, tags,
                    [&](char32_t cp, const RichStyle& st) {
                        if (cp == '\t') cp = ' ';
                        const int style = st.bold ? 1 : 0, p = snapFontPx(st.size * kLayout);
                        if (cp == '\n') {
                            last.style = -1;
                            return;
                        }
                        if (last.style == style && last.px == p)
                            pairs.push_back({style, p, last.a, cp});
                        last = {style, p, cp, 0};
                        if (cp == ' ') return;
                        out.push_back({style, p, 0, cp});
                        if (outlined) out.push_back({style, p, outlinePx(p), cp});
                    });
}

// Uses local fonts and touches none of the cache's members. The result is plain data, which
// adopt() later moves into the cache.
TextCache::Made TextCache::rasterise(const std::string& fontDir,
                                     const std::vector<GlyphKey>& keys,
                                     const std::vector<PairKey>& pairs) {
    Made made;
    std::vector<GlyphRaster>& out = made.glyphs;
    TTF_Font* fonts[2] = {nullptr, nullptr};
    if ((keys.empty() && pairs.empty()) || !openFonts(fontDir, fonts)) {
        closeFonts(fonts);
        return made;
    }
    // Plain glyphs before outlined ones (adopt places an outline from its plain glyph); a
    // glyph the font lacks is laid out as '?'.
    std::set<GlyphKey> wanted;
    // The set drops duplicates. An outlined 'A' asks for four rasters: itself, plain 'A', and '?'
    // both plain and outlined, because whether the font has the glyph is not known yet.
    for (const GlyphKey& k : keys) {
        wanted.insert(k);
        wanted.insert({k.style, k.px, 0, k.cp});
        wanted.insert({k.style, k.px, 0, '?'});
        if (k.outline) wanted.insert({k.style, k.px, k.outline, '?'});
    }
    std::vector<GlyphKey> order(wanted.begin(), wanted.end());
    // Keys alone would not order it so; with plain glyphs first, place() finds them already
    // adopted and need not render them.
    std::stable_partition(order.begin(), order.end(), [](const GlyphKey& k) { return !k.outline; });
    int size[2] = {32, 32}, outline[2] = {0, 0};
    auto use = [&](int style, int px, int o) {
        TTF_Font* f = fonts[style];
        if (size[style] != px) TTF_SetFontSize(f, size[style] = px);
        if (outline[style] != o) TTF_SetFontOutline(f, outline[style] = o);
        return f;
    };
    for (const GlyphKey& k : order) {
        if (!fonts[k.style]) continue;
        GlyphRaster& g = out.emplace_back();
        g.key = k;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        TTF_Font* f = use(k.style, k.px, 0);
        g.missing = !TTF_GlyphIsProvided32(f, k.cp) ||
                    TTF_GlyphMetrics32(f, k.cp, &minx, &maxx, &miny, &maxy, &adv) != 0;
        g.advance = static_cast<float>(adv);
        g.minX = static_cast<float>(std::min(0, minx));
        // The entry stays in the result without pixels, so adopt() records the glyph as missing
        // and build() turns to '?' without measuring it again.
        if (g.missing) continue;
        SDL_Surface* s = renderGlyph(use(k.style, k.px, k.outline), k.cp);
        if (!s) continue;
        SDL_LockSurface(s);
        auto* px32 = static_cast<const uint32_t*>(s->pixels);
        int pitch = s->pitch / 4, x1 = 0, y1 = 0;
        if (inkBox(px32, s->w, s->h, pitch, g.x0, g.y0, x1, y1)) {
            g.w = x1 - g.x0 + 1;
            g.h = y1 - g.y0 + 1;
            // Rows are packed without padding, which is why adopt() passes the width as the pitch.
            g.pixels.resize(static_cast<size_t>(g.w) * static_cast<size_t>(g.h));
            for (int y = 0; y < g.h; ++y)
                std::copy_n(px32 + (g.y0 + y) * pitch + g.x0, g.w,
                            g.pixels.begin() + static_cast<ptrdiff_t>(y) * g.w);
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    for (const PairKey& p : pairs) {
        if (!fonts[p.style]) continue;
        TTF_Font* f = use(p.style, p.px, 0);
        // Pairs are stored under the characters build() will show: it swaps a missing glyph for
        // '?' before kerning, but leaves a space alone.
        auto shown = [&](char32_t cp) {
            return cp == ' ' || TTF_GlyphIsProvided32(f, cp) ? cp : U'?';
        };
        const char32_t a = shown(p.a), b = shown(p.b);
        made.kerning.push_back(
            {{p.style, p.px, a, b}, static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f, a, b))});
    }
    closeFonts(fonts);
    return made;
}

void TextCache::adopt(const Made& made) {
    // emplace leaves a pair already known as it is, so repeated pairs are harmless.
    for (const auto& [p, k] : made.kerning) kerning_.emplace(pairKey(p.style, p.px, p.a, p.b), k);
    for (const GlyphRaster& r : made.glyphs) {
        const GlyphKey& k = r.key;
        Glyph& g = glyphs_[glyphKey(k.style, k.px, k.outline, k.cp)];
        if (!g.measured) {
            g.measured = true;
            g.missing = r.missing;
            g.advance = r.advance;
            g.minX = g.offX = r.minX;
        }
        if (g.missing || k.cp == ' ') continue;
        // The same test as in glyph(): whatever was rendered meanwhile and is still valid wins,
        // and does not take atlas room twice.
        if (g.rendered && (g.blank || atlas_.valid(g.region))) continue;
        g.rendered = true;
        g.blank = true;
        if (r.w > 0)
            place(g, k.style, k.px, k.outline, k.cp, r.pixels.data(), r.w, r.h, r.w, r.x0, r.y0);
    }
}

// Lays out in snapped font pixels with y running down from the top of the rect, and converts to
// the rect's units only when the quads are written. The order is: collect items, break lines,
// measure lines, place quads.
void TextCache::build(Entry& e, const Rect& rect) {
    e.quads.clear();
    const Key& key = e.key;
    float kLayout =
        static_cast<float>(key.px) / std::max(key.fontSize, 1e-3f);  // layout px per unit
    float maxW = (rect.x1 - rect.x0) * kLayout;
    float rectH = (rect.y1 - rect.y0) * kLayout;
    int baseStyle = key.bold ? 1 : 0;

    items_.clear();
    // A colour no tag can produce marks "the label's own colour", resolved when drawn.
    const Color kLabelColor{-1, -1, -1, -1};
    RichStyle base{key.bold, key.fontSize, kLabelColor};
    forEachRichChar(key.text, base, tags_, [&](char32_t cp, const RichStyle& st) {
        if (cp == '\t') cp = ' ';
        Item it{cp, st.bold ? 1 : 0, snapFontPx(st.size * kLayout), !(st.color == kLabelColor),
                st.color};
        if (cp != '\n') {
            Glyph* g = &glyph(it.style, it.px, 0, cp, false);
            // Replaced here, before any kerning or line breaking, so the later steps see the
            // character that is drawn.
            if (g->missing && cp != ' ') {
                it.cp = '?';
                g = &glyph(it.style, it.px, 0, '?', false);
            }
            it.advance = g->advance;
        }
        items_.push_back(it);
    });

    auto kernAt = [&](size_t i) {
        const Item& a = items_[i - 1];
        const Item& b = items_[i];
        // Kerning applies only within one style and size. Callers pass i above the line's start,
        // so i - 1 exists.
        if (a.style != b.style || a.px != b.px || a.cp == '\n') return 0.f;
        return kerning(b.style, b.px, a.cp, b.cp);
    };
    lines_.clear();
    size_t lineStart = 0;
    long lastSpace = -1;
    float x = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        if (it.cp == '\n') {
            lines_.push_back({lineStart, i});
            lineStart = i + 1;
            lastSpace = -1;
            x = 0;
            continue;
        }
        float k = i > lineStart ? kernAt(i) : 0;
        // A space never starts a new line, so spaces may hang past the edge. Requiring i >
        // lineStart keeps at least one item per line, even when a glyph is wider than the rect.
        // The half pixel absorbs rounding.
        if (key.wrap && i > lineStart && it.cp != ' ' && x + k + it.advance > maxW + 0.5f) {
            // Breaking at a space leaves it out of both lines; with no space on the line, the word
            // is cut before this item.
            if (lastSpace >= static_cast<long>(lineStart)) {
                lines_.push_back({lineStart, static_cast<size_t>(lastSpace)});
                lineStart = static_cast<size_t>(lastSpace) + 1;
            } else {
                lines_.push_back({lineStart, i});
                lineStart = i;
            }
            lastSpace = -1;
            x = 0;
            // Measures again what moved down with the break: in "ab cd" broken at 'd', the new
            // line already holds 'c'. The first item loses its kerning, as its neighbour is on the
            // line above.
            for (size_t j = lineStart; j < i; ++j)
                x += (j > lineStart ? kernAt(j) : 0) + items_[j].advance;
            k = i > lineStart ? kernAt(i) : 0;
        }
        x += k + it.advance;
        if (it.cp == ' ') lastSpace = static_cast<long>(i);
    }
    // Runs even when nothing follows, so empty text or a final line break still yields a line.
    lines_.push_back({lineStart, items_.size()});

    FontMetrics baseM = metrics(baseStyle, key.px);
    float blockH = 0, top = 0;
    for (size_t l = 0; l < lines_.size(); ++l) {
        Line& line = lines_[l];
        float pen = 0, width = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            Item& it = items_[i];
            pen += i > line.begin ? kernAt(i) : 0;
            it.x = pen;
            pen += it.advance;
            // Trailing spaces do not count, so right-aligned and centred lines line up by their
            // visible glyphs.
            if (it.cp != ' ') width = pen;
            FontMetrics m = metrics(it.style, it.px);
            line.ascent = std::max(line.ascent, m.ascent);
            line.descent = std::max(line.descent, m.descent);
            line.skip = std::max(line.skip, m.lineSkip);
        }
        // A line without items, such as one between two breaks, takes its height from the label's
        // own font.
        if (line.skip == 0) {
            line.ascent = baseM.ascent;
            line.descent = baseM.descent;
            line.skip = baseM.lineSkip;
        }
        line.width = width;
        // The last line adds its ascent and descent, not its skip: two lines of 30 + 8 with a skip
        // of 40 and spacing 1 are 40 + 38 = 78 px high.
        blockH = top + line.ascent + line.descent;
        top += line.skip * key.lineSpacing;
    }
    float y = key.valign == TextVAlign::Top      ? 0
              : key.valign == TextVAlign::Bottom ? rectH - blockH
                                                 : (rectH - blockH) / 2;
    int outline = key.outline ? outlinePx(key.px) : 0;
    // All outlines go before all fills, so an outline never covers a neighbouring letter. Without
    // an outline the first pass is skipped.
    for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
        float lineTop = y;
        for (const Line& line : lines_) {
            float lx = key.align == TextAlign::Left    ? 0
                       : key.align == TextAlign::Right ? maxW - line.width
                                                       : (maxW - line.width) / 2;
            float baseline = lineTop + line.ascent;
            for (size_t i = line.begin; i < line.end; ++i) {
                const Item& it = items_[i];
                if (it.cp == ' ' || it.cp == '\n') continue;
                int o = pass == 0 ? outlinePx(it.px) : 0;
                Glyph& g = glyph(it.style, it.px, o, it.cp, true);
                if (g.blank) continue;
                float gx = lx + it.x + g.offX;
                // offY counts from the top of the rendered glyph, so its own ascent is taken off
                // the shared baseline: with a line ascent of 40, a 30 px ascent starts 10 px
                // lower.
                float gy = baseline - metrics(it.style, it.px).ascent + g.offY;
                GlyphQuad q;
                q.rect.x0 = rect.x0 + gx / kLayout;
                q.rect.x1 = q.rect.x0 + static_cast<float>(g.region.w) / kLayout;
                // The rect's y runs up, so the offset is taken from its top edge.
                q.rect.y1 = rect.y1 - gy / kLayout;
                q.rect.y0 = q.rect.y1 - static_cast<float>(g.region.h) / kLayout;
                q.region = g.region;
                q.paint = pass == 0     ? GlyphQuad::Outline
                          : it.ownColor ? GlyphQuad::Own
                                        : GlyphQuad::Base;
                q.color = it.color;
                e.quads.push_back(q);
            }
            lineTop += line.skip * key.lineSpacing;
        }
    }
}

const std::vector<GlyphQuad>& TextCache::layout(const Text& text, const GameObject& obj,
                                                float pxPerUnit, uint64_t frame) {
    Entry& e = layouts_[&text];
    // Noted before the early return, so a label drawn from the cache still counts as used for
    // prune().
    e.lastFrame = frame;
    Rect rect = localRect(obj);
    int px = snapFontPx(text.fontSize * pxPerUnit);
    Key& k = e.key;
    // The snapped size is compared, not pxPerUnit, so small zoom changes keep the quads. Of the
    // outline colour only its presence matters here; a change of label colour needs no new layout,
    // as quads carry a Base or Outline mark instead.
    bool same = k.text == text.text && k.fontSize == text.fontSize && k.w == obj.size.x &&
                k.h == obj.size.y && k.lineSpacing == text.lineSpacing && k.px == px &&
                k.bold == text.bold && k.wrap == text.wrap &&
                k.outline == (text.outlineColor.a > 0) && k.align == text.alignment &&
                k.valign == text.verticalAlignment && e.generation == atlas_.generation();
    if (same || !usable()) return e.quads;
    k.text = text.text;
    k.fontSize = text.fontSize;
    k.w = obj.size.x;
    k.h = obj.size.y;
    k.lineSpacing = text.lineSpacing;
    k.px = px;
    k.bold = text.bold;
    k.wrap = text.wrap;
    k.outline = text.outlineColor.a > 0;
    k.align = text.alignment;
    k.valign = text.verticalAlignment;
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint32_t gen = atlas_.generation();
        build(e, rect);
        // The generation from before the build is stored: if the second attempt is cut across as
        // well, it differs from the atlas's and the next call builds again.
        e.generation = gen;
        if (gen == atlas_.generation()) break;  // the atlas started over mid-way: once more
    }
    return e.quads;
}

void TextCache::prune(uint64_t frame) {
    // An entry last used in frame 100 survives frame 220 and goes in 221. Adding on the left
    // avoids the unsigned wrap that frame - 120 would give in the first frames.
    std::erase_if(layouts_, [frame](const auto& kv) { return kv.second.lastFrame + 120 < frame; });
}

}  // namespace wyr::sdl
