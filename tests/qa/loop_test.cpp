// The game binary on the QA scripts beside this file: a first launch played through level 1 into
// level 2, quit there, and a relaunch that must pick up the saved progress; and the whole path
// from a first launch through the first mini-game stop into the level after it, quit in the middle
// of a mini-game, and the relaunch onto the map with nothing lost that plays on through the other
// two kinds of stop.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(__FILE__).parent_path();
const fs::path kGame = fs::path(WYR_TEST_BINARY_DIR) / "wyr";

struct GameRun {
    int status = -1;
    std::string report;  // the script's JSON lines without the forwarded log lines
};

GameRun play(const std::string& script, const fs::path& dataDir) {
    const std::string cmd = "'" + kGame.string() + "' --headless --seed 5 --data-dir '" +
                            dataDir.string() + "' --script '" + (kScripts / script).string() +
                            "' 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char line[4096];
    while (std::fgets(line, sizeof line, p))
        if (!std::string(line).starts_with("{\"event\":\"log\"")) r.report += line;
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

class LoopTest : public ::testing::Test {
  protected:
    fs::path dataDir;
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kGame)) << "build the game first: " << kGame;
        std::string dir = (fs::temp_directory_path() / "wyr-qa-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        dataDir = dir;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }
};

TEST_F(LoopTest, FirstLaunchThroughLevelOneThenRelaunchMidLevelTwo) {
    const GameRun first = play("loop.wyr", dataDir);
    EXPECT_EQ(first.status, 0) << first.report;
    ASSERT_TRUE(fs::exists(dataDir / "progress.sqlite"));
    const GameRun again = play("relaunch.wyr", dataDir);
    EXPECT_EQ(again.status, 0) << again.report;
}

TEST_F(LoopTest, WholeGameThroughEveryKindOfStopWithARelaunchFromTheMiddleOfAMiniGame) {
    const GameRun first = play("whole_game.wyr", dataDir);
    EXPECT_EQ(first.status, 0) << first.report;
    const GameRun again = play("whole_game_relaunch.wyr", dataDir);
    EXPECT_EQ(again.status, 0) << again.report;
}

}  // namespace
