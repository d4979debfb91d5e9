// A bidirectional byte line (serial device, network serial port, TCP socket, simulated USB
// device) as the transfer functions see it, and the reads that end a receive: by the reader
// frame's own length, or, on a raw line, when it falls silent after data.
// Thread-safety: a channel is used by one thread at a time (its library serialises the
// transfers of one handle); the wake signal of its port (wake_signal.h) is the one thing that
// another thread may touch, to end the channel's waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace maker {

// kCancelled: the port's wake signal was raised (the port is being closed).
enum class IoStatus { kOk, kTimeout, kClosed, kError, kTooLong, kBadFrame, kCancelled };

struct IoResult {
    IoStatus status = IoStatus::kOk;
    std::size_t count = 0;  // bytes moved (for kTooLong: the frame's length)
};

class ByteChannel {
public:
    virtual ~ByteChannel() = default;

    // Writes all of `bytes`; a line that takes no more of them is given up at `deadline`
    // (kTimeout, count = the bytes that went out).
    virtual IoResult Write(std::span<const std::uint8_t> bytes,
                           std::chrono::steady_clock::time_point deadline) = 0;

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
// The whole call ends with kTimeout at its deadline (FrameDeadlineAllowance), so that a peer
// that trickles bytes cannot hold the line for a multiple of the time-out; `baud` is the
// line's speed (0 for a line without one of its own).
IoResult ReceiveFrame(ByteChannel& channel, std::span<std::uint8_t> out, int silenceMs,
                      long baud = 0);

// How long a receive of a frame of `length` bytes may take in all: the time-out, plus twice
// the time the frame takes at `baud` (a relay may pass the bytes on in bursts). A line
// without a speed of its own (TCP/IP, USB) counts as the fastest serial line, 115200 baud.
std::chrono::microseconds FrameDeadlineAllowance(int timeoutMs, std::size_t length, long baud);

// Bounds the discarding of pending input in bytes and time: a peer that floods the line must
// not keep the caller draining it.
class DiscardBudget {
public:
    static constexpr std::size_t kMaxBytes = 128 * 1024;  // two of the longest frames
    static constexpr std::chrono::milliseconds kMaxTime{100};

    // Counts `count` bytes discarded; false once either bound is reached.
    bool Spend(std::size_t count);

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::size_t spent_ = 0;
};

// Receives raw bytes: waits at most `timeoutMs` for the first bytes, then takes more as long
// as they follow within `gapMs`, up to the room of `out`, and no longer than the deadline of
// a frame as long as that room.
IoResult ReceiveRaw(ByteChannel& channel, std::span<std::uint8_t> out, int timeoutMs, int gapMs,
                    long baud = 0);

// The quiet gap that ends a raw receive at `baud` bits per second: 20 character times, at
// least 20 ms.
int RawGapMs(long baud);

}  // namespace maker
