// Byte channels over file descriptors: a terminal or pseudo-terminal, and a stream socket.
// Both own their descriptor and wait with poll. A write waits for room on the line no longer
// than its deadline; every wait also ends at once when the port's wake signal (if any) is
// raised.
//
// A socket channel counts what it writes, and is closed with Close (socket_closer.h): the far
// end gets every byte that a send handed over, then the end of the stream. Only the unsent
// rest of a send that was cut short (it gave up, or the close cut it) is dropped, with a
// reset, once the far end has everything before it, and only while nothing sent later stands
// behind it; a send that took nothing changes nothing.
// Thread-safety: one thread at a time per channel; the wake signal from any thread.
#pragma once

#include "maker/common/byte_channel.h"
#include "maker/common/wake_signal.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace maker {

class FdChannel : public ByteChannel {
public:
    // `fd` is non-blocking (a socket may block: it is read only once poll finds it readable,
    // and written without waiting); `wake` (may be null) outlives the channel.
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
    // `wake` (may be null) outlives the channel.
    explicit SocketChannel(int fd, const WakeSignal* wake = nullptr) : FdChannel(fd, wake) {}
    // Closes the socket as Close does, with the libraries' default time-out as stall limit.
    ~SocketChannel() override;

    IoResult Write(std::span<const std::uint8_t> bytes,
                   std::chrono::steady_clock::time_point deadline) override;

    // Hands the socket to the closer (see above), which gives up once the far end has taken
    // nothing for `stallLimit`; the channel is closed afterwards.
    void Close(std::chrono::milliseconds stallLimit);

protected:
    // Sends without raising SIGPIPE when the other side has gone: that is an error here.
    ssize_t WriteSome(std::span<const std::uint8_t> bytes) override;

private:
    std::uint64_t written_ = 0;  // the bytes written in all
    // Where the bytes of the last send that moved any begin, when it was cut short.
    std::optional<std::uint64_t> cutFrom_;
};

}  // namespace maker
