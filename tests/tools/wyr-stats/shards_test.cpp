// wyr-stats over the servers behind a proxy: show reads each on its own address and sums them
// (a node found on two is summed and pointed out; a server down is named and the rest shown);
// setup-redis loads the script and sets up the player account on each; the proxy itself is
// refused with the way out.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "platform/remote_db/proxy_server.h"
#include "support/run_command.h"

namespace {

using wyr::testing::ProxyServer;
using wyr::testing::RedisServer;

std::string tool() {
    return std::string(WYR_TEST_BINARY_DIR) + "/wyr-stats";
}

void hset(int port, const std::string& key, const std::vector<std::string>& fields) {
    auto raw = wyr::testing::rawRedis(port);
    std::vector<std::string> args{"HSET", key};
    args.insert(args.end(), fields.begin(), fields.end());
    wyr::testing::rawCommand(raw.get(), args);
}

class StatsShards : public ::testing::Test {
  protected:
    void SetUp() override {
        WYR_REQUIRE_REDIS_SERVER();
        for (auto& s : shards_) ASSERT_TRUE(s.start());
    }
    std::string stats() const {
        std::string out;
        for (const auto& s : shards_) out += " --stats " + s.url();
        return out;
    }
    std::array<RedisServer, 3> shards_;
};

TEST_F(StatsShards, ShowSumsWhatEachServerHolds) {
    hset(shards_[0].port(), "wyr:questions/Question1", {"left", "60", "right", "55"});
    hset(shards_[1].port(), "wyr:questions/Question2", {"left", "52", "right", "50"});
    hset(shards_[1].port(), "wyr:userInfo/LoginCounter", {"logins", "7"});
    hset(shards_[2].port(), "wyr:questions/Question3", {"left", "50", "right", "53"});
    // The same node on two servers: the list changed, or a proxy moved keys.
    hset(shards_[0].port(), "wyr:questions/Question4", {"left", "51", "right", "50"});
    hset(shards_[2].port(), "wyr:questions/Question4", {"left", "50", "right", "52"});

    auto r = testsupport::run(tool() + " show" + stats());
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* line : {
             "Question1                60         55      52      48  1",
             "Question2                52         50      50      50  2",
             "Question3                50         53      48      52  3",
             "Question4                51         52      49      51  1,3",
             "server 1: 2 questions, 16 answers",
             "server 2: 1 questions, 2 answers",
             "server 3: 2 questions, 5 answers",
             "all servers: 4 questions, 23 answers",
             "warning: Question4 is on 2 servers; its counts above are their sum",
             "launches: 7",
         }) {
        EXPECT_NE(r.output.find(std::string(line) + "\n"), std::string::npos) << line << "\n"
                                                                              << r.output;
    }
    // The same list from the environment.
    std::string list;
    for (const auto& s : shards_) list += (list.empty() ? "" : ",") + s.url();
    auto env = testsupport::run("WYR_STATS_SHARDS=" + list + " " + tool() + " show");
    EXPECT_EQ(env.output, r.output);

    // A server down is named; the others are still shown, and the exit status says it.
    shards_[1].stop();
    auto partial = testsupport::run(tool() + " show" + stats());
    EXPECT_EQ(partial.status, 1);
    EXPECT_NE(partial.output.find("cannot read questions on server 2 (" + shards_[1].url() + ")"),
              std::string::npos)
        << partial.output;
    EXPECT_NE(partial.output.find("server 2: not read\n"), std::string::npos) << partial.output;
    EXPECT_NE(partial.output.find("Question1                60         55"), std::string::npos);
}

TEST_F(StatsShards, SetupOnEveryServerAndNeverThroughTheProxy) {
    char tmpl[] = "/tmp/wyr-stats-pw-XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(tmpl) << "player-secret\n";
    auto r =
        testsupport::run(tool() + " setup-redis" + stats() + " --player-password-file " + tmpl);
    std::remove(tmpl);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("player-secret"), std::string::npos) << "the password was printed";
    for (const auto& s : shards_) {
        SCOPED_TRACE(s.url());
        EXPECT_NE(r.output.find("Set up the player account wyr-player on " + s.url()),
                  std::string::npos)
            << r.output;
        auto player = wyr::testing::rawRedis(s.port());
        EXPECT_EQ(wyr::testing::rawCommand(player.get(), {"AUTH", "wyr-player", "player-secret"}),
                  "OK");
        EXPECT_EQ(wyr::testing::rawCommand(player.get(), {"HINCRBY", "wyr:q", "left", "1"}), "1");
        EXPECT_TRUE(wyr::testing::rawCommand(player.get(), {"DEL", "wyr:q"}).starts_with("NOPERM"));
        EXPECT_EQ(wyr::testing::rawCommand(player.get(), {"FUNCTION", "LIST"}).substr(0, 6),
                  "NOPERM");
    }

    if (wyr::testing::findBinary("nutcracker").empty()) {
        if (std::getenv("CI")) FAIL() << "nutcracker is missing (scripts/deps)";
        return;  // the rest needs the proxy
    }
    ProxyServer proxy;
    ASSERT_TRUE(proxy.start({shards_[0].port(), shards_[1].port(), shards_[2].port()}));
    for (const char* command : {" show", " setup-redis"}) {
        auto through = testsupport::run(tool() + command + " --stats " + proxy.url());
        EXPECT_EQ(through.status, 1) << through.output;
        EXPECT_NE(through.output.find("is a proxy"), std::string::npos) << through.output;
    }
}

}  // namespace
