// The matching game through the game binary: `--scene 4` and tests/qa/matching.wyr, which drags
// a wrong pair and then all 25 pairs by the circles' names (seed 1), watches the double-coin
// video on the end panel and leaves with 1000 coins. The script is made by
// tests/qa/make_matching_script.py from the binary itself; remake it when scene 4 changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/store/key_value_store.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
const fs::path kScripts = fs::path(__FILE__).parent_path();

TEST(MatchingApp, PlaysTheWholeGameByNameAndLeavesWithTheDoubledCoins) {
    ASSERT_TRUE(fs::exists(kGame)) << "build the game first: " << kGame;
    const fs::path data =
        fs::temp_directory_path() / ("wyr_matching_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    const testsupport::Outcome r =
        testsupport::run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + kGame.string() +
                         "' --headless --scene 4 --seed 1 --data-dir '" + data.string() +
                         "' --script '" + (kScripts / "matching.wyr").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output.substr(r.output.size() > 6000 ? r.output.size() - 6000 : 0);
    EXPECT_NE(r.output.find("\"event\":\"done\",\"failed\":0"), std::string::npos);
    auto store = wyr::openSqliteStore((data / "progress.sqlite").string());
    EXPECT_EQ(store->getInt("money"), 1000);
    EXPECT_EQ(store->getInt("mg0"), 1);
    fs::remove_all(data);
}

}  // namespace
