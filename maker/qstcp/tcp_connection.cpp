/*
 * Runs each transfer of one TCP connection under a single lock, through a PortTransfer bound to
 * the socket channel. Close raises the wake signal first, so that a transfer waiting on the peer
 * returns. It then takes the lock, drops the transfer and hands the channel to its Close. After
 * that, every later transfer fails with QS_PORT_ERR_CLOSED_DURING_CALL.
 */
#include "maker/qstcp/tcp_connection.h"

#include "reader/qs_port_errors.h"

namespace maker::qstcp {

TcpConnection::TcpConnection(int fd, std::string host, int port)
    : channel_(std::make_unique<SocketChannel>(fd, &wake_)),
      transfer_(std::make_unique<PortTransfer>(*channel_)),
      host_(std::move(host)),
      port_(port) {}

template <typename Transfer>
int TcpConnection::OnOpenSocket(Transfer transfer) {
    std::lock_guard lock(mutex_);
    // Tests the signal, not transfer_, because Close raises it before taking the lock; a call
    // queued behind Close therefore fails as well.
    if (wake_.raised()) {
        return -QS_PORT_ERR_CLOSED_DURING_CALL;
    }
    return transfer(*transfer_);
}

int TcpConnection::Transceive(std::span<const std::uint8_t> send, std::span<std::uint8_t> answer) {
    return OnOpenSocket(
        [&](PortTransfer& transfer) { return transfer.Transceive(send, answer, Mode()); });
}

int TcpConnection::Transmit(std::span<const std::uint8_t> data) {
    return OnOpenSocket([&](PortTransfer& transfer) { return transfer.Transmit(data, Mode()); });
}

int TcpConnection::Receive(std::span<std::uint8_t> buffer) {
    return OnOpenSocket([&](PortTransfer& transfer) { return transfer.Receive(buffer, Mode()); });
}

bool TcpConnection::Lost() {
    std::lock_guard lock(mutex_);
    return !transfer_ || transfer_->lost();
}

bool TcpConnection::TakeLoss() {
    std::lock_guard lock(mutex_);
    return transfer_ && transfer_->TakeLoss();
}

void TcpConnection::Close() {
    // Without the lock: a transfer that waits on the peer holds it, and ends once woken.
    wake_.Raise();
    std::lock_guard lock(mutex_);
    // The transfer goes first because it refers to *channel_.
    transfer_.reset();
    if (channel_) {
        channel_->Close(std::chrono::milliseconds(timeoutMs_.load()));
        channel_.reset();
    }
}

}  // namespace maker::qstcp
