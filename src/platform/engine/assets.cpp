#include "platform/engine/assets.h"

#include <cstdlib>

namespace wyr {

std::string assetDirectory() {
    if (const char* dir = std::getenv("WYR_ASSET_DIR"); dir && *dir) return dir;
#ifdef WYR_DEFAULT_ASSET_DIR
    return WYR_DEFAULT_ASSET_DIR;
#else
    return "assets";
#endif
}

}  // namespace wyr
