#pragma once
// The command line of wyr (see README "Running").
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    enum class Mode { Window, Headless, Screenshot, Script, CheckContent };
    Mode mode = Mode::Window;
    std::string dataDir;  // empty: WYR_DATA_DIR, then the XDG default
    int scene = 0;
    std::optional<uint64_t> seed;
    double seconds = 0;         // --headless --seconds
    std::string screenshot;     // --screenshot FILE
    double at = 0;              // --at S
    int width = 0, height = 0;  // --size WxH (0: the mode's default)
    std::string script;         // --script FILE
    bool vsync = true;          // --no-vsync or WYR_NO_VSYNC=1
    int frames = 0;             // --frames N: close the window after N frames
    bool help = false;
    bool version = false;  // --version
};

// Parses argv; on a bad command line returns nothing and sets `error` to one sentence.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usage();

}  // namespace app
