// Rasters made off the frame (ahead, or for later) are taken in as the cache's own, also after
// the atlas started over.
#include "platform/sdl/sprite_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sdl/atlas.h"

namespace wyr::sdl {
namespace {

namespace fs = std::filesystem;

class SpriteCacheOffFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wyr_sprites_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        for (const char* name : {"dot", "other"})
            std::ofstream(dir_ / (std::string(name) + ".svg"))
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                << R"(<circle cx="50" cy="50" r="40" fill="#3080c0"/></svg>)";
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target_, nullptr);
        r_ = SDL_CreateSoftwareRenderer(target_);
        ASSERT_NE(r_, nullptr);
        // One small page: a second raster of 100 x 100 starts it over.
        atlas_ = std::make_unique<Atlas>(r_, 128, 128, 1);
        cache_ = std::make_unique<SpriteCache>(r_, *atlas_, dir_.string());
    }
    void TearDown() override {
        cache_.reset();
        atlas_.reset();
        if (r_) SDL_DestroyRenderer(r_);
        if (target_) SDL_FreeSurface(target_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // takeLater() over frames until what was asked for is in, with a generous real-time limit.
    void takeAll() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (cache_->makingLater()) {
            ASSERT_LT(std::chrono::steady_clock::now(), until);
            cache_->takeLater();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    fs::path dir_;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* r_ = nullptr;
    std::unique_ptr<Atlas> atlas_;
    std::unique_ptr<SpriteCache> cache_;
};

TEST_F(SpriteCacheOffFrame, RastersForLaterAreTakenInAndNotMadeAgain) {
    cache_->later("dot", 100, 100);
    cache_->later("dot", 100, 100);  // asked twice, made once
    cache_->later("missing", 100, 100);
    takeAll();
    EXPECT_EQ(cache_->rasterCount(), 1u);
    EXPECT_TRUE(cache_->get("dot", 100, 100));
    EXPECT_EQ(cache_->made(), 0u) << "taken from the worker, not made on the spot";
}

TEST_F(SpriteCacheOffFrame, ARasterGoneWithTheAtlasIsRefilledFromOneMadeOffTheFrame) {
    ASSERT_TRUE(cache_->get("dot", 100, 100));
    ASSERT_TRUE(cache_->get("other", 100, 100));  // the atlas starts over: "dot" is gone
    ASSERT_EQ(cache_->made(), 2u);
    cache_->later("dot", 100, 100);
    takeAll();
    EXPECT_TRUE(cache_->get("dot", 100, 100));
    EXPECT_EQ(cache_->made(), 2u) << "the raster made off the frame was thrown away";
}

// A size met for the first time (a scale tween's next step) is drawn from the closest size made
// while it is made off the frame; a sprite made at no size yet is made on the spot.
TEST_F(SpriteCacheOffFrame, ANewSizeDrawsFromTheClosestMadeWhileItIsMadeOffTheFrame) {
    const AtlasRegion small = cache_->get("dot", 30, 30);
    ASSERT_TRUE(small);
    ASSERT_EQ(cache_->made(), 1u);
    const AtlasRegion meanwhile = cache_->nearest("dot", 50, 50);
    EXPECT_EQ(meanwhile.w, small.w) << "the closest size made";
    EXPECT_EQ(cache_->made(), 1u) << "made on the spot";
    takeAll();
    const AtlasRegion wanted = cache_->nearest("dot", 50, 50);
    EXPECT_GT(wanted.w, small.w);
    EXPECT_EQ(cache_->made(), 1u) << "the wanted size was made on the spot, not off the frame";
    EXPECT_TRUE(cache_->nearest("other", 30, 30));
    EXPECT_EQ(cache_->made(), 2u) << "a sprite with no size made yet has nothing to stand in";
}

}  // namespace
}  // namespace wyr::sdl
