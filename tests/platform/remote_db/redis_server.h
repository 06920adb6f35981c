#pragma once
// A real redis-server for the tests: on a free loopback port, no persistence, stopped with the
// fixture. Without the binary the Redis tests skip, except under CI, where they fail.
#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback.h"

namespace wyr::testing {

// The program on PATH, or in an sbin directory (Debian puts nutcracker there); empty if none.
inline std::string findBinary(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/usr/local/sbin";
    std::size_t i = 0;
    while (i <= dirs.size()) {
        std::size_t j = dirs.find(':', i);
        if (j == std::string::npos) j = dirs.size();
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(i, j - i)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        i = j + 1;
    }
    return {};
}

inline std::string redisServerBinary() {
    return findBinary("redis-server");
}

#define WYR_REQUIRE_REDIS_SERVER()                                                     \
    do {                                                                               \
        if (::wyr::testing::redisServerBinary().empty()) {                             \
            if (std::getenv("CI")) FAIL() << "redis-server is missing (scripts/deps)"; \
            GTEST_SKIP() << "redis-server is missing";                                 \
        }                                                                              \
    } while (0)

inline int freeLoopbackPort() {
    return testsupport::closedLoopbackPort();
}

struct RedisContextFree {
    void operator()(redisContext* c) const { redisFree(c); }
};
using RawRedis = std::unique_ptr<redisContext, RedisContextFree>;

// A plain hiredis connection for arranging data behind the client's back.
inline RawRedis rawRedis(int port, const std::string& password = {}) {
    RawRedis c(redisConnect("127.0.0.1", port));
    if (c && !c->err && !password.empty()) {
        freeReplyObject(redisCommand(c.get(), "AUTH %s", password.c_str()));
    }
    return c;
}

// The reply text (string, status or error) or the integer, for assertions.
inline std::string rawCommand(redisContext* c, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(
        redisCommandArgv(c, static_cast<int>(args.size()), argv.data(), lens.data()));
    if (!r) return "<io error>";
    std::string out = r->type == REDIS_REPLY_INTEGER ? std::to_string(r->integer)
                      : r->str                       ? std::string(r->str, r->len)
                                                     : std::string();
    freeReplyObject(r);
    return out;
}

// Starts the program (output to /dev/null) and waits until `port` answers PING (PONG, or
// NOAUTH from a server with a password). Returns its pid, or -1 when it exited (port taken,
// most likely) or never answered (it is killed then).
inline pid_t spawnAndPing(std::vector<std::string> args, int port) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return -1;
        RawRedis c(redisConnect("127.0.0.1", port));
        if (c && !c->err) {
            if (auto* r = static_cast<redisReply*>(redisCommand(c.get(), "PING"))) {
                freeReplyObject(r);
                return pid;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

class RedisServer {
  public:
    RedisServer() = default;
    ~RedisServer() { stop(); }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    // Starts on `port`, or on a free one when 0. Extra arguments go to redis-server.
    bool start(std::vector<std::string> extra = {}, int port = 0) {
        extra_ = extra;
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = port ? port : freeLoopbackPort();
            if (launch()) return true;
            if (port) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    // Starts again on the same port with the same arguments.
    bool restart() { return start(extra_, port_); }

    void stop() { signalAndWait(SIGTERM); }
    void kill() { signalAndWait(SIGKILL); }
    void pause() { ::kill(pid_, SIGSTOP); }
    void resume() { ::kill(pid_, SIGCONT); }

    int port() const { return port_; }
    // "redis://" + userinfo + "127.0.0.1:port"; userinfo like "user:pw@".
    std::string url(const std::string& userinfo = {}) const {
        return "redis://" + userinfo + "127.0.0.1:" + std::to_string(port_);
    }

  private:
    bool launch() {
        std::vector<std::string> args{redisServerBinary(),
                                      "--port",
                                      std::to_string(port_),
                                      "--bind",
                                      "127.0.0.1",
                                      "--save",
                                      "",
                                      "--appendonly",
                                      "no",
                                      "--daemonize",
                                      "no"};
        args.insert(args.end(), extra_.begin(), extra_.end());
        pid_ = spawnAndPing(args, port_);
        return pid_ > 0;
    }

    void signalAndWait(int sig) {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, sig);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int port_ = 0;
    std::vector<std::string> extra_;
};

}  // namespace wyr::testing
