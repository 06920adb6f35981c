#pragma once
// A Redis "server" that is only bytes: the back end runs a batch over a socket whose other end
// holds `replies` and then hangs up; a reconnect finds no server. Reply handling without a
// redis-server, for tests and the fuzz target. What the client sends stays unread, so a batch
// must not send more than a socket buffer holds (a few hundred requests are far below that).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/remote_db/backend.h"

namespace wyr::testing {

// What one socket buffer takes at once: the replies are written before the client reads.
constexpr std::size_t kMaxScriptedReplies = 192u << 10;

inline bool runOverReplies(remote_db::detail::Config config,
                           const std::vector<remote_db::detail::Request*>& batch,
                           std::string_view replies) {
    if (replies.size() > kMaxScriptedReplies) return false;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
    const int big = 1 << 20;
    for (int fd : fds) {
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    }
    std::size_t sent = 0;
    while (sent < replies.size()) {
        const ssize_t n = write(fds[1], replies.data() + sent, replies.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    shutdown(fds[1], SHUT_WR);
    config.connectedFd = fds[0];  // the back end owns it from here
    {
        std::unique_ptr<remote_db::detail::Backend> backend =
            remote_db::detail::makeRedisBackend(config);
        backend->execute(batch);
    }
    close(fds[1]);
    return sent == replies.size();
}

}  // namespace wyr::testing
