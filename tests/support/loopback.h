#pragma once
// A TCP socket bound to 127.0.0.1 on a port the kernel picks: for servers the tests stand up
// (listening) and for ports they know to be closed (bound, then closed).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// The socket (-1 when it cannot be made) with its port in `port`; listening when backlog > 0.
inline int loopbackSocket(int& port, int backlog = 0) {
    port = 0;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (backlog > 0 && ::listen(fd, backlog) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// A loopback port nothing listens on.
inline int closedLoopbackPort() {
    int port = 0;
    int fd = loopbackSocket(port);
    if (fd >= 0) ::close(fd);
    return port;
}

}  // namespace testsupport
