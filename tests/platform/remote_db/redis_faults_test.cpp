// The server misbehaves: gone, never there, paused, wrong password, a player account. Tasks must
// fault with a useful description that never holds the password, and work again afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/engine/log.h"
#include "platform/remote_db/redis_server.h"
#include "platform/remote_db/remote_db.h"

namespace wyr::remote_db {
namespace {

using namespace std::chrono_literals;
using testing::RedisServer;

const std::vector<Increment> kLeftAnswer{{"left", 50, 1}, {"right", 50, 0}};

template <class T>
std::string faultOf(const Task<T>& task) {
    EXPECT_TRUE(task.wait(20s)) << "task did not complete";
    EXPECT_TRUE(task.isFaulted()) << "task did not fault";
    return task.errorDescription();
}

template <class T>
bool succeeds(const Task<T>& task) {
    return task.wait(20s) && task.isSucceeded();
}

Task<DataSnapshot> answer(Database& db) {
    return db.getReference("questions/Question1").incrementChildrenAsync(kLeftAnswer);
}

std::string prefixOf(const std::string& s, std::size_t n) {
    return s.substr(0, n);
}

class RedisFaults : public ::testing::Test {
  protected:
    void SetUp() override { WYR_REQUIRE_REDIS_SERVER(); }
    Settings settings(const std::string& url, RedisIncrement mode = RedisIncrement::Pipeline) {
        Settings s;
        s.stats = url;
        s.redisIncrement = mode;
        s.connectTimeoutMs = 500;
        s.commandTimeoutMs = 300;
        return s;
    }
};

TEST_F(RedisFaults, ServerNeverThere) {
    int port = testing::freeLoopbackPort();
    Database db(settings("redis://127.0.0.1:" + std::to_string(port)));
    const std::string expected =
        "cannot connect to statistics server 127.0.0.1:" + std::to_string(port);
    auto check = db.checkAsync();
    ASSERT_TRUE(check.wait(20s));
    EXPECT_TRUE(check.isSucceeded());
    EXPECT_EQ(check.result(), DependencyStatus::UnavailableOther);
    EXPECT_EQ(prefixOf(check.errorDescription(), expected.size()), expected);
    EXPECT_EQ(prefixOf(faultOf(answer(db)), expected.size()), expected);
    EXPECT_EQ(
        prefixOf(faultOf(db.getReference("questions/Question1").getValueAsync()), expected.size()),
        expected);
}

TEST_F(RedisFaults, KilledMidRunThenBackOnTheSamePort) {
    RedisServer server;
    ASSERT_TRUE(server.start());
    Database db(settings(server.url()));
    std::vector<Task<DataSnapshot>> tasks;
    for (int i = 0; i < 3000; ++i) tasks.push_back(answer(db));
    ASSERT_TRUE(tasks.front().wait(20s));
    server.kill();
    tasks.push_back(answer(db));  // certainly after the kill
    int faulted = 0;
    for (auto& t : tasks) {
        ASSERT_TRUE(t.wait(20s)) << "a request hangs after the server died";
        if (t.isFaulted()) {
            ++faulted;
            const std::string& d = t.errorDescription();
            EXPECT_TRUE(d.starts_with("connection to statistics server 127.0.0.1:") ||
                        d.starts_with("cannot connect to statistics server 127.0.0.1:"))
                << d;
        }
    }
    EXPECT_GE(faulted, 1);
    ASSERT_TRUE(server.restart());
    auto again = answer(db);
    ASSERT_TRUE(succeeds(again)) << again.errorDescription();
    EXPECT_EQ(again.result().childValue("left"), 51);  // the server kept nothing
}

// After a reconnect the command timeout must still hold (hiredis starts each context without
// one): a paused server faults the request instead of hanging the worker.
TEST_F(RedisFaults, PausedServerTimesOutAfterReconnect) {
    RedisServer server;
    ASSERT_TRUE(server.start());
    Database db(settings(server.url(), RedisIncrement::Function));
    ASSERT_TRUE(succeeds(answer(db)));
    server.kill();
    faultOf(answer(db));
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(succeeds(answer(db)));

    server.pause();
    auto late = answer(db);
    EXPECT_FALSE(late.isCompleted());  // the caller never waits on the server
    std::string d = faultOf(late);
    EXPECT_NE(d.find("lost (no reply within 300 ms); the request may or may not have been applied"),
              std::string::npos)
        << d;
    server.resume();
    auto back = db.getReference("questions/Question1").getValueAsync();
    ASSERT_TRUE(succeeds(back)) << back.errorDescription();
    // The timed-out answer sits in the server's socket buffer: it may count, but only once.
    EXPECT_GE(back.result().childValue("left").value_or(0), 52);
    EXPECT_LE(back.result().childValue("left").value_or(0), 53);
}

// A client skips the defaults of children it has seen; when an administrator deletes the node
// behind its back, the answers of many such clients must still end at exactly 50 + answers.
TEST_F(RedisFaults, NodeDeletedBehindWarmClientsStartsAgainExactly) {
    RedisServer server;
    ASSERT_TRUE(server.start());
    constexpr int kClients = 16, kAnswers = 100;
    std::vector<std::unique_ptr<Database>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Database>(settings(server.url())));
        ASSERT_TRUE(succeeds(answer(*clients.back())));
    }
    auto raw = testing::rawRedis(server.port());
    ASSERT_EQ(testing::rawCommand(raw.get(), {"DEL", "wyr:questions/Question1"}), "1");

