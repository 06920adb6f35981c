/*
 * Decodes UTF-8 and tracks the style that nested tags give to the text being walked.
 * forEachRichChar() resets the stack, then offers each '<' to apply(), which either consumes a
 * whole tag or returns 0 so that the '<' is decoded as a character. tags_ holds the open tags and
 * styles_ the result after each of them, so reading the current style takes no work.
 */
#include "platform/sdl/rich_text.h"

#include <charconv>

namespace wyr {

// i must be inside the text. Every path moves it on by at least one byte, so a loop over malformed
// text still ends.
char32_t decodeUtf8(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
        ++i;
        return 0xFFFD;
    }
    // The mask drops the length bits of the lead byte. For C3 A9, extra is 1 and the mask 0x1F,
    // giving 3; the next byte adds its low six bits: (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        size_t at = i + static_cast<size_t>(k);
        if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) {
            // Stops at the byte that does not continue the sequence, so it is decoded by itself
            // next and not lost.
            i = at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[at]) & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

namespace {

bool parseHexColor(std::string_view hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    unsigned v = 0;
    auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (ec != std::errc() || p != hex.data() + hex.size()) return false;
    if (hex.size() == 6)
        out = Color::hex(v);
    else
        out = Color::rgba8(static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 255),
                           static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255));
    return true;
}

}  // namespace

// styles_ holds at least the base style from here on, which style() relies on.
void RichTagStack::reset(const RichStyle& base) {
    base_ = base;
    tags_.clear();
    styles_.clear();
    styles_.push_back(base);
}

// Starts over from the base because a closing tag may remove one from the middle: after
// <b><size=20></b> the size has to stay while the bold goes.
void RichTagStack::rebuild() {
    styles_.resize(1);
    for (const Tag& t : tags_) {
        RichStyle s = styles_.back();
        if (t.kind == 'b') s.bold = true;
        if (t.kind == 's') s.size = t.size;
        if (t.kind == 'c') s.color = t.color;
        styles_.push_back(s);
    }
}

size_t RichTagStack::apply(std::string_view text, size_t i) {
    size_t close = text.find('>', i);
    if (close == std::string_view::npos) return 0;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    size_t len = close - i + 1;
    Tag t{0, 0, {}};
    if (tag == "b") {
        t.kind = 'b';
    } else if (tag.starts_with("size=")) {
        std::string_view n = tag.substr(5);
        auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), t.size);
        // The whole value must be a number, and !(size > 0) also turns away NaN, which from_chars
        // can parse.
        if (ec != std::errc() || p != n.data() + n.size() || !(t.size > 0)) return 0;
        t.kind = 's';
    } else if (tag.starts_with("color=#")) {
        if (!parseHexColor(tag.substr(7), t.color)) return 0;
        t.kind = 'c';
    } else if (tag == "/b" || tag == "/size" || tag == "/color") {
        char kind = tag[1] == 'b' ? 'b' : tag[1] == 's' ? 's' : 'c';
        for (size_t k = tags_.size(); k-- > 0;)
            if (tags_[k].kind == kind) {
                tags_.erase(tags_.begin() + static_cast<long>(k));
                rebuild();
                break;
            }
        return len;  // a stray closing tag is dropped
    } else {
        return 0;
    }
    tags_.push_back(t);
    rebuild();
    return len;
}

}  // namespace wyr
