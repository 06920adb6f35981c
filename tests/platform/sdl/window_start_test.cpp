// The window's first frame takes the glyphs a worker laid out while the window and its GL
// context were made: finding the display opens the font library for that worker, before any
// other thread runs. Finding it leaves the environment as it was.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/sdl/prepared_art.h"
#include "platform/sdl/window.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"

namespace wyr {
namespace {

TEST(WindowStart, AfterTheDisplayIsFoundAWorkerRasterisesTheFirstScenesGlyphs) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string why;
    ASSERT_TRUE(GameWindow::findDisplay(why)) << why;
    TestHost host(1);
    GameObject& label = host.world().createObject("Label", &createCanvas(host.world(), "Canvas", 0));
    label.size = {900, 400};
    label.addComponent<Text>().text = "Would you rather";
    size_t made = 0;
    std::thread([&] { made = PreparedArt::prepare(host.world(), 450, 975).count(); }).join();
    EXPECT_GE(made, 10u) << "the label's glyphs (no sprites here)";
}

// SDL's video start is given an empty compose table; the player's own setting (or none) is
// what the rest of the process, and anything it starts, sees afterwards.
TEST(WindowStart, FindingTheDisplayLeavesTheComposeTableSettingAsItWas) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    const std::optional<std::string> cases[] = {std::nullopt, "/home/player/.XCompose"};
    for (const auto& own : cases) {
        SCOPED_TRACE(own.value_or("(not set)"));
        if (own)
            ::setenv("XCOMPOSEFILE", own->c_str(), 1);
        else
            ::unsetenv("XCOMPOSEFILE");
        std::string why;
        ASSERT_TRUE(GameWindow::findDisplay(why)) << why;
        const char* after = std::getenv("XCOMPOSEFILE");
        EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, own);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the next case starts SDL's video again
    }
}

}  // namespace
}  // namespace wyr
