// The transfer calls that the serial, USB and TCP/IP libraries share (Transceive, Transmit,
// Receive) on one byte channel. Results are the number of bytes moved or the negative
// QS_PORT_ERR_... offset; each library turns an offset into its own error code.
// A request that follows a time-out waits until the line has been quiet for a short while
// (clamped to 50..100 ms, the failed receive's time-out within that), discarding the late
// answer that may still arrive, so that it is never taken for the answer to the next request.
// A request that the line does not take is given up once the line has had the time to carry
// it at its settings, plus the time-out (WriteAllowance); what went out by then is told by
// sent().
// Thread-safety: the caller holds the lock of the channel's port.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "maker/common/byte_channel.h"

namespace maker {

struct TransferMode {
    int timeoutMs = 3000;       // how long a silent line is waited for
    bool frames = true;         // a receive ends with the reader frame, else when the line is quiet
    int gapMs = 20;             // the quiet gap that ends a raw receive
    long baud = 0;              // the line's speed; 0 for a line without one (TCP/IP, USB)
    int bitsPerCharacter = 11;  // start, data, parity and stop bits of a character on the line
};

// How long a write of `length` bytes may wait for the line to take them: the time the line
// needs to carry them at its speed and character frame, plus the time-out; on a line without
// a speed of its own (TCP/IP, USB) the time-out alone.
std::chrono::nanoseconds WriteAllowance(const TransferMode& mode, std::size_t length);

class PortTransfer {
public:
    explicit PortTransfer(ByteChannel& channel) : channel_(channel) {}

    int Transceive(std::span<const std::uint8_t> send, std::span<std::uint8_t> answer,
                   const TransferMode& mode);
    int Transmit(std::span<const std::uint8_t> data, const TransferMode& mode);
    int Receive(std::span<std::uint8_t> buffer, const TransferMode& mode);

    // The bytes of the last request that went out (all of them, unless its write failed).
    std::size_t sent() const { return sent_; }

    // True once the other side has closed the line.
    bool lost() const { return lost_; }
    // True the first time it is asked after the line was lost (to report the loss once).
    bool TakeLoss() {
        const bool news = lost_ && !lossTaken_;
        lossTaken_ = lossTaken_ || lost_;
        return news;
    }

private:
    int Failed(IoStatus status, int writeOrReadOffset);
    // Before a request: drops what a failed transfer left behind. After a time-out the answer
    // may still be on its way; taken for the answer to the next request it would put every
    // later answer out of step, so the line must first stay quiet for a while.
    void DropStaleInput();
    void WaitForQuietLine(int quietMs);

    ByteChannel& channel_;
    bool stale_ = false;         // a failed transfer may have left an answer behind
    int lateAnswerQuietMs_ = 0;  // after a time-out: how long the line must stay quiet
    bool lost_ = false;
    bool lossTaken_ = false;
    std::size_t sent_ = 0;
};

}  // namespace maker
