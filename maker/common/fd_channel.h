// Byte channels over file descriptors: a terminal or pseudo-terminal (waits with poll) and a
// stream socket (waits inside recv with a receive time-out, which saves a system call per
// answer). Both own their descriptor.
// Thread-safety: one thread at a time per channel.
#pragma once

#include "maker/common/byte_channel.h"

namespace maker {

class FdChannel : public ByteChannel {
public:
    explicit FdChannel(int fd) : fd_(fd) {}
    ~FdChannel() override;
    FdChannel(const FdChannel&) = delete;
    FdChannel& operator=(const FdChannel&) = delete;

    int fd() const { return fd_; }
    IoResult Write(std::span<const std::uint8_t> bytes) override;

protected:
    IoResult ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) override;
    void DiscardPending() override;

    int fd_;
};

class SocketChannel : public FdChannel {
public:
    explicit SocketChannel(int fd) : FdChannel(fd) {}
    // Sends without raising SIGPIPE when the other side has gone: that is an error here.
    IoResult Write(std::span<const std::uint8_t> bytes) override;

protected:
    IoResult ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) override;

private:
    int receiveTimeoutMs_ = -1;  // the SO_RCVTIMEO in force
};

}  // namespace maker
