// The window's first frame takes the glyphs a worker laid out while the window and its GL
// context were made: finding the display opens the font library for that worker, before any
// other thread runs.
#include <gtest/gtest.h>

#include <cstdlib>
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

}  // namespace
}  // namespace wyr
