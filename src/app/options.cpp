/*
 * Turns argv into an Options value, or into nothing plus an error sentence at the first argument
 * that fails. One pass from left to right stores each flag as it is met, so a repeated flag keeps
 * its last value. Values go through strict number helpers, and the run mode is settled after the
 * loop because it depends on which flags came together, not on their order.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace app {

namespace {

// The end pointer test refuses trailing text: "12x" stops at the x and fails. `out` may already
// hold 12 by then, so callers must not use it after false. An empty string fails too, and so does
// a minus sign when T is unsigned.
template <class T>
bool number(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Longer runs are no test and no screenshot: a typo like 1e10 must not run for hours.
constexpr double kMaxSeconds = 3600;

// from_chars reads "inf" and "nan" as valid doubles, so parsing alone does not make a usable time.
// Both ends of the range pass: 0 and 3600.
bool seconds(std::string_view s, double& out) {
    return number(s, out) && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

}  // namespace

// parseOptions has no branch for --set: takeSetFlags takes it out of argv first, and one still
// there ends as an unknown option.
const char* usage() {
    return "usage: wyr [--data-dir DIR] [--scene N] [--seed N] [--no-vsync] [--frames N]\n"
           "           [--stats sqlite|sqlite:PATH|redis://[user:password@]host:port[/db]] [--set "
           "key=value]\n"
           "       wyr --headless --seconds S [--scene N] [--seed N] [--data-dir DIR]\n"
           "       wyr --headless --script FILE [--size WxH] [--scene N] [--seed N] [--data-dir "
           "DIR]\n"
           "       wyr --screenshot OUT.png [--at S] [--size WxH] [--scene N] [--seed N] "
           "[--data-dir DIR]\n"
           "       wyr --check-content | --help | --version\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    bool headless = false;
    // Only the exact text "1" counts, and no flag turns vsync back on.
    if (const char* v = std::getenv("WYR_NO_VSYNC"); v && std::string_view(v) == "1")
        o.vsync = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Steps i onto the value, so the loop's own ++i then passes it. The next argument is taken
        // whatever it looks like: "--data-dir --headless" names a directory "--headless".
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        // Help and version only set a field; parsing goes on, so a bad option later in the line
        // still returns an error.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--check-content") {
            o.mode = Options::Mode::CheckContent;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            o.dataDir = v;
        } else if (a == "--scene") {
            if (!value(v)) return std::nullopt;
            if (!number(v, o.scene) || o.scene < 0) {
                error = "--scene needs a scene number, not '" + std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            uint64_t s = 0;
            if (!number(v, s)) {
                error = "--seed needs a whole number, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            // Stored only when given, which keeps "--seed 0" distinct from no seed.
            o.seed = s;
        } else if (a == "--seconds" || a == "--at") {
            if (!value(v)) return std::nullopt;
            double s = 0;
            if (!seconds(v, s)) {
                error = std::string(a) + " needs a number of seconds from 0 to 3600, not '" +
                        std::string(v) + "'";
                return std::nullopt;
            }
            (a == "--at" ? o.at : o.seconds) = s;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!number(v, o.frames) || o.frames < 1) {
                error = "--frames needs a positive number, not '" + std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            // Splits at the first x: "450x975" gives 450 and 975, while "450x975x2" fails because
            // "975x2" is not a whole number.
            size_t x = v.find('x');
            if (x == std::string_view::npos || !number(v.substr(0, x), o.width) ||
                !number(v.substr(x + 1), o.height) || o.width < 1 || o.height < 1 ||
                o.width > 8192 || o.height > 8192) {
                error = "--size needs WIDTHxHEIGHT in pixels, e.g. 450x975, not '" +
                        std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--screenshot" || a == "--script") {
            if (!value(v)) return std::nullopt;
            // An empty name would look the same as a flag never given, which is how the mode
            // choice below reads these fields.
            if (v.empty()) {
                error = std::string(a) + " needs a file name";
                return std::nullopt;
            }
            (a == "--script" ? o.script : o.screenshot) = v;
        } else {
            error = "unknown option '" + std::string(a) + "'";
            return std::nullopt;
        }
    }
    if (!o.script.empty() && !o.screenshot.empty()) {
        error =
            "--script and --screenshot do not go together (a script can take screenshots itself)";
        return std::nullopt;
    }
    // Content checking wins over the other modes. After it a script or screenshot outranks
    // --headless, so "--headless --script FILE" runs as Script.
    if (o.mode == Options::Mode::CheckContent) return o;
    if (!o.script.empty())
        o.mode = Options::Mode::Script;
    else if (!o.screenshot.empty())
        o.mode = Options::Mode::Screenshot;
    else if (headless)
        o.mode = Options::Mode::Headless;
    return o;
}

}  // namespace app
