// The sixth-sense games through the app binary: the map's bonus pop-up into the bonus round and
// its next button into the question scene (tests/qa/map_bonus.wyr), and sixth-sense II started
// directly with a seed that hits, through the cookie to the end panel and out with 100 coins
// (tests/qa/sixth_sense_cookie.wyr). Each run is in a directory of its own with a docs/ folder,
// where the scripts' screenshots land.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(WYR_DEFAULT_ASSET_DIR).parent_path();

class SixthSenseAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wyr_ = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
        ASSERT_TRUE(fs::exists(wyr_)) << "build the game first: " << wyr_;
        dir_ = fs::temp_directory_path() /
               ("wyr_sixth_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "docs");
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // The script from a fresh data directory; every expectation must hold, with no error line.
    void play(const std::string& script, int scene, int seed,
              std::initializer_list<const char*> shots) {
        const testsupport::Outcome r = testsupport::run(
            "cd '" + dir_.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
            wyr_.string() + "' --headless --scene " + std::to_string(scene) + " --seed " +
            std::to_string(seed) + " --size 450x975 --data-dir '" + (dir_ / "data").string() +
            "' --script '" + (kSource / "tests/qa" / script).string() + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("\"event\":\"done\",\"failed\":0"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("\"level\":\"error\""), std::string::npos) << r.output;
        for (const char* shot : shots) EXPECT_TRUE(fs::exists(dir_ / "docs" / shot)) << shot;
    }
    fs::path wyr_, dir_;
};

TEST_F(SixthSenseAppTest, MapBonusPopUpIntoTheBonusRoundAndOnToTheQuestionScene) {
    play("map_bonus.wyr", 3, 4, {"map-bonus.png", "sixth-sense.png", "sixth-sense-reveal.png"});
}

TEST_F(SixthSenseAppTest, SixthSenseIIHitThroughTheCookieToTheEndPanelAndOutWithAHundredCoins) {
    play("sixth_sense_cookie.wyr", 6, 7,
         {"sixth-sense-ii.png", "sixth-sense-ii-reveal.png", "cookie-fortune.png"});
}

}  // namespace
