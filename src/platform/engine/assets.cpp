/*
 * Picks the folder that assets are read from by trying the environment, then the installed layout
 * found from the running executable, then a fallback fixed at build time.
 */
#include "platform/engine/assets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace wyr {

namespace {

// An installed game keeps its assets in <prefix>/share/wyr beside <prefix>/bin/wyr.
std::string besideExecutable() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path dir = exe.parent_path().parent_path() / "share" / "wyr";
    // A binary run from elsewhere has no such folder, gives an empty string and falls through to
    // the build-time fallback.
    if (!std::filesystem::is_directory(dir / "data", ec)) return {};
    return dir.string();
}

}  // namespace

std::string assetDirectory() {
    if (const char* dir = std::getenv("WYR_ASSET_DIR"); dir && *dir) return dir;
    static const std::string installed = besideExecutable();
    if (!installed.empty()) return installed;
#ifdef WYR_DEFAULT_ASSET_DIR
    return WYR_DEFAULT_ASSET_DIR;
#else
    return "assets";
#endif
}

}  // namespace wyr
