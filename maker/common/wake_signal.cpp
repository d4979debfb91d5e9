#include "maker/common/wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace maker {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WakeSignal::Raise() {
    std::lock_guard lock(mutex_);
    if (raised_.exchange(true)) {
        return;
    }
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(fd_, &one, sizeof one);
    }
    if (watched_ >= 0) {
        ::shutdown(watched_, SHUT_RDWR);
    }
}

bool WakeSignal::WaitUntil(std::chrono::steady_clock::time_point deadline) const {
    for (;;) {
        if (raised()) {
            return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        const int wait = static_cast<int>(std::min<long long>(left, 60'000));
        if (::poll(&p, 1, wait) < 0 && errno != EINTR) {
            return raised();
        }
    }
}

void WakeSignal::Watch(int socketFd) {
    std::lock_guard lock(mutex_);
    watched_ = socketFd;
    if (raised_) {
        ::shutdown(socketFd, SHUT_RDWR);
    }
}

void WakeSignal::Unwatch(int socketFd) {
    std::lock_guard lock(mutex_);
    if (watched_ == socketFd) {
        watched_ = -1;
    }
}

}  // namespace maker
