#include "maker/common/port_transfer.h"

#include "reader/qs_port_errors.h"

namespace maker {

int PortTransfer::Failed(IoStatus status, int writeOrReadOffset) {
    stale_ = true;
    switch (status) {
        case IoStatus::kTimeout:
            return -QS_PORT_ERR_TIMEOUT;
        case IoStatus::kClosed:
            lost_ = true;
            return -QS_PORT_ERR_CLOSED_BY_PEER;
        case IoStatus::kTooLong:
            return -QS_PORT_ERR_ANSWER_TOO_LONG;
        case IoStatus::kBadFrame:
            return -QS_PORT_ERR_FRAME_LENGTH;
        default:
            return -writeOrReadOffset;
    }
}

void PortTransfer::DropStaleInput() {
    if (stale_) {
        channel_.DiscardInput();
        stale_ = false;
    }
}

int PortTransfer::Transmit(std::span<const std::uint8_t> data) {
    DropStaleInput();
    const IoResult written = channel_.Write(data);
    if (written.status != IoStatus::kOk) {
        return Failed(written.status, QS_PORT_ERR_WRITE);
    }
    return static_cast<int>(written.count);
}

int PortTransfer::Receive(std::span<std::uint8_t> buffer, const TransferMode& mode) {
    const IoResult received =
        mode.frames ? ReceiveFrame(channel_, buffer, mode.timeoutMs, mode.baud)
                    : ReceiveRaw(channel_, buffer, mode.timeoutMs, mode.gapMs, mode.baud);
    if (received.status != IoStatus::kOk) {
        return Failed(received.status, QS_PORT_ERR_READ);
    }
    return static_cast<int>(received.count);
}

int PortTransfer::Transceive(std::span<const std::uint8_t> send, std::span<std::uint8_t> answer,
                             const TransferMode& mode) {
    const int written = Transmit(send);
    if (written < 0) {
        return written;
    }
    return Receive(answer, mode);
}

}  // namespace maker
