// Exactness under load: every answer and every launch adds exactly one, whatever the others do
// at the same time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/engine/log.h"
#include "platform/remote_db/redis_server.h"
#include "platform/remote_db/remote_db.h"

namespace wyr::remote_db {
namespace {

using namespace std::chrono_literals;

// Many clients add to the same two nodes at once, and the stored totals must equal the number of
// requests sent. Each client owns a Database and runs play, which reports its failures through an
// exit status or a shared atomic. Once the clients have been waited for, the stored values are
// read back and compared with exact totals. SQLite is loaded by forked processes and Redis by
// threads, the latter also starting from a damaged counter.
const std::vector<Increment> kLeftAnswer{{"left", 50, 1}, {"right", 50, 0}};
const std::vector<Increment> kLaunch{{"logins", 0, 1}};

// Answers and launches from one client, a window of requests in flight at a time. Returns the
// number of requests that did not succeed.
int play(Database& db, int answers, int launches, int window) {
    auto question = db.getReference("questions/Question1");
    auto counter = db.getReference("userInfo/LoginCounter");
    int failed = 0;
    std::vector<Task<DataSnapshot>> inFlight;
    for (int i = 0; i < std::max(answers, launches); ++i) {
        if (i < answers) inFlight.push_back(question.incrementChildrenAsync(kLeftAnswer));
        if (i < launches) inFlight.push_back(counter.incrementChildrenAsync(kLaunch));
        if (static_cast<int>(inFlight.size()) >= window || i + 1 == std::max(answers, launches)) {
            for (auto& t : inFlight) {
                // A request that has not finished within 30 s counts as failed, just like one that
                // finished with an error.
                if (t.wait(30s) && t.isSucceeded()) continue;
                ++failed;
                std::fprintf(stderr, "request failed: %s\n", t.errorDescription().c_str());
            }
            inFlight.clear();
        }
    }
    return failed;
}

// The untouched "right" must still be created at its start value: its increment adds 0 to 50. A
// failed ASSERT leaves only this helper, not the calling test.
void expectCounts(Database& db, std::int64_t answers, std::int64_t launches) {
    auto q = db.getReference("questions/Question1").getValueAsync();
    auto l = db.getReference("userInfo/LoginCounter").getValueAsync();
    ASSERT_TRUE(q.wait(10s) && l.wait(10s));
    EXPECT_EQ(q.result().childValue("left"), 50 + answers);
    EXPECT_EQ(q.result().childValue("right"), 50);
    EXPECT_EQ(l.result().childValue("logins"), launches);
}

TEST(SqliteConcurrency, EightProcessesOnOneFileLoseNothing) {
    constexpr int kProcesses = 8, kAnswers = 300, kLaunches = 100;
    auto dir = std::filesystem::temp_directory_path() / ("wyr_conc_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    Settings s;
    s.stats = "sqlite:" + (dir / "stats.sqlite").string();

    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // The parent opens its own Database only after the children have exited, because an SQLite
        // connection must not be carried across a fork.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed;
            {
                // The inner scope destroys the Database before _exit, which runs no destructors.
                Database db(s);
                // Windows run from 1 to 4, two processes each.
                failed = play(db, kAnswers, kLaunches, 1 + p % 4);
            }
            _exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process lost requests";
    }
    Database db(s);
    // 8 x 300 answers make "left" 50 + 2400 = 2450, and 8 x 100 launches make "logins" 800.
    expectCounts(db, kProcesses * kAnswers, kProcesses * kLaunches);
    db.shutdown();
    std::filesystem::remove_all(dir);
}

}  // namespace

// Stays outside the unnamed namespace, since argument-dependent lookup from GoogleTest would not
// find it in there.
void PrintTo(RedisIncrement mode, std::ostream* os) {
    *os << (mode == RedisIncrement::Pipeline ? "Pipeline" : "Function");
}

namespace {

class RedisConcurrency : public ::testing::TestWithParam<RedisIncrement> {};

TEST_P(RedisConcurrency, SixtyFourConnectionsLoseNothing) {
    WYR_REQUIRE_REDIS_SERVER();
    testing::RedisServer server;
    ASSERT_TRUE(server.start());
    constexpr int kThreads = 64, kAnswers = 1000, kLaunches = 100;
    Settings s;
    s.stats = server.url();
    s.redisIncrement = GetParam();

    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run; the rest is
        // shared by reference and outlives them through the join below.
        threads.emplace_back([&, t] {
            Database db(s);
            failed += play(db, kAnswers, kLaunches, 1 + t % 16);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    Database db(s);
    expectCounts(db, kThreads * kAnswers, kThreads * kLaunches);
}

INSTANTIATE_TEST_SUITE_P(Modes, RedisConcurrency,
                         ::testing::Values(RedisIncrement::Pipeline, RedisIncrement::Function),
                         [](const auto& info) {
                             return info.param == RedisIncrement::Pipeline ? "Pipeline"
                                                                           : "Function";
                         });

// A counter that is not an integer restarts exactly once however many clients find it at the
// same time, and no answer is lost on the way: through the function (both modes), or through a
// WATCH transaction on a server where no script can be loaded.
struct RestartCase {
    const char* name;
    RedisIncrement mode;
    std::vector<std::string> serverArgs;
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << c.name;
}

class RedisRestartConcurrency : public ::testing::TestWithParam<RestartCase> {};

TEST_P(RedisRestartConcurrency, DamagedCounterRestartsOnceAndLosesNothing) {
    WYR_REQUIRE_REDIS_SERVER();
    testing::RedisServer server;
    ASSERT_TRUE(server.start(GetParam().serverArgs));
    auto raw = testing::rawRedis(server.port());
    // The reply "2" counts newly created fields, which proves the hash did not hold them before.
    ASSERT_EQ(testing::rawCommand(
                  raw.get(), {"HSET", "wyr:questions/Question1", "left", "abc", "right", "50"}),
              "2");
    constexpr int kThreads = 16, kAnswers = 200;
    Settings s;
    s.stats = server.url();
    s.redisIncrement = GetParam().mode;

    // Capturing starts before any client exists, so the restart line cannot be missed.
    LogCapture capture;
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Database db(s);
            failed += play(db, kAnswers, 0, 1 + t % 4);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    // 16 x 200 answers on top of 50 give 3250. A second restart would throw away answers already
    // added and leave less.
    EXPECT_EQ(testing::rawCommand(raw.get(), {"HGET", "wyr:questions/Question1", "left"}),
              std::to_string(50 + kThreads * kAnswers));
    EXPECT_EQ(testing::rawCommand(raw.get(), {"HGET", "wyr:questions/Question1", "right"}), "50");
    EXPECT_EQ(capture.count("remote_db: questions/Question1/left held a value that is not an "
                            "integer; it restarts from 50"),
              1);
}

// Pipeline and Transaction use the same mode and differ only in the server's arguments, so the
// server decides which path the client takes.
INSTANTIATE_TEST_SUITE_P(Paths, RedisRestartConcurrency,
                         ::testing::Values(RestartCase{"Pipeline", RedisIncrement::Pipeline, {}},
                                           RestartCase{"Function", RedisIncrement::Function, {}},
                                           RestartCase{"Transaction",
                                                       RedisIncrement::Pipeline,
                                                       {"--rename-command", "FUNCTION", "",
                                                        "--rename-command", "SCRIPT", ""}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wyr::remote_db
