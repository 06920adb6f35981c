// The window rasterises the art of the scenes a player can reach next while a scene shows, so
// the frame a scene arrives in rasterises nothing of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sdl/window.h"
#include "platform/ui/ui.h"

namespace wyr {
namespace {

namespace fs = std::filesystem;

class WindowAhead : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wyr_ahead_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "art");
        for (const char* name : {"start", "shown", "later", "app_icon"})
            std::ofstream(dir_ / "art" / (std::string(name) + ".svg"))
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                << R"(<circle cx="50" cy="50" r="40" fill="#3080c0"/></svg>)";
        ::setenv("WYR_ASSET_DIR", dir_.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        WindowOptions o;
        o.vsync = false;
        std::string why;
        window_ = GameWindow::open(o, why);
        ASSERT_TRUE(window_) << why;
    }
    void TearDown() override {
        window_.reset();
        ::unsetenv("WYR_ASSET_DIR");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static Image& sprite(World& w, GameObject& canvas, const char* name, Vec2 size) {
        GameObject& o = w.createObject(name, &canvas);
        o.size = size;
        Image& img = o.addComponent<Image>();
        img.sprite = name;
        return img;
    }
    // The start scene; the next one shows a sprite and keeps another switched off for later.
    static void scenes(World& w) {
        w.setScenes({[](World& s) {
                         sprite(s, createCanvas(s, "Canvas", 0), "start", {300, 300});
                     },
                     [](World& s) {
                         GameObject& canvas = createCanvas(s, "Canvas", 0);
                         sprite(s, canvas, "shown", {600, 400});
                         sprite(s, canvas, "later", {200, 200}).gameObject().setActive(false);
                     }});
    }
    // Frames until the work ahead is done, with a generous real-time limit.
    void settle(World& w) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; i < 10 || window_->preparingAhead(); ++i) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the work ahead never ended";
            w.step(1.0 / 60);
            window_->drawAndPresent(w);
        }
    }
    fs::path dir_;
    std::unique_ptr<GameWindow> window_;
};

// Frames of a world without scenes first (a benchmark's empty loop, a splash) must not count
// as the next scene prepared: it was built from nothing there.
TEST_F(WindowAhead, TheNextScenesArrivalRasterisesNothingAfterAWorldWithoutScenes) {
    window_->prepareAhead(
        [](int scene) { return scene == 1 ? std::vector<int>{0} : std::vector<int>{1}; });
    {
        World bare;
        createCanvas(bare, "Canvas", 0);
        settle(bare);
    }
    World world;
    scenes(world);
    world.loadSceneNow(0);
    settle(world);
    EXPECT_GE(window_->preparedAhead(), 2u) << "the next scene's two sprites";
    world.loadScene(1);
    world.step(1.0 / 60);  // the load is served at the end of the step
    ASSERT_EQ(world.activeSceneIndex(), 1);
    window_->drawAndPresent(world);
    EXPECT_EQ(window_->lastStats().spritesMade, 0) << "shown and switched off, both made ahead";
}

// Reached while its art is still being made ahead (or made and not yet taken in), a scene takes
// that work rather than making what it shows again in its first frame.
TEST_F(WindowAhead, ASceneReachedWhileItsArtIsMadeTakesThatWork) {
    window_->prepareAhead(
        [](int scene) { return scene == 1 ? std::vector<int>{0} : std::vector<int>{1}; });
    World world;
    scenes(world);
    world.loadSceneNow(0);
    for (int i = 0; i < 3; ++i) {  // the work ahead starts after a scene's first frames
        world.step(1.0 / 60);
        window_->drawAndPresent(world);
    }
    ASSERT_TRUE(window_->preparingAhead());
    world.loadScene(1);
    world.step(1.0 / 60);
    window_->drawAndPresent(world);
    EXPECT_EQ(window_->lastStats().spritesMade, 0);
    EXPECT_GE(window_->preparedAhead(), 2u);
}

// A scene not prepared ahead (reached before its turn) draws what it shows in its first frame;
// what it keeps switched off is made on workers, in no frame, and shows later without a raster
// made on the spot.
TEST_F(WindowAhead, WhatASceneShowsLaterIsMadeInNoFrame) {
    window_->prepareAhead([](int) { return std::vector<int>{}; });
    World world;
    scenes(world);
    world.loadSceneNow(0);
    settle(world);
    world.loadScene(1);
    world.step(1.0 / 60);
    window_->drawAndPresent(world);
    EXPECT_EQ(window_->lastStats().spritesMade, 1) << "what shows, not what is switched off";
    int madeAfter = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < 10 || window_->preparingAhead(); ++i) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the switched-off art never came";
        world.step(1.0 / 60);
        window_->drawAndPresent(world);
        madeAfter += window_->lastStats().spritesMade;
    }
    EXPECT_EQ(madeAfter, 0);
    GameObject* canvas = world.findObject("Canvas");
    ASSERT_TRUE(canvas && canvas->childCount() == 2);
    canvas->child(1)->setActive(true);  // "later"; look-ups find active objects only
    world.step(1.0 / 60);
    window_->drawAndPresent(world);
    EXPECT_EQ(window_->lastStats().spritesMade, 0) << "shown at last, made before";
    EXPECT_EQ(window_->lastStats().drawn, 2);
}

// A finished job's rasters go in over several frames; a scene arriving before they are all in
// still finds every one of them, and its first frame rasterises nothing.
TEST_F(WindowAhead, ASceneArrivingWhileItsArtGoesInFindsAllOfIt) {
    constexpr int kTiles = 60;  // enough that they do not all go in in one frame
    for (int i = 0; i < kTiles; ++i)
        std::ofstream(dir_ / "art" / ("tile" + std::to_string(i) + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
            << R"(<rect x="10" y="10" width="80" height="80" fill="#)" << std::hex
            << 0x102030 + i * 0x030201 << R"("/></svg>)";
    World world;
    world.setScenes({[](World& s) {
                         sprite(s, createCanvas(s, "Canvas", 0), "start", {300, 300});
                     },
                     [](World& s) {
                         GameObject& canvas = createCanvas(s, "Canvas", 0);
                         for (int i = 0; i < kTiles; ++i)
                             sprite(s, canvas, ("tile" + std::to_string(i)).c_str(),
                                    {200.f + static_cast<float>(i), 200})
                                 .gameObject()
                                 .localPosition = {static_cast<float>(i % 6 * 150 - 400),
                                                   static_cast<float>(i / 6 * 150 - 700), 0};
                     }});
    window_->prepareAhead(
        [](int scene) { return scene == 0 ? std::vector<int>{1} : std::vector<int>{0}; });
    world.loadSceneNow(0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (window_->preparedAhead() == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the work ahead never ended";
        world.step(1.0 / 60);
        window_->drawAndPresent(world);
    }
    world.loadScene(1);
    world.step(1.0 / 60);
    ASSERT_EQ(world.activeSceneIndex(), 1);
    window_->drawAndPresent(world);
    EXPECT_EQ(window_->lastStats().spritesMade, 0);
}

}  // namespace
}  // namespace wyr
