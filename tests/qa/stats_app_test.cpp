// The answer statistics through the app binary: the back end comes from the settings (WYR_STATS,
// --stats), the embedded default lives in the data directory, and an unreachable server never
// stops the game. Skipped when the binary has not been built.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/remote_db/proxy_server.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(WYR_DEFAULT_ASSET_DIR).parent_path();

using testsupport::Outcome;
using testsupport::run;

// -1 when the file or the row is not there.
long long counter(const fs::path& file, const char* path, const char* child) {
    sqlite3* db = nullptr;
    long long v = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM stats WHERE path = ?1 AND child = ?2", -1,
                               &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, path, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, child, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
}

class StatsAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wyr_ = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
        if (!fs::exists(wyr_)) GTEST_SKIP() << "no app binary at " << wyr_;
        dir_ = fs::temp_directory_path() /
               ("wyr_stats_app_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // Each run plays from a fresh store of its own (the script expects question 1).
    Outcome answerOnce(const std::string& args, const std::string& env = {}) {
        fs::path data = dir_ / ("run" + std::to_string(++runs_));
        fs::create_directories(data);
        return run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " '" + wyr_.string() +
                   "' --headless --scene 1 --data-dir '" + data.string() + "' --script '" +
                   (kSource / "tests/qa/first_answer.wyr").string() + "' " + args);
    }
    fs::path wyr_, dir_;
    int runs_ = 0;
};

TEST_F(StatsAppTest, EmbeddedDefaultAndChosenFileCountTheAnswer) {
    Outcome r = answerOnce("");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(counter(dir_ / "run1/stats.sqlite", "questions/Question1", "left"), 50);
    EXPECT_EQ(counter(dir_ / "run1/stats.sqlite", "questions/Question1", "right"), 51);

    fs::path other = dir_ / "shared.sqlite";
    r = answerOnce("--stats 'sqlite:" + other.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(counter(other, "questions/Question1", "right"), 51);
    r = answerOnce("", "WYR_STATS='sqlite:" + other.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(counter(other, "questions/Question1", "right"), 52);
    EXPECT_FALSE(fs::exists(dir_ / "run2/stats.sqlite"));
    EXPECT_FALSE(fs::exists(dir_ / "run3/stats.sqlite"));
}

TEST_F(StatsAppTest, UnreachableServerIsAnErrorLineAndTheGamePlaysOn) {
    // Port 1 on loopback: nothing listens there.
    Outcome r = answerOnce("--stats redis://127.0.0.1:1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Database Error: "), std::string::npos) << r.output;
    Outcome bad = answerOnce("--stats 'redis://player:hunter2@127.0.0.1:1'");
    EXPECT_EQ(bad.status, 0);
    EXPECT_EQ(bad.output.find("hunter2"), std::string::npos) << "the password reached the output";
}

// Through twemproxy with a password in front of three servers, as the README sets it up: the
// game finds the proxy, and each answer lands once on the one server holding the question.
TEST_F(StatsAppTest, AnswersThroughAProxyLandOnceOnOneServer) {
    WYR_REQUIRE_NUTCRACKER();
    std::array<wyr::testing::RedisServer, 3> servers;
    std::vector<int> ports;
    for (auto& server : servers) {
        ASSERT_TRUE(server.start({"--requirepass", "player-pw"}));
        ports.push_back(server.port());
    }
    wyr::testing::ProxyServer proxy;
    ASSERT_TRUE(proxy.start(ports, "  redis_auth: player-pw\n"));
    for (int i = 0; i < 2; ++i) {
        Outcome r = answerOnce(
            "--stats 'redis://:player-pw@127.0.0.1:" + std::to_string(proxy.port()) + "'");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("is a proxy"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Database Error"), std::string::npos) << r.output;
    }
    std::vector<std::string> held;
    for (auto& server : servers) {
        auto raw = wyr::testing::rawRedis(server.port(), "player-pw");
        std::string right =
            wyr::testing::rawCommand(raw.get(), {"HGET", "wyr:questions/Question1", "right"});
        if (!right.empty()) held.push_back(right);
    }
    EXPECT_EQ(held, std::vector<std::string>{"52"});
}

}  // namespace
