// Answers through a twemproxy in front of three Redis servers: the client finds the proxy and
// keeps to what it carries; every answer lands once, each question on one server; a damaged
// counter restarts through the script; a server that dies fails its own answers only.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/engine/log.h"
#include "platform/remote_db/proxy_server.h"
#include "platform/remote_db/remote_db.h"

namespace wyr::remote_db {
namespace {

using namespace std::chrono_literals;
using testing::ProxyServer;
using testing::RedisServer;

const std::vector<Increment> kLeft{{"left", 50, 1}, {"right", 50, 0}};
const std::vector<Increment> kRight{{"left", 50, 0}, {"right", 50, 1}};

bool succeeds(const Task<DataSnapshot>& task) {
    return task.wait(60s) && task.isSucceeded();
}

std::string question(int n) {
    return "questions/Question" + std::to_string(n);
}

class ProxyOverShards : public ::testing::Test {
  protected:
    void SetUp() override { WYR_REQUIRE_NUTCRACKER(); }
    void TearDown() override {
        for (auto& dir : dirs_) std::filesystem::remove_all(dir);
        log::resetLimits();  // the next test counts its own limited lines
    }

    // Durable shards keep every acknowledged write across a crash (append-only file, fsync
    // before each reply), so a test can count what a dead server holds once it is back.
    void startAll(bool durable = false) {
        std::vector<int> ports;
        for (auto& shard : shards_) {
            std::vector<std::string> extra;
            if (durable) {
                char tmpl[] = "/tmp/wyr-shard-XXXXXX";
                ASSERT_NE(mkdtemp(tmpl), nullptr);
                dirs_.emplace_back(tmpl);
                extra = {"--appendonly", "yes", "--appendfsync", "always", "--dir", tmpl};
            }
            ASSERT_TRUE(shard.start(extra));
            ports.push_back(shard.port());
        }
        ASSERT_TRUE(proxy_.start(ports));
    }

    Settings viaProxy(RedisIncrement mode = RedisIncrement::Pipeline) const {
        Settings s;
        s.stats = proxy_.url();
        s.redisIncrement = mode;
        s.commandTimeoutMs = 10000;  // longer than the proxy's own timeout to a server
        return s;
    }

    void loadScripts() {
        for (auto& shard : shards_) {
            Settings s;
            s.stats = shard.url();
            ASSERT_EQ(setupRedis(s), std::nullopt);
        }
    }

    // The shards that hold this node's hash.
    std::vector<int> holders(const std::string& path) {
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(shards_.size()); ++i) {
            auto raw = testing::rawRedis(shards_[static_cast<std::size_t>(i)].port());
            if (testing::rawCommand(raw.get(), {"EXISTS", "wyr:" + path}) == "1") out.push_back(i);
        }
        return out;
    }

    std::string stored(int shard, const std::string& path, const char* child) {
        auto raw = testing::rawRedis(shards_[static_cast<std::size_t>(shard)].port());
        return testing::rawCommand(raw.get(), {"HGET", "wyr:" + path, child});
    }

