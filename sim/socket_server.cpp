#include "sim/socket_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "maker/common/sockets.h"

namespace sim {

int SocketServer::ListenTcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0 ||
        addresses == nullptr) {
        return EADDRNOTAVAIL;
    }
    const int fd = ::socket(addresses->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const int status = fd < 0 ? -1 : ::bind(fd, addresses->ai_addr, addresses->ai_addrlen);
    ::freeaddrinfo(addresses);
    if (status != 0 || ::listen(fd, 16) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        return error;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    listenFd_ = fd;
    return 0;
}

int SocketServer::ListenUnix(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return ENAMETOOLONG;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        return error;
    }
    listenFd_ = fd;
    return 0;
}

void SocketServer::Start(Serve serve) {
    serve_ = std::move(serve);
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void SocketServer::AcceptLoop() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;  // the listening socket was shut down
        }
        maker::SetNoDelay(fd);
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        ReapFinished();
        auto done = std::make_shared<std::atomic<bool>>(false);
        connections_.push_back({fd, {}, done});
        connections_.back().thread = std::thread([this, fd, done] {
            serve_(fd);
            *done = true;
        });
    }
}

void SocketServer::ReapFinished() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (*it->done) {
            it->thread.join();
            ::close(it->fd);
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void SocketServer::StopAccepting() {
    std::lock_guard lock(mutex_);
    if (listenFd_ >= 0) {
        ::shutdown(listenFd_, SHUT_RDWR);
    }
}

void SocketServer::Stop() {
    if (listenFd_ < 0) {
        return;
    }
    std::list<Connection> connections;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ::shutdown(listenFd_, SHUT_RDWR);
        for (Connection& c : connections_) {
            ::shutdown(c.fd, SHUT_RDWR);
        }
    }
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (Connection& c : connections) {
        c.thread.join();
        ::close(c.fd);
    }
    ::close(listenFd_);
    listenFd_ = -1;
}

}  // namespace sim
