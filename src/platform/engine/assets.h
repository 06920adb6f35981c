#pragma once
// Where the game's read-only assets (art, audio, data) are: env WYR_ASSET_DIR, else
// ../share/wyr beside the executable (an installed game), else the source tree's assets folder
// baked in at build time (unless built with WYR_SOURCE_ASSETS=OFF).
#include <string>

namespace wyr {

std::string assetDirectory();
inline std::string assetPath(const std::string& relative) {
    return assetDirectory() + "/" + relative;
}

}  // namespace wyr
