/*
 * Implements the wake signal with a non-blocking eventfd and an atomic flag. The flag decides
 * whether the signal is raised, and the descriptor only wakes poll calls. Nothing reads the
 * eventfd, so once written it stays readable.
 */
#include "maker/common/wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace maker {

// When eventfd fails, fd_ is -1, and Raise and WaitUntil rely on the flag and timed polls alone.
WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WakeSignal::Raise() {
    // exchange lets only the first Raise write to the descriptor.
    if (!raised_.exchange(true) && fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(fd_, &one, sizeof one);
    }
}

bool WakeSignal::WaitUntil(std::chrono::steady_clock::time_point deadline) const {
    for (;;) {
        if (raised()) {
            return true;
        }
        // Rounding up turns 0.3 ms left into a 1 ms poll rather than a 0 ms one, which would spin
        // until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        // Each poll lasts at most 60 s, and longer waits loop. With fd_ at -1, poll ignores the
        // entry and only sleeps.
        const int wait = static_cast<int>(std::min<long long>(left, 60'000));
        // An interrupted poll loops again; any other failure ends the wait with the flag's state.
        if (::poll(&p, 1, wait) < 0 && errno != EINTR) {
            return raised();
        }
    }
}

}  // namespace maker
