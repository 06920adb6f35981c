// Failed counts: each one is an error line; one the store certainly did not apply is sent again
// and counted exactly once, one that may have been applied never twice. A server that sends
// absurd replies is cut off, and quitting with a store that does not answer is quick.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/engine/log.h"
#include "platform/remote_db/redis_server.h"
#include "platform/remote_db/remote_db.h"
#include "support/loopback.h"
#include "support/run_command.h"

namespace wyr::remote_db {
namespace {

using namespace std::chrono_literals;
using testing::RedisServer;

const std::vector<Increment> kLeftAnswer{{"left", 50, 1}, {"right", 50, 0}};

Task<DataSnapshot> answer(Database& db) {
    return db.getReference("questions/Question1").incrementChildrenAsync(kLeftAnswer);
}

// Polls the stored "left" until it equals `want` (the kept answers go out after a pause).
bool leftReaches(Database& db, std::int64_t want) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        auto read = db.getReference("questions/Question1").getValueAsync();
        if (read.wait(20s) && read.isSucceeded() && read.result().childValue("left") == want)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::int64_t storedLeft(Database& db) {
    auto read = db.getReference("questions/Question1").getValueAsync();
    EXPECT_TRUE(read.wait(20s));
    return read.result().childValue("left").value_or(-1);
}

int linesWith(const LogCapture& capture, std::string_view part) {
    int n = 0;
    for (const LogLine& l : capture.lines()) n += l.text.find(part) != std::string::npos;
    return n;
}

constexpr std::string_view kKept = "it was not applied and is kept to be sent again";
constexpr std::string_view kNotAgain = "it may have been applied, so it is not sent again";

class FailedCounts : public ::testing::Test {
  protected:
    void SetUp() override { log::resetLimits(); }
    static Settings redis(const std::string& url) {
        Settings s;
        s.stats = url;
        s.connectTimeoutMs = 500;
        s.commandTimeoutMs = 300;
        return s;
    }
};

// Never sent (the server is down), then refused as a whole (the account may not add): both are
// kept and counted once each when the server takes them.
TEST_F(FailedCounts, RedisAnswersNeverAppliedAreSentAgainAndCountedOnce) {
    WYR_REQUIRE_REDIS_SERVER();
    RedisServer server;
    ASSERT_TRUE(server.start());
    server.kill();
    LogCapture capture;
    Database db(redis(server.url()));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(answer(db).wait(20s));
    EXPECT_EQ(linesWith(capture, kKept), 3);
    ASSERT_TRUE(server.restart());
    EXPECT_TRUE(leftReaches(db, 53));

    // An account that may read and create but not add.
    auto raw = testing::rawRedis(server.port());
    ASSERT_EQ(testing::rawCommand(raw.get(), {"ACL", "SETUSER", "p", "on", ">pw", "~*", "+@all",
                                              "-hincrby", "-fcall", "-evalsha"}),
              "OK");
    Database player(redis(server.url("p:pw@")));
    capture.clear();
    auto refused = answer(player);
    ASSERT_TRUE(refused.wait(20s));
    EXPECT_TRUE(refused.isFaulted());
    EXPECT_EQ(linesWith(capture, kKept), 1);
    EXPECT_EQ(storedLeft(db), 53);
    ASSERT_EQ(testing::rawCommand(raw.get(), {"ACL", "SETUSER", "p", "+hincrby"}), "OK");
    EXPECT_TRUE(leftReaches(db, 54));
    std::this_thread::sleep_for(1s);  // a few more retry rounds would have counted it again
    EXPECT_EQ(storedLeft(db), 54);
}

// A reply lost on the way may have been counted: one line, never sent again.
TEST_F(FailedCounts, RedisAnswerThatMayHaveCountedIsNotSentAgain) {
    WYR_REQUIRE_REDIS_SERVER();
    RedisServer server;
    ASSERT_TRUE(server.start());
    Database db(redis(server.url()));
    ASSERT_TRUE(answer(db).wait(20s));
    LogCapture capture;
    server.pause();
    auto late = answer(db);
    ASSERT_TRUE(late.wait(20s));
    EXPECT_TRUE(late.isFaulted());
    server.resume();
    EXPECT_EQ(linesWith(capture, kNotAgain), 1);
    EXPECT_EQ(linesWith(capture, kKept), 0);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(storedLeft(db), 52);  // the paused server took it from its socket once
}

// A statistics file held by another writer longer than the busy timeout: rolled back, kept,
// and counted once the lock is gone.
TEST_F(FailedCounts, SqliteAnswerRefusedWhileLockedIsCountedOnceLater) {
    auto dir = std::filesystem::temp_directory_path() / ("wyr_failed_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "stats.sqlite").string();
    Settings s;
    s.stats = "sqlite:" + file;
    s.busyTimeoutMs = 100;
    Database db(s);
    ASSERT_TRUE(answer(db).wait(20s));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture capture;
    auto locked = answer(db);
    ASSERT_TRUE(locked.wait(20s));
    EXPECT_TRUE(locked.isFaulted());
    EXPECT_EQ(linesWith(capture, kKept), 1);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(leftReaches(db, 52));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(storedLeft(db), 52);
    db.shutdown();
    std::filesystem::remove_all(dir);
}

// A damaged statistics file is not written into: requests fail, one line says why, the bytes
// stay as they were, and wyr-stats show reports it with a non-zero exit.
TEST_F(FailedCounts, DamagedStatisticsFileIsReportedAndLeftUntouched) {
    auto dir = std::filesystem::temp_directory_path() / ("wyr_damaged_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "stats.sqlite").string();
    Settings s;
    s.stats = "sqlite:" + file;
    {
        Database db(s);
        std::vector<Task<DataSnapshot>> tasks;
        for (int q = 1; q <= 2000; ++q)
            tasks.push_back(db.getReference("questions/Question" + std::to_string(q))
                                .incrementChildrenAsync(kLeftAnswer));
        ASSERT_TRUE(tasks.back().wait(60s));
    }
    ASSERT_GT(std::filesystem::file_size(file), 5 * 4096u);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(3 * 4096);
        const std::string garbage(4096, '\xA5');
        f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    {
        LogCapture capture;
        Database db(s);
        auto read = db.getReference("questions/Question1").getValueAsync();
        ASSERT_TRUE(read.wait(20s));
        EXPECT_TRUE(read.isFaulted());
        EXPECT_NE(read.errorDescription().find("is damaged (quick check"), std::string::npos)
            << read.errorDescription();
        EXPECT_TRUE(answer(db).wait(20s));
        int damaged = 0;
        for (const LogLine& l : capture.lines())
            damaged += l.text.starts_with("remote_db: statistics file " + file + " is damaged");
        EXPECT_EQ(damaged, 1);
        db.shutdown(std::chrono::milliseconds(0));
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));

    auto shown = testsupport::run(std::string(WYR_TEST_BINARY_DIR) +
                                  "/wyr-stats show --stats sqlite:" + file);
    EXPECT_NE(shown.status, 0);
    EXPECT_NE(shown.output.find("is damaged"), std::string::npos) << shown.output;
    std::filesystem::remove_all(dir);
}

// A loopback server that answers the first connection with `header`, then `unit` over and over.
class LyingServer {
  public:
    LyingServer(std::string header, std::string unit)
        : reply_(std::move(header)), unit_(std::move(unit)) {
        listen_ = testsupport::loopbackSocket(port_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    ~LyingServer() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        close(listen_);
        thread_.join();
    }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

  private:
    void serve() {
        int fd = accept(listen_, nullptr, nullptr);
        if (fd < 0) return;
        char in[4096];
        (void)!read(fd, in, sizeof in);
        (void)!write(fd, reply_.data(), reply_.size());
        std::string filler;
        while (filler.size() < (64u << 10)) filler += unit_;
        while (!stop_ && write(fd, filler.data(), filler.size()) > 0) {
        }
        close(fd);
    }
    std::string reply_;
    std::string unit_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(FailedCounts, HugeRepliesDropTheConnectionWithOneLine) {
    const std::string text = "$100\r\n" + std::string(100, 'a') + "\r\n";
    const struct {
        const char* name;
        std::string header, unit;
        std::string_view says;
    } cases[] = {
        {"bulk of 2 GB", "$2147483000\r\n", "x", "more than 16 MiB of one reply"},
        {"array of 2^31-1", "*2147483647\r\n", "x", "an array of 2147483647 elements"},
        {"a million texts", "*1000000\r\n", text, "a reply of more than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LyingServer server(c.header, c.unit);
        Settings s = redis(server.url());
        s.commandTimeoutMs = 20000;
        Database db(s);
        LogCapture capture;
        auto read = db.getReference("questions/Question1").getValueAsync();
        ASSERT_TRUE(read.wait(60s));
        EXPECT_TRUE(read.isFaulted());
        EXPECT_NE(read.errorDescription().find(c.says), std::string::npos)
            << read.errorDescription();
        EXPECT_EQ(linesWith(capture, "over the limit; connection dropped"), 1);
    }
}

// An IPv6 address in brackets, as in any URL, reaches a server on ::1; without brackets it is a
// setting problem, not a wrong host.
TEST_F(FailedCounts, RedisOnIpv6Loopback) {
    WYR_REQUIRE_REDIS_SERVER();
    RedisServer server;
    ASSERT_TRUE(server.start({"--bind", "127.0.0.1", "::1"}));
    Database db(redis("redis://[::1]:" + std::to_string(server.port())));
    auto counted = answer(db);
    ASSERT_TRUE(counted.wait(20s));
    EXPECT_TRUE(counted.isSucceeded()) << counted.errorDescription();
    Settings bare;
    bare.stats = "redis://::1:" + std::to_string(server.port());
    auto problem = validateSettings(bare);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("put an IPv6 address in brackets"), std::string::npos) << *problem;
}

// A node flooded with values that are not integers: a handful of lines, not one per value.
TEST_F(FailedCounts, FloodOfBadValuesIsRateLimited) {
    WYR_REQUIRE_REDIS_SERVER();
    RedisServer server;
    ASSERT_TRUE(server.start());
    auto raw = testing::rawRedis(server.port());
    std::vector<std::string> hset{"HSET", "wyr:questions/Question1"};
    for (int i = 0; i < 5000; ++i) {
        hset.push_back("f" + std::to_string(i));
        hset.push_back("bad");
    }
    ASSERT_EQ(testing::rawCommand(raw.get(), hset), "5000");
    Database db(redis(server.url()));
    LogCapture capture;
    for (int i = 0; i < 3; ++i) db.getReference("questions/Question1").getValueAsync().wait(20s);
    const int lines = linesWith(capture, "holds a value that is not an integer");
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, log::kLimitBurst + 1);
}

// The server stops answering; quitting gives the queue its grace, then says what was lost. The
// command timeout is long, so waiting for it would hold the quit for many seconds.
TEST_F(FailedCounts, QuitWithAStuckServerIsBoundedAndCountsTheUnsent) {
    WYR_REQUIRE_REDIS_SERVER();
    RedisServer server;
    ASSERT_TRUE(server.start());
    Settings s = redis(server.url());
    s.commandTimeoutMs = 30000;
    s.maxPipeline = 1;
    Database db(s);
    ASSERT_TRUE(answer(db).wait(20s));
    server.pause();
    for (int i = 0; i < 20; ++i) answer(db);
    LogCapture capture;
    const auto start = std::chrono::steady_clock::now();
    db.shutdown(kQuitGrace);
    const auto took = std::chrono::steady_clock::now() - start;
    server.resume();
    EXPECT_LT(took, 10s);  // generous: the grace is 1 s, the old wait was 20 x 30 s
    bool counted = false;
    for (const LogLine& l : capture.lines()) {
        if (l.text.ends_with("(answers, launches) not sent to the statistics store")) {
            counted = true;
            EXPECT_EQ(l.text.find("remote_db: 19 counts"), 0u) << l.text;
        }
    }
    EXPECT_TRUE(counted);
    EXPECT_TRUE(answer(db).isCanceled());
}

}  // namespace
}  // namespace wyr::remote_db
