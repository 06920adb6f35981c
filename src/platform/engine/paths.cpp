/*
 * Works out the data directory from a flag, the environment or the user's home, and returns it as
 * a path without touching the disk folder.
 */
#include "platform/engine/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace wyr {
namespace {

// Unset and empty variables both give an empty string, so callers treat them alike.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string homeDirectory() {
    std::string home = env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

}  // namespace

std::string dataDirectory(const std::string& flagValue) {
    if (!flagValue.empty()) return flagValue;
    if (std::string dir = env("WYR_DATA_DIR"); !dir.empty()) return dir;
    if (std::string xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') {
        return xdg + "/wyr";
    }
    return homeDirectory() + "/.local/share/wyr";
}

}  // namespace wyr