    LogCapture capture;
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (auto& db : clients) {
        threads.emplace_back([&failed, &db] {
            for (int i = 0; i < kAnswers; ++i) failed += !succeeds(answer(*db));
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(testing::rawCommand(raw.get(), {"HGET", "wyr:questions/Question1", "left"}),
              std::to_string(50 + kClients * kAnswers));
    EXPECT_EQ(testing::rawCommand(raw.get(), {"HGET", "wyr:questions/Question1", "right"}), "50");
    EXPECT_EQ(capture.count("remote_db: questions/Question1/left had vanished from statistics "
                            "server 127.0.0.1:" +
                            std::to_string(server.port()) + "; started it again from 50"),
              1);
}

// A server without functions (before Redis 7; here FUNCTION is renamed away) gets the script
// through the script cache, and again after the cache is flushed.
TEST_F(RedisFaults, FunctionPathFallsBackToTheScriptCache) {
    RedisServer server;
    ASSERT_TRUE(server.start({"--rename-command", "FUNCTION", ""}));
    Database db(settings(server.url(), RedisIncrement::Function));
    ASSERT_TRUE(succeeds(answer(db)));
    auto raw = testing::rawRedis(server.port());
    ASSERT_EQ(testing::rawCommand(raw.get(), {"SCRIPT", "FLUSH"}), "OK");
    auto second = answer(db);
    ASSERT_TRUE(succeeds(second)) << second.errorDescription();
    EXPECT_EQ(second.result().childValue("left"), 52);
    EXPECT_EQ(testing::rawCommand(raw.get(), {"HGET", "wyr:questions/Question1", "right"}), "50");
}

TEST_F(RedisFaults, WrongPasswordFaultsWithoutShowingIt) {
    RedisServer server;
    ASSERT_TRUE(server.start({"--requirepass", "s3cret-pw"}));
    for (const std::string userinfo : {":wrong-guess@", "default:wrong-guess@"}) {
        Database db(settings(server.url(userinfo)));
        std::string d = faultOf(answer(db));
        EXPECT_TRUE(d.starts_with("statistics server 127.0.0.1:" + std::to_string(server.port()) +
                                  " refused the login: WRONGPASS"))
            << d;
        EXPECT_EQ(d.find("wrong-guess"), std::string::npos);
        EXPECT_EQ(d.find("s3cret"), std::string::npos);
    }
    Database db(settings(server.url(":s3cret-pw@")));
    EXPECT_TRUE(succeeds(answer(db)));
    Database anonymous(settings(server.url()));
    EXPECT_NE(faultOf(answer(anonymous)).find("NOAUTH"), std::string::npos);
}

TEST_F(RedisFaults, MalformedSettingsFaultEveryRequestWithoutThePassword) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"redis://u:hunter2@localhost", "missing port"},
        {"redis://u:hunter2@localhost:port", "port is not a number"},
        {"redis://u:hunter2@localhost:70000", "port is not a number"},
        {"redis://hunter2@localhost:6379", "give user:password or :password"},
        {"redis://:hunter2@:6379", "missing host"},
        {"redis://:hunter2@h:6379/x", "database number is not a number"},
        {"redis://:hunter%2@h:6379", "bad percent-encoding"},
        {"rediss://u:hunter2@h:6379", "unknown statistics setting rediss://u:***@h:6379"},
        {"sqlite:", "needs a path"},
    };
    for (const auto& [setting, why] : cases) {
        SCOPED_TRACE(setting);
        Settings s = settings(setting);
        auto problem = validateSettings(s);
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(why), std::string::npos) << *problem;
        EXPECT_EQ(problem->find("hunter"), std::string::npos) << *problem;
        Database db(s);
        EXPECT_EQ(faultOf(answer(db)), *problem);
        auto check = db.checkAsync();
        ASSERT_TRUE(check.wait(5s));
        EXPECT_EQ(check.result(), DependencyStatus::UnavailableInvalid);
    }
}

