// The window's saved place and size: the file round trip and the fit to the current screen.
#include "platform/sdl/window_geometry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using wyr::WindowGeometry;

TEST(WindowGeometry, FitsTheSavedWindowOnTheScreen) {
    const WindowGeometry screen{0, 0, 1280, 1024};
    struct Case {
        WindowGeometry saved, fitted;
    } cases[] = {
        {{100, 40, 450, 975}, {100, 40, 450, 975}},    // on screen: unchanged
        {{5000, -300, 450, 975}, {830, 0, 450, 975}},  // off to the side: moved in
        {{-800, 900, 450, 975}, {0, 49, 450, 975}},    // past the bottom-left corner
        {{10, 10, 900, 3000}, {10, 0, 900, 1024}},     // taller than the screen: shrunk
        {{10, 10, 20, 20}, {10, 10, 150, 325}},        // below the minimum: grown
    };
    for (const auto& c : cases)
        EXPECT_EQ(wyr::fitToScreen(c.saved, screen, 150, 325), c.fitted)
            << c.saved.x << "," << c.saved.y << " " << c.saved.w << "x" << c.saved.h;
    // A second display to the right keeps its own origin.
    EXPECT_EQ(wyr::fitToScreen({3000, 100, 450, 975}, {1280, 0, 1920, 1080}, 150, 325),
              (WindowGeometry{2750, 100, 450, 975}));
    // A screen smaller than the minimum still holds the whole window.
    EXPECT_EQ(wyr::fitToScreen({0, 0, 450, 975}, {0, 0, 100, 200}, 150, 325),
              (WindowGeometry{0, 0, 100, 200}));
}

TEST(WindowGeometry, SavedFileRoundTripsAndBadFilesAreIgnored) {
    const fs::path dir = fs::temp_directory_path() / ("wyr_geometry_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "window.json").string();
    EXPECT_FALSE(wyr::loadWindowGeometry(file)) << "no file yet";
    ASSERT_TRUE(wyr::saveWindowGeometry(file, {12, -34, 450, 975}));
    EXPECT_EQ(wyr::loadWindowGeometry(file), (WindowGeometry{12, -34, 450, 975}));
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    for (const char* bad : {"", "not json", "[1,2,3,4]", R"({"x":1,"y":2,"w":0,"h":5})",
                            R"({"x":1,"y":2,"w":"wide","h":5})", R"({"x":1,"y":2,"w":3})",
                            R"({"x":1e300,"y":2,"w":3,"h":4})"}) {
        std::ofstream(file, std::ios::trunc) << bad;
        EXPECT_FALSE(wyr::loadWindowGeometry(file)) << bad;
    }
    fs::remove_all(dir);
}

}  // namespace
