// The headless host's clock and the statistics store: a QA run's frames wait (in real time, up to
// a limit) for the store's requests, so what a script sees does not depend on how fast the
// machine answers. The store here is a loopback port that takes the connection and never
// answers, so each request lasts exactly its command timeout.
#include "platform/testing/test_host.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/remote_db/remote_db.h"
#include "support/loopback.h"

namespace wyr {
namespace {

using namespace std::chrono_literals;

// Listens on 127.0.0.1 and never accepts: the kernel completes the connection, nothing replies.
class SilentPort {
  public:
    SilentPort() : fd_(testsupport::loopbackSocket(port_, 8)) {}
    ~SilentPort() { close(fd_); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

  private:
    int port_ = 0;
    int fd_ = -1;
};

remote_db::Settings slowStore(const SilentPort& port, int replyTimeoutMs) {
    remote_db::Settings s;
    s.stats = port.url();
    s.redisProxy = remote_db::RedisProxy::No;
    s.connectTimeoutMs = replyTimeoutMs;
    s.commandTimeoutMs = replyTimeoutMs;
    return s;
}

TEST(TestHostClock, AFrameWaitsForTheStoresRequestsInFlight) {
    SilentPort port;
    remote_db::Database db(slowStore(port, 400));
    TestHost host;
    host.waitForStoreRequests(30s);
    auto read = db.getReference("questions/Question1").getValueAsync();
    const auto start = std::chrono::steady_clock::now();
    host.frame();
    // One frame of game time, however long the request took in real time.
    EXPECT_TRUE(read.isCompleted());
    EXPECT_TRUE(read.isFaulted()) << "nothing answers on that port";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
    EXPECT_FALSE(host.log().containsPrefix("QA clock: ")) << "no limit was hit";
    db.shutdown(0ms);
}

TEST(TestHostClock, PastItsLimitTheFrameGoesOnWithOneLine) {
    SilentPort port;
    remote_db::Database db(slowStore(port, 20000));
    TestHost host;
    host.waitForStoreRequests(100ms);
    auto read = db.getReference("questions/Question1").getValueAsync();
    const auto start = std::chrono::steady_clock::now();
    host.frame();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(read.isCompleted());
    EXPECT_EQ(host.log().count("QA clock: 1 statistics store request(s) still in flight after 100 "
                               "ms of real time; the clock goes on without them"),
              1);
    db.shutdown(0ms);
}

}  // namespace
}  // namespace wyr
