#include "maker/common/fd_channel.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace maker {
namespace {

using Clock = std::chrono::steady_clock;

// What a failed write or read of a descriptor means: the other side has gone, or an error.
IoStatus FailureOf(int error) {
    return error == EPIPE || error == ECONNRESET || error == EIO ? IoStatus::kClosed
                                                                 : IoStatus::kError;
}

// The bytes written to the TCP/IP socket `fd` that the kernel has not sent yet; 0 for any other
// descriptor.
std::size_t UnsentBytes(int fd) {
    int unsent = 0;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::ioctl(fd, SIOCOUTQNSD, &unsent) != 0 || unsent <= 0 ||
        ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return 0;
    }
    // Once the socket is shut down for sending, its FIN comes last in the kernel's count, and
    // is unsent while anything is.
    const bool finQueued = info.tcpi_state == TCP_FIN_WAIT1 || info.tcpi_state == TCP_LAST_ACK ||
                           info.tcpi_state == TCP_CLOSING;
    return static_cast<std::size_t>(unsent) - (finQueued ? 1 : 0);
}

}  // namespace

FdChannel::~FdChannel() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

IoStatus FdChannel::WaitUntilReady(short events, Clock::time_point deadline) const {
    for (;;) {
        if (Woken()) {
            return IoStatus::kCancelled;
        }
        const long long left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p[2] = {{fd_, events, 0}, {wake_ != nullptr ? wake_->fd() : -1, POLLIN, 0}};
        const int ready = ::poll(p, 2, static_cast<int>(std::clamp<long long>(left, 0, 60'000)));
        if (ready < 0 && errno != EINTR) {
            return IoStatus::kError;
        }
        if (p[1].revents != 0 || Woken()) {
            return IoStatus::kCancelled;
        }
        if (p[0].revents != 0) {
            return IoStatus::kOk;  // ready, or an error that the next call reports
        }
        if (ready == 0 && left <= 0) {
            return IoStatus::kTimeout;
        }
    }
}

IoResult FdChannel::Write(std::span<const std::uint8_t> bytes, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (Woken()) {
            return {IoStatus::kCancelled, done};
        }
        const ssize_t n = WriteSome(bytes.subspan(done));
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Raising the wake signal shuts a socket down: the error that follows is then the
            // port being closed.
            return {Woken() ? IoStatus::kCancelled : FailureOf(errno), done};
        }
        if (const IoStatus waited = WaitUntilReady(POLLOUT, deadline); waited != IoStatus::kOk) {
            return {waited, done};
        }
    }
    return {IoStatus::kOk, done};
}

ssize_t FdChannel::WriteSome(std::span<const std::uint8_t> bytes) {
    return ::write(fd_, bytes.data(), bytes.size());
}

IoResult FdChannel::ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const IoStatus waited = WaitUntilReady(POLLIN, deadline);
        if (waited == IoStatus::kTimeout) {
            return {IoStatus::kOk, 0};
        }
        if (waited != IoStatus::kOk) {
            return {waited, 0};
        }
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n > 0) {
            return {IoStatus::kOk, static_cast<std::size_t>(n)};
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        return {n == 0 ? IoStatus::kClosed : FailureOf(errno), 0};
    }
}

void FdChannel::DiscardPending() {
    std::uint8_t sink[512];
    DiscardBudget budget;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) {
            return;
        }
        const ssize_t n = ::read(fd_, sink, sizeof sink);
        if (n <= 0 || !budget.Spend(static_cast<std::size_t>(n))) {
            return;
        }
    }
}

SocketChannel::SocketChannel(int fd, WakeSignal* wake) : FdChannel(fd, wake), watchedBy_(wake) {
    if (watchedBy_ != nullptr) {
        watchedBy_->Watch(fd);
    }
}

SocketChannel::~SocketChannel() {
    if (watchedBy_ != nullptr) {
        watchedBy_->Unwatch(fd_);  // before the descriptor is closed and its number reused
    }
    if (cut_ && UnsentBytes(fd_) > 0) {
        const linger abortive{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
}

IoResult SocketChannel::Write(std::span<const std::uint8_t> bytes,
                              std::chrono::steady_clock::time_point deadline) {
    const IoResult result = FdChannel::Write(bytes, deadline);
    cut_ = cut_ || result.count < bytes.size();
    return result;
}

ssize_t SocketChannel::WriteSome(std::span<const std::uint8_t> bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

IoResult SocketChannel::ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) {
    if (Woken()) {
        return {IoStatus::kCancelled, 0};
    }
    int flags = 0;
    if (timeoutMs <= 0) {
        flags = MSG_DONTWAIT;
    } else if (timeoutMs != receiveTimeoutMs_) {
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        receiveTimeoutMs_ = timeoutMs;
    }
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), flags);
        if (n > 0) {
            return {IoStatus::kOk, static_cast<std::size_t>(n)};
        }
        // The wake signal shuts the socket down: what looks like the end of the line is then
        // the port being closed.
        if (Woken()) {
            return {IoStatus::kCancelled, 0};
        }
        if (n == 0) {
            return {IoStatus::kClosed, 0};
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return {IoStatus::kOk, 0};
        }
        return {errno == ECONNRESET ? IoStatus::kClosed : IoStatus::kError, 0};
    }
}

}  // namespace maker
