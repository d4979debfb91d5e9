// One connection of the TCP/IP library: the socket, the host and port it was made to, and its
// time-out.
// Thread-safety: all members are safe to call from any thread; one lock serialises the
// transfers on the socket, and no call holds it past its time-out or past Close. Close ends a
// transfer under way at once (its waits are cut short, and it fails) and hands the socket to
// the closer (socket_closer.h) under the lock: a call that gets the lock once the close has
// begun (it found the connection before it was closed) fails with
// QS_PORT_ERR_CLOSED_DURING_CALL without touching the socket.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "maker/common/fd_channel.h"
#include "maker/common/port_transfer.h"
#include "maker/common/wake_signal.h"

namespace maker::qstcp {

class TcpConnection {
public:
    TcpConnection(int fd, std::string host, int port);
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    const std::string& host() const { return host_; }
    int port() const { return port_; }
    int timeoutMs() const { return timeoutMs_; }
    void set_timeoutMs(int timeoutMs) { timeoutMs_ = timeoutMs; }

    // The number of bytes moved, else the negative QS_PORT_ERR_... offset.
    int Transceive(std::span<const std::uint8_t> send, std::span<std::uint8_t> answer);
    int Transmit(std::span<const std::uint8_t> data);
    int Receive(std::span<std::uint8_t> buffer);

    // True once the peer has closed the connection, or it was closed.
    bool Lost();
    // True the first time it is asked after the peer closed the connection.
    bool TakeLoss();

    // Ends a transfer under way at once, waits for it to return and hands the socket to the
    // closer, which gives up once the peer has taken nothing for the time-out.
    void Close();

private:
    // Runs `transfer` on the socket under the lock, unless the close has begun.
    template <typename Transfer>
    int OnOpenSocket(Transfer transfer);
    TransferMode Mode() const { return {timeoutMs_.load(), true, 0}; }

    std::mutex mutex_;
    WakeSignal wake_;  // before the channel, which it outlives
    std::unique_ptr<SocketChannel> channel_;
    std::unique_ptr<PortTransfer> transfer_;  // null, as the channel, once closed
    const std::string host_;
    const int port_;
    std::atomic<int> timeoutMs_{3000};
};

}  // namespace maker::qstcp