// The account printed by wyr-stats setup-redis can play, and restart a counter that is not an
// integer (through the function, or a transaction once the function is gone), and nothing else.
TEST_F(RedisFaults, PlayerAccountCanOnlyPlay) {
    RedisServer server;
    ASSERT_TRUE(server.start({"--requirepass", "admin-pw"}));
    Settings admin = settings(server.url(":admin-pw@"));
    ASSERT_EQ(setupRedis(admin), std::nullopt);
    auto raw = testing::rawRedis(server.port(), "admin-pw");
    std::string acl = redisPlayerAcl("wyr:", "wyr-player", "player-pw");
    std::vector<std::string> args;
    for (std::size_t i = 0; i < acl.size();) {
        std::size_t j = acl.find(' ', i);
        if (j == std::string::npos) j = acl.size();
        args.push_back(acl.substr(i, j - i));
        i = j + 1;
    }
    ASSERT_EQ(testing::rawCommand(raw.get(), args), "OK");
    const std::string restartLine =
        "remote_db: questions/Question1/left held a value that is not an integer; it restarts "
        "from 50";
    auto damagedAnswerRestarts = [&](Database& player) {
        testing::rawCommand(raw.get(), {"HSET", "wyr:questions/Question1", "left", "abc"});
        LogCapture capture;
        auto t = answer(player);
        ASSERT_TRUE(succeeds(t)) << t.errorDescription();
        EXPECT_EQ(t.result().childValue("left"), 51);
        EXPECT_EQ(capture.count(restartLine), 1);
    };

    for (RedisIncrement mode : {RedisIncrement::Pipeline, RedisIncrement::Function}) {
        Database player(settings(server.url("wyr-player:player-pw@"), mode));
        EXPECT_TRUE(succeeds(player.checkAsync()));
        EXPECT_TRUE(succeeds(answer(player)));
        EXPECT_TRUE(succeeds(player.getReference("userInfo/LoginCounter")
                                 .incrementChildrenAsync({{"logins", 0, 1}})));
        EXPECT_TRUE(succeeds(player.getReference("questions/Question1").getValueAsync()));
        EXPECT_NE(faultOf(player.getReference("questions").getTreeAsync()).find("NOPERM"),
                  std::string::npos);
        damagedAnswerRestarts(player);
    }
    auto rawPlayer = testing::rawRedis(server.port());
    ASSERT_EQ(testing::rawCommand(rawPlayer.get(), {"AUTH", "wyr-player", "player-pw"}), "OK");
    const std::vector<std::vector<std::string>> forbidden{
        {"DEL", "wyr:questions/Question1"},
        {"HDEL", "wyr:questions/Question1", "left"},
        {"HGETALL", "other:questions/Question1"},
        {"KEYS", "*"},
        {"SCAN", "0"},
        {"EVAL", "return 1", "0"},
        {"FUNCTION", "FLUSH"},
        {"CONFIG", "GET", "*"},
        {"FLUSHALL"},
    };
    for (const auto& command : forbidden) {
        EXPECT_TRUE(testing::rawCommand(rawPlayer.get(), command).starts_with("NOPERM"))
            << command[0];
    }

    // A player cannot load the function: on a server where nobody ran setup-redis the answers
    // still count, through HSETNX and HINCRBY, with a warning, and a damaged counter restarts
    // through WATCH and MULTI.
    ASSERT_EQ(testing::rawCommand(raw.get(), {"FUNCTION", "FLUSH"}), "OK");
    {
        LogCapture capture;
        Database player(settings(server.url("wyr-player:player-pw@"), RedisIncrement::Function));
        EXPECT_TRUE(succeeds(answer(player)));
        EXPECT_TRUE(capture.containsPrefix(
            "remote_db: the increment function is not loaded on statistics server"));
        damagedAnswerRestarts(player);
    }

    Settings otherPrefix = settings(server.url("wyr-player:player-pw@"));
    otherPrefix.keyPrefix = "other:";
    Database outside(otherPrefix);
    EXPECT_NE(faultOf(answer(outside)).find("NOPERM"), std::string::npos);

    Database check(admin);
    auto q = check.getReference("questions/Question1").getValueAsync();
    ASSERT_TRUE(succeeds(q));
    EXPECT_EQ(q.result().childValue("left"), 51);
    EXPECT_EQ(q.result().childValue("right"), 50);
}

}  // namespace
}  // namespace wyr::remote_db
