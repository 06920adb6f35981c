// The game killed at every write of a level, and at 200 random moments: the saved progress is
// always a state the game could have been in, and the next launch goes on from it correctly.
// Each run is a child process that plays with the real scenes on a SQLite progress file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/remote_db/remote_db.h"
#include "platform/store/key_value_store.h"
#include "platform/testing/test_host.h"
#include "scenes/SceneList.h"

namespace {

namespace rdb = wyr::remote_db;
namespace fs = std::filesystem;

class ProgressKillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("wyr_kill_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string progress() const { return (dir_ / "progress.sqlite").string(); }

    // When a child is killed: at its `atCommit`-th commit, or `pauseUs` after its
    // `afterCommits`-th, wherever its main thread is then (inside a write, between two).
    struct Kill {
        int atCommit = 0;
        int afterCommits = 0;
        int pauseUs = 0;
    };

    // Runs `play` in a child on the progress file, killed as `kill` says (all 0: never).
    // Returns the number of commits when it ran to the end, -1 if killed.
    template <class Play>
    int child(Kill kill, Play play) {
        int counter[2];
        if (pipe(counter) != 0) return -2;
        pid_t pid = fork();
        if (pid == 0) {
            close(counter[0]);
            int commits = 0;
            wyr::setStoreCommitHook([&] {
                ++commits;
                if (commits == kill.atCommit) raise(SIGKILL);
                if (commits == kill.afterCommits)
                    std::thread([us = kill.pauseUs] {
                        usleep(static_cast<useconds_t>(us));
                        ::kill(getpid(), SIGKILL);
                    }).detach();
            });
            rdb::Settings s;
            s.stats =
                "sqlite:" + (dir_ / ("stats" + std::to_string(getpid()) + ".sqlite")).string();
            rdb::configure(s);
            {
                wyr::TestHost host(1, wyr::openSqliteStore(progress()));
                host.world().setScenes(scenes::sceneList());
                play(host);
            }
            (void)!write(counter[1], &commits, sizeof commits);
            rdb::shutdown();
            _exit(0);
        }
        close(counter[1]);
        int commits = -1;
        if (read(counter[0], &commits, sizeof commits) != sizeof commits) commits = -1;
        close(counter[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? commits : -1;
    }

    struct Progress {
        int level = 1, question = 1;
        bool operator==(const Progress&) const = default;
    };

    // The saved level and question, when both are there (a launch creates them as a pair).
    std::optional<Progress> saved() const {
        auto store = wyr::openSqliteStore(progress());
        if (!store->hasKey("level") || !store->hasKey("question")) return std::nullopt;
        return Progress{store->getInt("level"), store->getInt("question")};
    }

    // The saved pair can be reached from `from` by whole steps of the game: an answer raises the
    // level when the question number is a multiple of 3, then the number; past the end of the
    // catalogue the number starts again at 1.
    ::testing::AssertionResult reachable(Progress from) const {
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                return ::testing::AssertionFailure() << "moved aside: " << e.path();
        std::optional<Progress> now = saved();
        if (!now) return ::testing::AssertionSuccess();
        static const int catalogue = [] {
            std::ifstream in(std::string(WYR_DEFAULT_ASSET_DIR) + "/data/questions.json");
            return static_cast<int>(nlohmann::json::parse(in)["questions"].size());
        }();
        Progress p = from;
        for (int step = 0; step < 2000; ++step) {
            if (p == *now) return ::testing::AssertionSuccess();
            if (p.question >= catalogue && now->question == 1 && p.level == now->level)
                return ::testing::AssertionSuccess();  // numbering started again
            if (p.question > catalogue) p.question = 1;
            if (p.question % 3 == 0) ++p.level;
            ++p.question;
        }
        return ::testing::AssertionFailure()
               << "level " << now->level << " with question " << now->question
               << " cannot follow level " << from.level << " with question " << from.question;
    }

    fs::path dir_;
};

// Answers the question on screen, by slider (scene 1) or by dragging the figure (scene 2).
void answerOnce(wyr::TestHost& host) {
    host.advance(0.5);
    if (host.find("WYRSlider/Handle")) {
        host.drag(host.centerOf("WYRSlider/Handle"), {480, host.centerOf("WYRSlider").y}, 0.3);
        host.advance(5);
    } else if (host.find("DragFigure") && host.find("RightDropZone")) {
        host.drag(host.centerOf("DragFigure"), host.centerOf("RightDropZone"), 0.3);
        host.advance(5);
    }
    if (host.tap("NextButton")) host.advance(0.5);
}

// One level from scene 1: three answers, the level-end panel, on to the map.
void playLevel(wyr::TestHost& host) {
    host.world().loadSceneNow(1);
    for (int i = 0; i < 3; ++i) answerOnce(host);
    host.advance(4.5);
    host.tap("EndLevelNextButton");
    host.advance(2);
}

void relaunchAndAnswer(wyr::TestHost& host) {
    host.world().loadSceneNow(1);
    answerOnce(host);
}

TEST_F(ProgressKillTest, KilledAtEveryWriteOfALevel) {
    const int commits = child({}, playLevel);
    ASSERT_GT(commits, 6) << "the reference run wrote too little";
    for (int at = 1; at <= commits; ++at) {
        SCOPED_TRACE("killed at write " + std::to_string(at) + " of " + std::to_string(commits));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(child({.atCommit = at}, playLevel), -1);
        EXPECT_TRUE(reachable({}));
        const Progress before = saved().value_or(Progress{});
        ASSERT_GE(child({}, relaunchAndAnswer), 0);
        EXPECT_TRUE(reachable(before)) << "after the next launch";
    }
}

// Answers without end until killed.
void playOn(wyr::TestHost& host) {
    host.world().loadSceneNow(1);
    for (;;) {
        answerOnce(host);
        if (host.find("EndLevelPanel")) {
            host.advance(4.5);
            host.tap("EndLevelNextButton");
            host.advance(1);
            host.world().loadSceneNow(1);
        }
    }
}

// Killed a random moment after a random write: the moment is counted from the child's own
// progress, so a slow machine (or a sanitizer build) still plays between the kills.
TEST_F(ProgressKillTest, TwoHundredRandomKills) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> afterCommits(1, 4);
    std::uniform_int_distribution<int> pauseUs(0, 20000);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const Progress before = saved().value_or(Progress{});
        const Kill kill{.afterCommits = afterCommits(random), .pauseUs = pauseUs(random)};
        EXPECT_EQ(child(kill, playOn), -1);
        ASSERT_TRUE(reachable(before));
    }
    EXPECT_GE(wyr::openSqliteStore(progress())->getInt("question"), 4) << "it never played";
}

}  // namespace
