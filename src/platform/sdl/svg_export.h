#pragma once
// Rasterises one SVG file to a PNG of the given width (height keeps the aspect), the way the
// renderer rasterises art. For tools and benchmark peers that cannot read SVG.
#include <string>

namespace wyr {

bool exportSvgAsPng(const std::string& svgPath, int width, const std::string& pngPath);

}  // namespace wyr
