// The Redis back end reading any bytes as the server's replies: each request of a batch (check,
// read, tree, update, increments on the pipeline or through the function) must fail or succeed,
// never crash, hang or hold more memory than the reply limits allow. The first byte picks the
// settings and the batch.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/log.h"
#include "platform/remote_db/backend.h"

namespace rdb = wyr::remote_db;
namespace detail = wyr::remote_db::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (wyr::log::setStderr(false), true);
    (void)quiet;
    if (size < 1 || size > (192u << 10)) return 0;  // what one socket buffer holds
    const std::uint8_t pick = data[0];
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    int big = 1 << 20;
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    std::size_t sent = 0;
    while (sent < size - 1) {
        ssize_t n = write(fds[1], data + 1 + sent, size - 1 - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    shutdown(fds[1], SHUT_WR);  // the "server" says no more

    rdb::Settings settings;
    settings.stats = "redis://fuzz.invalid:6379";
    settings.redisIncrement =
        pick & 1 ? rdb::RedisIncrement::Function : rdb::RedisIncrement::Pipeline;
    settings.redisSkipSeenDefaults = pick & 2;
    settings.commandTimeoutMs = 50;
    settings.connectTimeoutMs = 50;
    auto parsed = detail::parseConfig(settings);
    detail::Config config = std::get<detail::Config>(parsed);
    config.connectedFd = fds[0];
    std::unique_ptr<detail::Backend> backend = detail::makeRedisBackend(config);

    std::vector<std::unique_ptr<detail::Request>> owned;
    auto add = [&](detail::Request::Kind kind, std::string path) {
        auto r = std::make_unique<detail::Request>();
        r->kind = kind;
        r->path = std::move(path);
        if (kind == detail::Request::Kind::Increment)
            r->increments = {{"left", 50, (pick & 4) ? 1 : 0}, {"right", 50, (pick & 4) ? 0 : 1}};
        if (kind == detail::Request::Kind::Update) r->values = {{"left", 7}, {"right", 8}};
        owned.push_back(std::move(r));
    };
    if (pick & 8) add(detail::Request::Kind::Check, "");
    add(detail::Request::Kind::Read, "questions/Question1");
    add(detail::Request::Kind::Increment, "questions/Question1");
    if (pick & 16) add(detail::Request::Kind::Tree, "questions");
    if (pick & 32) add(detail::Request::Kind::Update, "questions/Question2");
    add(detail::Request::Kind::Increment, "userInfo/LoginCounter");
    std::vector<detail::Request*> batch;
    for (auto& r : owned) batch.push_back(r.get());
    backend->execute(batch);
    backend.reset();  // hiredis closes fds[0]
    close(fds[1]);
    return 0;
}
