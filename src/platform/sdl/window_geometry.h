#pragma once
// Where and how large the player last left the window: kept in a small JSON file in the data
// directory and put back within the screen the window opens on.
#include <optional>
#include <string>

namespace wyr {

struct WindowGeometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowGeometry&) const = default;
};

// Nothing when the file is missing or not a geometry with a positive size.
std::optional<WindowGeometry> loadWindowGeometry(const std::string& file);
// Written to a temporary file and renamed, so a kill never leaves half a file.
bool saveWindowGeometry(const std::string& file, const WindowGeometry& g);
// The saved geometry fitted into `screen`: no larger than it (nor smaller than the minimum),
// and moved so that the whole window is on it.
WindowGeometry fitToScreen(WindowGeometry g, const WindowGeometry& screen, int minW, int minH);

}  // namespace wyr