    std::array<RedisServer, 3> shards_;
    ProxyServer proxy_;
    std::vector<std::filesystem::path> dirs_;
};

// 64 clients at once, half on the pipeline, half on the script, some reading first as the game
// does (their answer is then a lone HINCRBY).
TEST_F(ProxyOverShards, EveryAnswerCountedOnceAndEachQuestionOnOneShard) {
    startAll();
    loadScripts();
    constexpr int kClients = 64, kAnswers = 40, kQuestions = 30;
    LogCapture capture;
    std::array<std::atomic<long>, kQuestions + 1> left{}, right{};
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            Database db(viaProxy(c % 2 ? RedisIncrement::Function : RedisIncrement::Pipeline));
            std::vector<Task<DataSnapshot>> tasks;
            for (int i = 0; i < kAnswers; ++i) {
                const int q = (c * 7 + i) % kQuestions + 1;
                auto ref = db.getReference(question(q));
                if (i % 4 == 0) tasks.push_back(ref.getValueAsync());
                const bool isLeft = (c + i) % 3 != 0;
                tasks.push_back(ref.incrementChildrenAsync(isLeft ? kLeft : kRight));
                (isLeft ? left : right)[static_cast<std::size_t>(q)]++;
            }
            for (auto& t : tasks)
                if (!succeeds(t)) failed++;
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(failed.load(), 0);

    std::array<int, 3> perShard{};
    for (int q = 1; q <= kQuestions; ++q) {
        SCOPED_TRACE(question(q));
        auto on = holders(question(q));
        ASSERT_EQ(on.size(), 1u);
        perShard[static_cast<std::size_t>(on[0])]++;
        EXPECT_EQ(stored(on[0], question(q), "left"),
                  std::to_string(50 + left[static_cast<std::size_t>(q)]));
        EXPECT_EQ(stored(on[0], question(q), "right"),
                  std::to_string(50 + right[static_cast<std::size_t>(q)]));
    }
    for (int n : perShard) EXPECT_GT(n, 0) << "a shard holds no question";

    // Found out, said once per client, and the key listing is refused with the way out.
    EXPECT_TRUE(capture.containsPrefix(
        "remote_db: statistics server 127.0.0.1:" + std::to_string(proxy_.port()) + " is a proxy"));
    Database tool(viaProxy());
    auto tree = tool.getReference("questions").getTreeAsync();
    ASSERT_TRUE(tree.wait(60s));
    EXPECT_NE(tree.errorDescription().find("is a proxy, which cannot list keys"), std::string::npos)
        << tree.errorDescription();
    EXPECT_TRUE(succeeds(tool.getReference(question(1)).getValueAsync()))
        << "the refused listing broke the connection";
}

// A counter that is not an integer restarts once, exactly, however many players answer it at
// the same moment: the proxy sends the script to the shard holding the node, where it runs
// alone. A shard without the script adds nothing and says what to run.
TEST_F(ProxyOverShards, DamagedCounterRestartsThroughTheScript) {
    startAll();
    struct Case {
        const char* name;
        bool scripts;
        RedisIncrement mode;
    };
    const Case cases[] = {
        {"pipeline, script on every shard", true, RedisIncrement::Pipeline},
        {"script path", true, RedisIncrement::Function},
        {"no script", false, RedisIncrement::Pipeline},
    };
    constexpr int kClients = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scripts) {
            loadScripts();
        } else {
            for (auto& shard : shards_) {
                auto raw = testing::rawRedis(shard.port());
                ASSERT_EQ(testing::rawCommand(raw.get(), {"SCRIPT", "FLUSH"}), "OK");
            }
        }
        auto raw = testing::rawRedis(proxy_.port());
        testing::rawCommand(raw.get(),
                            {"HSET", "wyr:" + question(7), "left", "abc", "right", "60"});
        LogCapture capture;
        std::vector<std::unique_ptr<Database>> players;
        std::vector<Task<DataSnapshot>> answers;
        for (int i = 0; i < kClients; ++i) {
            players.push_back(std::make_unique<Database>(viaProxy(c.mode)));
            ASSERT_TRUE(players.back()->checkAsync().wait(60s));
        }
        for (auto& p : players)
            answers.push_back(p->getReference(question(7)).incrementChildrenAsync(kLeft));
        int ok = 0;
        for (auto& t : answers) {
            ASSERT_TRUE(t.wait(60s));
            if (t.isSucceeded()) {
                ++ok;
            } else {
                EXPECT_NE(
                    t.errorDescription().find("questions/Question7/left holds a value that is "
                                              "not an integer, and the server holding it has "
                                              "no increment script"),
                    std::string::npos)
                    << t.errorDescription();
            }
        }
        const std::string left =
            testing::rawCommand(raw.get(), {"HGET", "wyr:" + question(7), "left"});
        EXPECT_EQ(testing::rawCommand(raw.get(), {"HGET", "wyr:" + question(7), "right"}), "60");
        if (c.scripts) {
            EXPECT_EQ(ok, kClients);
            EXPECT_EQ(left, std::to_string(50 + kClients));
            EXPECT_EQ(capture.count("remote_db: questions/Question7/left held a value that is not "
                                    "an integer; it restarts from 50"),
                      1);
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(left, "abc");
        }
    }
}

