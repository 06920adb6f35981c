// The README's walkthrough of three servers behind twemproxy, run as it stands there: the block is
// read from README.md and given to bash, with free loopback ports for the fixed ones, a scratch
// directory for /tmp/wyr-shards and this build's binaries. Eight headless games answer into it
// and `wyr-stats show` must print the exact sums, each question on one server.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/remote_db/proxy_server.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kSource = fs::path(WYR_DEFAULT_ASSET_DIR).parent_path();

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first fenced block after the paragraph that starts with `lead`; empty when there is none.
std::string blockAfter(const std::string& text, const std::string& lead) {
    std::size_t at = text.find("\n" + lead);
    if (at == std::string::npos) return {};
    std::size_t open = text.find("\n```\n", at);
    if (open == std::string::npos) return {};
    open += 5;
    std::size_t close = text.find("\n```\n", open);
    if (close == std::string::npos) return {};
    return text.substr(open, close - open + 1);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool listening(int port) {
    wyr::testing::RawRedis c(redisConnect("127.0.0.1", port));
    return c && !c->err;
}

class ShardsWalkthrough : public ::testing::Test {
  protected:
    void SetUp() override {
        WYR_REQUIRE_NUTCRACKER();
        if (wyr::testing::findBinary("redis-cli").empty()) {
            if (std::getenv("CI")) FAIL() << "redis-cli is missing (scripts/deps)";
            GTEST_SKIP() << "redis-cli is missing";
        }
        ASSERT_FALSE(dir_.path.empty());
    }
    // What the block started and did not stop (it failed half way): the daemons' pid files are
    // still there then, as each removes its own on a clean exit.
    void TearDown() override {
        if (dir_.path.empty()) return;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path)) {
            const std::string name = entry.path().filename().string();
            if (name != "redis.pid" && name != "nutcracker.pid") continue;
            const pid_t pid = std::atoi(readFile(entry.path()).c_str());
            const std::string cmd = readFile("/proc/" + std::to_string(pid) + "/cmdline");
            if (pid > 0 && (cmd.starts_with("redis-server") || cmd.starts_with("nutcracker") ||
                            cmd.find("/redis-server") != std::string::npos ||
                            cmd.find("/nutcracker") != std::string::npos))
                ::kill(pid, SIGKILL);
        }
    }
    testsupport::TempDir dir_{"wyr-walkthrough"};
};

TEST_F(ShardsWalkthrough, EightGamesCountExactlyOnThreeServers) {
    std::string block = blockAfter(readFile(kSource / "README.md"),
                                   "Three servers on one machine, the proxy, eight headless games");
    ASSERT_FALSE(block.empty()) << "the walkthrough is not in README.md";

    // Through placeholders, so that a free port whose digits hold a fixed one stays as it is.
    const std::vector<std::string> fixed{"7101", "7102", "7103", "22121", "22222"};
    std::vector<int> ports;
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        ASSERT_NE(block.find(fixed[i]), std::string::npos) << fixed[i];
        replaceAll(block, fixed[i], "@port" + std::to_string(i) + "@");
        int port = 0;
        do {
            port = wyr::testing::freeLoopbackPort();
        } while (std::find(ports.begin(), ports.end(), port) != ports.end());
        ports.push_back(port);
    }
    for (std::size_t i = 0; i < fixed.size(); ++i)
        replaceAll(block, "@port" + std::to_string(i) + "@", std::to_string(ports[i]));
    ASSERT_NE(block.find("/tmp/wyr-shards"), std::string::npos);
    replaceAll(block, "/tmp/wyr-shards", dir_.path.string());
    ASSERT_NE(block.find("$repo/build/release"), std::string::npos);
    replaceAll(block, "$repo/build/release", WYR_TEST_BINARY_DIR);
    const fs::path script = dir_.path / "walkthrough.sh";
    std::ofstream(script) << block;

    // A generous limit for a loaded machine, beyond the block's own waits; and the PATH a Debian
    // user's shell starts with, which lacks /usr/sbin, where nutcracker is.
    auto r = testsupport::run("cd '" + kSource.string() +
                              "' && PATH=/usr/local/bin:/usr/bin:/bin timeout -k 5 600 bash '" +
                              script.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;

    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE("game " + std::to_string(i));
        const std::string log = readFile(dir_.path / ("game" + std::to_string(i) + ".log"));
        EXPECT_NE(log.find("is a proxy"), std::string::npos) << log;
        EXPECT_EQ(log.find("Database Error"), std::string::npos) << log;
        EXPECT_TRUE(std::regex_search(log, std::regex(R"("event":"done".*"ok":true)"))) << log;
    }
    // 58 on the answered side, one server each, and the sums.
    for (const char* row :
         {R"(\nQuestion1 +50 +58 +46 +54 +[123]\n)", R"(\nQuestion2 +50 +58 +46 +54 +[123]\n)",
          R"(\nQuestion3 +58 +50 +53 +47 +[123]\n)", R"(\nQuestion4 +58 +50 +53 +47 +[123]\n)"}) {
        EXPECT_TRUE(std::regex_search(r.output, std::regex(row))) << row << "\n" << r.output;
    }
    for (const char* line : {"\nall servers: 4 questions, 32 answers\n", "\nlaunches: 8\n"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << r.output;
    EXPECT_EQ(r.output.find("warning:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(".log\n"), std::string::npos) << "a game's script failed\n" << r.output;

    // Its last step stops what it started.
    const auto limit = std::chrono::steady_clock::now() + 120s;
    for (int port : {ports[0], ports[1], ports[2], ports[3]}) {
        while (listening(port) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(listening(port)) << "port " << port << " still answers";
    }
}

}  // namespace
