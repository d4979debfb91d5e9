// Byte channels over file descriptors: a terminal or pseudo-terminal (waits with poll) and a
// stream socket (waits inside recv with a receive time-out, which saves a system call per
// answer). Both own their descriptor. A write waits for room on the line no longer than its
// deadline; every wait also ends at once when the port's wake signal (if any) is raised.
//
// A TCP/IP socket that a write left before all its bytes were taken (it gave up, or the port
// was closed under it) holds the cut part of a transfer; when such a socket is closed with
// bytes still unsent, the close is abortive: the kernel drops them and the far end gets a
// reset instead of the rest, so that the far end does not read on for seconds or minutes of
// line time after the port was closed, or hold up its next connection meanwhile. Any other
// close is orderly. A Unix-domain socket hands every byte to the far end's queue as it is
// written: nothing is left on this side to drop, and the far end reads up to one socket
// buffer of it after the close.
// Thread-safety: one thread at a time per channel; the wake signal from any thread.
#pragma once

#include "maker/common/byte_channel.h"
#include "maker/common/wake_signal.h"

#include <sys/types.h>

namespace maker {

class FdChannel : public ByteChannel {
public:
    // `fd` is non-blocking; `wake` (may be null) outlives the channel.
    explicit FdChannel(int fd, const WakeSignal* wake = nullptr) : fd_(fd), wake_(wake) {}
    ~FdChannel() override;
    FdChannel(const FdChannel&) = delete;
    FdChannel& operator=(const FdChannel&) = delete;

    int fd() const { return fd_; }
    IoResult Write(std::span<const std::uint8_t> bytes,
                   std::chrono::steady_clock::time_point deadline) override;

protected:
    IoResult ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) override;
    void DiscardPending() override;
    // One attempt to write without waiting: what went out, or -1 with errno set.
    virtual ssize_t WriteSome(std::span<const std::uint8_t> bytes);

    bool Woken() const { return wake_ != nullptr && wake_->raised(); }
    // Waits until the descriptor is ready for `events`, the deadline passes (kTimeout) or the
    // wake signal is raised (kCancelled).
    IoStatus WaitUntilReady(short events, std::chrono::steady_clock::time_point deadline) const;

    int fd_;
    const WakeSignal* wake_;
};

class SocketChannel : public FdChannel {
public:
    // `fd` may block (receives wait inside recv); sends never do. `wake` (may be null)
    // outlives the channel and shuts the socket down when it is raised.
    explicit SocketChannel(int fd, WakeSignal* wake = nullptr);
    ~SocketChannel() override;

    IoResult Write(std::span<const std::uint8_t> bytes,
                   std::chrono::steady_clock::time_point deadline) override;

protected:
    // Sends without raising SIGPIPE when the other side has gone: that is an error here.
    ssize_t WriteSome(std::span<const std::uint8_t> bytes) override;
    IoResult ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) override;

private:
    WakeSignal* watchedBy_;
    int receiveTimeoutMs_ = -1;  // the SO_RCVTIMEO in force
    bool cut_ = false;           // a write ended before all its bytes were taken
};

}  // namespace maker
