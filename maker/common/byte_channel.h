// A bidirectional byte line (serial device, network serial port, TCP socket, simulated USB
// device) as the transfer functions see it, and the reads that end a receive: by the reader
// frame's own length, or, on a raw line, when it falls silent after data.
// Thread-safety: a channel is used by one thread at a time (its library serialises the
// transfers of one handle).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace maker {

enum class IoStatus { kOk, kTimeout, kClosed, kError, kTooLong, kBadFrame };

struct IoResult {
    IoStatus status = IoStatus::kOk;
    std::size_t count = 0;  // bytes moved (for kTooLong: the frame's length)
};

class ByteChannel {
public:
    virtual ~ByteChannel() = default;

    // Writes all of `bytes`.
    virtual IoResult Write(std::span<const std::uint8_t> bytes) = 0;

    // Reads what has arrived, waiting at most `timeoutMs` (0: do not wait) for the first byte;
    // bytes put back with Unread come first.
    IoResult Read(std::span<std::uint8_t> buffer, int timeoutMs);

    // Keeps bytes that were read beyond a frame for the next read.
    void Unread(std::span<const std::uint8_t> bytes);

    // Drops everything that has arrived but was not read (stale answers after a time-out).
    void DiscardInput();

protected:
    virtual IoResult ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) = 0;
    virtual void DiscardPending() = 0;

private:
    std::vector<std::uint8_t> unread_;
};

// Receives one reader frame into `out`: it ends as soon as the frame's announced length is
// complete; `silenceMs` bounds each wait for the next bytes. A frame longer than `out` is read
// to its end and refused (kTooLong, count = its length); an impossible length is kBadFrame.
IoResult ReceiveFrame(ByteChannel& channel, std::span<std::uint8_t> out, int silenceMs);

// Receives raw bytes: waits at most `timeoutMs` for the first bytes, then takes more as long
// as they follow within `gapMs`, up to the room of `out`.
IoResult ReceiveRaw(ByteChannel& channel, std::span<std::uint8_t> out, int timeoutMs, int gapMs);

// The quiet gap that ends a raw receive at `baud` bits per second: 20 character times, at
// least 20 ms.
int RawGapMs(long baud);

}  // namespace maker
