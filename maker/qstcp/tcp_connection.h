// One connection of the TCP/IP library: the socket, the host and port it was made to, its
// time-out, the lock that serialises its transfers, and the wake signal with which a
// disconnect ends the waits of a transfer under way at once.
// Thread-safety: `mutex` guards the channel and the transfer state; the settings are atomic;
// `wake` may be raised from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "maker/common/fd_channel.h"
#include "maker/common/port_transfer.h"
#include "maker/common/wake_signal.h"

namespace maker::qstcp {

struct TcpConnection {
    TcpConnection(int fd, std::string host, int port)
        : channel(fd, &wake), transfer(channel), host(std::move(host)), port(port) {}

    std::mutex mutex;
    WakeSignal wake;
    SocketChannel channel;
    PortTransfer transfer;
    const std::string host;
    const int port;
    std::atomic<int> timeoutMs{3000};
};

}  // namespace maker::qstcp
