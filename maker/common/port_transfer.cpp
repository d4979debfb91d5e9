#include "maker/common/port_transfer.h"

#include <algorithm>
#include <array>

#include "reader/qs_port_errors.h"

namespace maker {
namespace {

// How long the line must stay quiet after a time-out: as long as the receive that timed out
// waited, but at least what a late answer of a short time-out needs to arrive, and at most
// what keeps a search over many line settings quick.
constexpr int kMinLateAnswerQuietMs = 50;
constexpr int kMaxLateAnswerQuietMs = 100;

}  // namespace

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
        case IoStatus::kCancelled:
            return -QS_PORT_ERR_CLOSED_DURING_CALL;
        default:
            return -writeOrReadOffset;
    }
}

void PortTransfer::DropStaleInput() {
    if (!stale_) {
        return;
    }
    if (lateAnswerQuietMs_ > 0 && !lost_) {
        WaitForQuietLine(lateAnswerQuietMs_);
    }
    channel_.DiscardInput();
    stale_ = false;
    lateAnswerQuietMs_ = 0;
}

void PortTransfer::WaitForQuietLine(int quietMs) {
    // A line that keeps talking is drained no further than any other discard.
    DiscardBudget budget;
    std::array<std::uint8_t, 256> sink;
    for (;;) {
        const IoResult late = channel_.Read(sink, quietMs);
        if (late.status != IoStatus::kOk || late.count == 0 || !budget.Spend(late.count)) {
            return;
        }
    }
}

std::chrono::nanoseconds WriteAllowance(const TransferMode& mode, std::size_t length) {
    const auto timeout = std::chrono::milliseconds(std::max(mode.timeoutMs, 0));
    if (mode.baud <= 0) {
        return timeout;
    }
    // Whole seconds and the rest apart, so that no length overflows the product.
    constexpr long long kNanosecondsPerSecond = 1'000'000'000;
    const long long bits = static_cast<long long>(length) * mode.bitsPerCharacter;
    return timeout + std::chrono::nanoseconds(bits / mode.baud * kNanosecondsPerSecond +
                                              bits % mode.baud * kNanosecondsPerSecond / mode.baud);
}

int PortTransfer::Transmit(std::span<const std::uint8_t> data, const TransferMode& mode) {
    sent_ = 0;
    DropStaleInput();
    const IoResult written =
        channel_.Write(data, std::chrono::steady_clock::now() + WriteAllowance(mode, data.size()));
    sent_ = written.count;
    if (written.status == IoStatus::kTimeout) {
        stale_ = true;
        return -QS_PORT_ERR_WRITE_TIMEOUT;
    }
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
        if (received.status == IoStatus::kTimeout) {
            lateAnswerQuietMs_ =
                std::clamp(mode.timeoutMs, kMinLateAnswerQuietMs, kMaxLateAnswerQuietMs);
        }
        return Failed(received.status, QS_PORT_ERR_READ);
    }
    return static_cast<int>(received.count);
}

int PortTransfer::Transceive(std::span<const std::uint8_t> send, std::span<std::uint8_t> answer,
                             const TransferMode& mode) {
    const int written = Transmit(send, mode);
    if (written < 0) {
        return written;
    }
    return Receive(answer, mode);
}

}  // namespace maker
