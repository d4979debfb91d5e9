#include "maker/common/fd_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace maker {

FdChannel::~FdChannel() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

IoResult FdChannel::Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 1000);
                continue;
            }
            return {errno == EPIPE || errno == ECONNRESET ? IoStatus::kClosed : IoStatus::kError,
                    done};
        }
        done += static_cast<std::size_t>(n);
    }
    return {IoStatus::kOk, done};
}

IoResult FdChannel::ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) {
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return {IoStatus::kError, 0};
        }
        if (ready == 0) {
            return {IoStatus::kOk, 0};
        }
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n > 0) {
            return {IoStatus::kOk, static_cast<std::size_t>(n)};
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        return {n == 0 || errno == EIO ? IoStatus::kClosed : IoStatus::kError, 0};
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

IoResult SocketChannel::Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {errno == EPIPE || errno == ECONNRESET ? IoStatus::kClosed : IoStatus::kError,
                    done};
        }
        done += static_cast<std::size_t>(n);
    }
    return {IoStatus::kOk, done};
}

IoResult SocketChannel::ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) {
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
