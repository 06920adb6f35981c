#pragma once
// Rich-text tags of the game's labels: <b>..</b>, <size=N>..</size> (N in the label's font units),
// <color=#RRGGBB>..</color> (also #RRGGBBAA) and '\n' line breaks. Tags nest; a closing tag ends
// the innermost open tag of its kind. A '<' that starts no well-formed tag is shown as text.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace wyr {

struct RichStyle {
    bool bold = false;
    float size = 0;
    Color color;
    friend bool operator==(const RichStyle&, const RichStyle&) = default;
};

// Decodes one UTF-8 code point at text[i], advancing i; malformed bytes yield U+FFFD.
char32_t decodeUtf8(std::string_view text, size_t& i);

// Open tags while walking a text; kept by the caller so steady-state walks do not allocate.
class RichTagStack {
  public:
    void reset(const RichStyle& base);
    const RichStyle& style() const { return styles_.back(); }
    // Parses a tag at text[i] (a '<'); applies it and returns its length, or 0 if it is none.
    size_t apply(std::string_view text, size_t i);

  private:
    struct Tag {
        char kind;  // 'b', 's', 'c'
        float size;
        Color color;
    };
    void rebuild();
    RichStyle base_;
    std::vector<Tag> tags_;
    std::vector<RichStyle> styles_;  // styles_[k] is the style after tags_[0..k-1]
};

// Calls fn(codePoint, style) for every shown character (and '\n') of text, tags removed.
template <class Fn>
void forEachRichChar(std::string_view text, const RichStyle& base, RichTagStack& tags, Fn&& fn) {
    tags.reset(base);
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<')
            if (size_t n = tags.apply(text, i)) {
                i += n;
                continue;
            }
        char32_t cp = decodeUtf8(text, i);
        if (cp != '\r') fn(cp, tags.style());
    }
}

}  // namespace wyr
