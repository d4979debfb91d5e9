/*
 * Opens stream sockets and returns a descriptor or a negative error. TCP connects run non-blocking
 * so that poll can bound them, and a socket is made blocking again only once it is connected.
 * Before any TCP connect, every resolved address goes to StartOverWithPeer, so that a closing
 * connection to the same far end is reset first. Unix-domain connects retry a full listener until
 * a deadline or the wake signal.
 */
#include "maker/common/sockets.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "maker/common/socket_closer.h"
#include "maker/common/text.h"
#include "reader/qs_port_errors.h"

namespace maker {
namespace {

// Waits for a non-blocking connect; 0 once connected, else a negative error offset.
int FinishConnect(int fd, int timeoutMs) {
    // A connecting socket turns writable once the connect has ended, in success or failure; a
    // signal restarts the wait.
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        return -QS_PORT_ERR_CONNECT_TIMEOUT;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the asynchronous connect; a nonzero value, such as a refusal,
    // is reported as an open failure rather than a time-out.
    if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0 || error != 0) {
        return -QS_PORT_ERR_OPEN;
    }
    return 0;
}

void SetBlocking(int fd) {
    // Clears only O_NONBLOCK and keeps the other status flags.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

void SetNoDelay(int fd) {
    // Turns off Nagle's algorithm, so a small write goes out without waiting for the
    // acknowledgement of earlier ones.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int ConnectTcp(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses) != 0 ||
        addresses == nullptr) {
        return -QS_PORT_ERR_HOST_NAME;
    }
    // Before any of them is tried: the far end may accept the new connection and read on in
    // the old one before the connect returns here.
    for (const addrinfo* a = addresses; a != nullptr; a = a->ai_next) {
        StartOverWithPeer(a->ai_addr, a->ai_addrlen);
    }
    // Holds the last failure: when one address times out and the next refuses, the result is
    // -QS_PORT_ERR_OPEN. It keeps that value when no socket can be made at all.
    int result = -QS_PORT_ERR_OPEN;
    for (addrinfo* a = addresses; a != nullptr; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        // Zero is an immediate connection. EINPROGRESS is the usual non-blocking case, which
        // FinishConnect waits out within timeoutMs for this address alone.
        int status = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0
                     : errno == EINPROGRESS                        ? FinishConnect(fd, timeoutMs)
                                                                   : -QS_PORT_ERR_OPEN;
        if (status == 0) {
            // Later reads and writes on the returned descriptor block; the non-blocking mode
            // served only the timed connect.
            SetBlocking(fd);
            SetNoDelay(fd);
            result = fd;
            break;
        }
        ::close(fd);
        result = status;
    }
    ::freeaddrinfo(addresses);
    return result;
}

int ConnectUnix(const std::string& path, int timeoutMs, const WakeSignal& wake) {
    // How often a listener whose queue is full is tried again: a full queue tells no one when
    // it has room.
    constexpr auto kRetryPause = std::chrono::milliseconds(10);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, which the copy below includes.
    if (path.size() >= sizeof address.sun_path) {
        return -QS_PORT_ERR_PARAMETER_VALUE;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -QS_PORT_ERR_OPEN;
    }
    // A negative time-out counts as zero, so a full queue then fails at once with a time-out.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            SetBlocking(fd);
            return fd;
        }
        if (errno == EINTR) {
            continue;
        }
        int error = -QS_PORT_ERR_NOT_PRESENT;
        // EAGAIN on a non-blocking Unix-domain connect means the listener's queue is full; any
        // other error reports that nothing is present at the path.
        if (errno == EAGAIN) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                error = -QS_PORT_ERR_CONNECT_TIMEOUT;
            } else if (wake.WaitUntil(std::min(now + kRetryPause, deadline))) {
                error = -QS_PORT_ERR_CLOSED_DURING_CALL;
            } else {
                continue;
            }
        }
        ::close(fd);
        return error;
    }
}

int ListenTcp(const std::string& host, int port, int* boundPort, int backlog) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0 ||
        addresses == nullptr) {
        return -EADDRNOTAVAIL;
    }
    // Only the first resolved address is used.
    const int fd = ::socket(addresses->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int status = fd < 0 ? -1 : 0;
    if (status == 0) {
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        status = ::bind(fd, addresses->ai_addr, addresses->ai_addrlen);
    }
    ::freeaddrinfo(addresses);
    if (status != 0 || ::listen(fd, backlog) != 0) {
        // errno is taken before close can change it; when socket itself failed, it is that call's
        // error.
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        return -error;
    }
    // With port 0 the system picks the port, so it is read back from the bound address.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    *boundPort =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return fd;
}

bool SplitHostPort(const std::string& text, std::string* host, int* port) {
    // The last colon splits, so "[::1]:8080" gives host "::1" and port 8080. A leading colon
    // leaves no host and is refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string name = text.substr(0, colon);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    const auto number = ParseDecimal(std::string_view(text).substr(colon + 1), 0, 65535);
    if (!number || name.empty()) {
        return false;
    }
    *host = name;
    *port = static_cast<int>(*number);
    return true;
}

}  // namespace maker
