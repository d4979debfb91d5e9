// One connection of the TCP/IP library: the socket, the host and port it was made to, its
// receive time-out, and the lock that serialises its transfers.
// Thread-safety: `mutex` guards the channel and the transfer state; the settings are atomic.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "maker/common/fd_channel.h"
#include "maker/common/port_transfer.h"

namespace maker::qstcp {

struct TcpConnection {
    TcpConnection(int fd, std::string host, int port)
        : channel(fd), transfer(channel), host(std::move(host)), port(port) {}

    std::mutex mutex;
    SocketChannel channel;
    PortTransfer transfer;
    const std::string host;
    const int port;
    std::atomic<int> timeoutMs{3000};
};

}  // namespace maker::qstcp