// One shard dies while 16 players answer, one answer at a time each, as the game does. Its
// questions' answers fail, each with the proxy's error; the other shards' answers all succeed
// and are counted exactly. Back from its append-only file, the dead shard holds every answer
// it acknowledged, and no more than were sent.
TEST_F(ProxyOverShards, ShardStoppedMidRunFailsOnlyItsOwnAnswers) {
    startAll(true);
    constexpr int kClients = 16, kQuestions = 24;
    {
        Database first(viaProxy());
        for (int q = 1; q <= kQuestions; ++q) {
            auto t = first.getReference(question(q)).incrementChildrenAsync(kLeft);
            ASSERT_TRUE(succeeds(t)) << t.errorDescription();
        }
    }
    const int dead = holders(question(1)).at(0);
    log::resetLimits();
    LogCapture capture;
    std::array<std::atomic<long>, kQuestions + 1> ok{}, failed{};
    for (auto& n : ok) n = 1;  // the answer above
    std::mutex mutex;
    std::vector<std::string> errors;
    std::atomic<long> total{0}, afterKill{0};
    std::atomic<bool> killed{false}, done{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            Database db(viaProxy());
            for (int i = 0; !done; ++i) {
                const int q = (c * 5 + i) % kQuestions + 1;
                auto t = db.getReference(question(q)).incrementChildrenAsync(kLeft);
                if (!t.wait(60s)) continue;  // counted neither way; the limit below fails the test
                if (t.isSucceeded()) {
                    ok[static_cast<std::size_t>(q)]++;
                    total++;
                    if (killed) afterKill++;
                } else {
                    failed[static_cast<std::size_t>(q)]++;
                    std::lock_guard lock(mutex);
                    if (errors.size() < 200) errors.push_back(t.errorDescription());
                }
            }
        });
    }
    auto until = [](const std::function<bool()>& condition) {
        auto limit = std::chrono::steady_clock::now() + 120s;
        while (!condition() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(10ms);
        return condition();
    };
    EXPECT_TRUE(until([&] { return total >= 1500; }));
    shards_[static_cast<std::size_t>(dead)].kill();
    killed = true;
    EXPECT_TRUE(until([&] { return afterKill >= 1500; })) << "the other shards stopped too";
    done = true;
    for (auto& t : clients) t.join();
    ASSERT_TRUE(shards_[static_cast<std::size_t>(dead)].restart());

    int onDead = 0;
    for (int q = 1; q <= kQuestions; ++q) {
        SCOPED_TRACE(question(q));
        const auto i = static_cast<std::size_t>(q);
        auto on = holders(question(q));
        ASSERT_EQ(on.size(), 1u);
        const long value = std::stol(stored(on[0], question(q), "left"));
        if (on[0] != dead) {
            EXPECT_EQ(failed[i].load(), 0);
            EXPECT_EQ(value, 50 + ok[i]);
            continue;
        }
        ++onDead;
        EXPECT_GT(failed[i].load(), 0);
        EXPECT_GE(value, 50 + ok[i]) << "an acknowledged answer was lost";
        EXPECT_LE(value, 50 + ok[i] + failed[i]) << "an answer was counted twice";
    }
    EXPECT_GT(onDead, 0);
    ASSERT_FALSE(errors.empty());
    const std::string from = "statistics proxy 127.0.0.1:" + std::to_string(proxy_.port()) +
                             " error on questions/Question";
    for (const std::string& e : errors) {
        EXPECT_TRUE(e.starts_with(from) &&
                    e.find("(from the server that holds it)") != std::string::npos)
            << e;
    }
    // The proxy cannot tell whether the dead server applied a request in flight: none is sent
    // again.
    bool logged = false;
    for (const LogLine& line : capture.lines()) {
        logged =
            logged || (line.text.starts_with("remote_db: a count at questions/Question") &&
                       line.text.find("(" + from) != std::string::npos &&
                       line.text.ends_with("it may have been applied, so it is not sent again"));
        EXPECT_EQ(line.text.find("kept to be sent again"), std::string::npos) << line.text;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace wyr::remote_db
