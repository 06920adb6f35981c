#pragma once
// A real twemproxy (Debian's nutcracker) for the tests: on a free loopback port in front of the
// given servers, with the pool settings the README recommends, stopped with the fixture. Without
// the binary the tests skip, except under CI, where they fail.
#include <fstream>

#include "platform/remote_db/redis_server.h"

namespace wyr::testing {

#define WYR_REQUIRE_NUTCRACKER()                                                     \
    do {                                                                             \
        WYR_REQUIRE_REDIS_SERVER();                                                  \
        if (::wyr::testing::findBinary("nutcracker").empty()) {                      \
            if (std::getenv("CI")) FAIL() << "nutcracker is missing (scripts/deps)"; \
            GTEST_SKIP() << "nutcracker is missing";                                 \
        }                                                                            \
    } while (0)

class ProxyServer {
  public:
    ProxyServer() = default;
    ~ProxyServer() {
        stop();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    ProxyServer(const ProxyServer&) = delete;
    ProxyServer& operator=(const ProxyServer&) = delete;

    // In front of these servers, in this order: they are named shard1, shard2, ... so where a
    // key lands depends on the position only. `pool` adds lines to the pool ("  redis_auth: x").
    bool start(const std::vector<int>& serverPorts, const std::string& pool = {}) {
        char tmpl[] = "/tmp/wyr-proxy-XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir_ = tmpl;
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = freeLoopbackPort();
            const std::string conf = (dir_ / "nutcracker.yml").string();
            std::ofstream out(conf);
            out << "wyr:\n  listen: 127.0.0.1:" << port_
                << "\n  hash: murmur\n  distribution: ketama\n  redis: true\n"
                   "  auto_eject_hosts: false\n  timeout: 1000\n"
                << pool << "  servers:\n";
            for (std::size_t i = 0; i < serverPorts.size(); ++i)
                out << "   - 127.0.0.1:" << serverPorts[i] << ":1 shard" << i + 1 << "\n";
            out.close();
            pid_ = spawnAndPing(
                {findBinary("nutcracker"), "-c", conf, "-o", (dir_ / "nutcracker.log").string(),
                 "-a", "127.0.0.1", "-s", std::to_string(freeLoopbackPort())},
                port_);
            if (pid_ > 0) return true;
        }
        return false;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    int port() const { return port_; }
    std::string url(const std::string& userinfo = {}) const {
        return "redis://" + userinfo + "127.0.0.1:" + std::to_string(port_);
    }

  private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace wyr::testing
