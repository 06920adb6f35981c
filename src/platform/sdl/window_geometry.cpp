/*
 * Loads, saves and fits a window rectangle: loading gives a complete, range-checked geometry or
 * nothing, saving replaces the old file by a rename, and fitting clamps the size before the
 * position.
 */
#include "platform/sdl/window_geometry.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace wyr {

std::optional<WindowGeometry> loadWindowGeometry(const std::string& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // is refused below.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    WindowGeometry g;
    for (auto [key, out] : {std::pair{"x", &g.x}, {"y", &g.y}, {"w", &g.w}, {"h", &g.h}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return std::nullopt;
        const auto v = it->get<long long>();
        if (v < -100000 || v > 100000) return std::nullopt;
        *out = static_cast<int>(v);
    }
    if (g.w <= 0 || g.h <= 0) return std::nullopt;
    return g;
}

bool saveWindowGeometry(const std::string& file, const WindowGeometry& g) {
    const std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << nlohmann::json{{"x", g.x}, {"y", g.y}, {"w", g.w}, {"h", g.h}}.dump() << "\n";
        if (!out.flush()) return false;
    }
    return std::rename(tmp.c_str(), file.c_str()) == 0;
}

WindowGeometry fitToScreen(WindowGeometry g, const WindowGeometry& screen, int minW, int minH) {
    // Size goes first because the position limits use it. A small screen lowers the minimum: minW
    // 400 on a 300-wide screen gives width 300.
    g.w = std::clamp(g.w, std::min(minW, screen.w), std::max(screen.w, 1));
    g.h = std::clamp(g.h, std::min(minH, screen.h), std::max(screen.h, 1));
    g.x = std::clamp(g.x, screen.x, screen.x + screen.w - g.w);
    g.y = std::clamp(g.y, screen.y, screen.y + screen.h - g.h);
    return g;
}

}  // namespace wyr
