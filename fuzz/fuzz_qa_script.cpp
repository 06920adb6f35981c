// The QA script parser on any bytes: a script is accepted or refused with the line that is wrong;
// what it accepts has finite times and points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/qa_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<wyr::ScriptCommand> commands;
    std::string error;
    if (!wyr::parseScript(std::string_view(reinterpret_cast<const char*>(data), size), commands,
                          error)) {
        if (!error.starts_with("line ")) std::abort();
        return 0;
    }
    for (const wyr::ScriptCommand& c : commands) {
        if (!std::isfinite(c.seconds) || c.seconds < 0 || c.seconds > 3600) std::abort();
        for (float v : {c.point.x, c.point.y, c.target.x, c.target.y})
            if (!std::isfinite(v)) std::abort();
    }
    return 0;
}
