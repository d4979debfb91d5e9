/*
 * Accepts stream connections on one listening socket, TCP or a Unix path, and runs the serve
 * callback for each on its own thread. The accept thread records each connection with a done flag;
 * finished ones are joined and closed the next time a connection arrives. One of the Listen calls
 * must come before Start. Stop shuts everything down, joins every thread and closes every
 * descriptor.
 */
#include "sim/socket_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "maker/common/sockets.h"

namespace sim {

int SocketServer::ListenTcp(const std::string& host, int port) {
    const int fd = maker::ListenTcp(host, port, &port_);
    if (fd < 0) {
        // The helper reports failure as a negative errno; it is turned positive to match
        // ListenUnix.
        return -fd;
    }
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
        // Saved before close, which may overwrite errno.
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
        // A connection accepted while Stop runs is closed here instead of joining a list Stop has
        // already shut down.
        if (stopping_) {
            ::close(fd);
            return;
        }
        ReapFinished();
        auto done = std::make_shared<std::atomic<bool>>(false);
        connections_.push_back({fd, {}, done});
        connections_.back().thread = std::thread([this, fd, done] {
            // The serve thread never closes the descriptor; the reaper or Stop closes it after the
            // join.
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
    // Negative when no listen succeeded or Stop already ran.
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
    // Joined outside the lock because AcceptLoop takes the same mutex for each connection.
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
