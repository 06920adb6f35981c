#pragma once
// Scene glue for labels whose text arrives at run time (the option cards): the font shrinks from
// its full size when the longest word would not fit the label's width, so a long word such as
// "skateboarding" stays whole instead of breaking mid-word. Widths are estimated from the
// character count (bold sans: about 0.68 of the font size per character).
#include <string>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class TextFit : public wyr::Component {
    WYR_CLASS(TextFit)
  public:
    wyr::Ref<wyr::Text> label;
    float maxFontSize = 56;
    float minFontSize = 28;
    float widthPerChar = 0.68f;  // of the font size

    // The size that fits `text` into `width`; exposed for tests.
    float fittedSize(const std::string& text, float width) const;

  protected:
    void update() override;

  private:
    std::string fitted_;
};
