/*
 * Runs both channels on poll: every wait watches the descriptor and the wake signal's descriptor
 * together, so raising the signal ends a pending read or write with kCancelled. Writes retry
 * non-blocking attempts and wait for POLLOUT only when the line is full; reads wait for POLLIN and
 * return what one read gives. The socket channel counts its writes and hands the totals to
 * CloseSocket when it is closed.
 */
#include "maker/common/fd_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "maker/common/socket_closer.h"

namespace maker {
namespace {

using Clock = std::chrono::steady_clock;

// What a failed write or read of a descriptor means: the other side has gone, or an error.
IoStatus FailureOf(int error) {
    return error == EPIPE || error == ECONNRESET || error == EIO ? IoStatus::kClosed
                                                                 : IoStatus::kError;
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
        // Rounds the time left up, so a deadline less than a millisecond away still gets a 1 ms
        // wait rather than a spin of zero-length polls.
        const long long left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p[2] = {{fd_, events, 0}, {wake_ != nullptr ? wake_->fd() : -1, POLLIN, 0}};
        // Caps each poll at 60 s and loops to recompute the time left; a wake descriptor of -1 (no
        // signal) is ignored by poll.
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
        // An interrupted or early-returning poll loops again; only an empty poll with no time left
        // is a time-out.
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
            return {FailureOf(errno), done};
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
        // No byte before the deadline is reported as kOk with count 0; the caller judges the
        // silence.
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
        // EINTR and EAGAIN go back to waiting; a read of 0 after poll found the descriptor
        // readable means the other end closed.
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
        // Stops at the end of the stream, on an error, or once the DiscardBudget's byte or time
        // bound is spent.
        if (n <= 0 || !budget.Spend(static_cast<std::size_t>(n))) {
            return;
        }
    }
}

namespace {

// The libraries' default time-out, for a socket channel closed without one.
constexpr std::chrono::milliseconds kDefaultStallLimit{3000};

}  // namespace

SocketChannel::~SocketChannel() {
    Close(kDefaultStallLimit);
}

IoResult SocketChannel::Write(std::span<const std::uint8_t> bytes,
                              std::chrono::steady_clock::time_point deadline) {
    const IoResult result = FdChannel::Write(bytes, deadline);
    if (result.count == 0) {
        return result;  // a send that took nothing changes nothing
    }
    // A whole send stands behind any cut send before it.
    cutFrom_ = result.count < bytes.size() ? std::optional(written_) : std::nullopt;
    written_ += result.count;
    return result;
}

void SocketChannel::Close(std::chrono::milliseconds stallLimit) {
    if (fd_ < 0) {
        return;
    }
    // With no cut send, the cut point equals the total, so the closer has no unsent rest to drop.
    CloseSocket({fd_, written_, cutFrom_.value_or(written_), stallLimit});
    fd_ = -1;
}

ssize_t SocketChannel::WriteSome(std::span<const std::uint8_t> bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace maker
