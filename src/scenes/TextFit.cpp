/*
 * Each update compares the label's text with the text last fitted and resizes the font only when
 * they differ, so a change of width alone does not refit.
 */
#include "scenes/TextFit.h"

#include <algorithm>

WYR_NO_METHODS(TextFit)

float TextFit::fittedSize(const std::string& text, float width) const {
    // Words break at spaces and line breaks only; count characters, not UTF-8 bytes.
    size_t longest = 0, run = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\n') {
            run = 0;
        } else if ((c & 0xC0) != 0x80) {
            longest = std::max(longest, ++run);
        }
    }
    if (longest == 0) return maxFontSize;
    // Thirteen characters at 0.68 in a width of 300 give 300 / 8.84, about 33.9.
    float fits = width / (static_cast<float>(longest) * widthPerChar);
    return std::clamp(fits, minFontSize, maxFontSize);
}

void TextFit::update() {
    wyr::Text* t = label.get();
    if (!t || t->text == fitted_) return;
    fitted_ = t->text;
    t->fontSize = fittedSize(t->text, t->gameObject().size.x);
}
