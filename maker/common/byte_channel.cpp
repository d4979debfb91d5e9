#include "maker/common/byte_channel.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "maker/common/frame_codec.h"

namespace maker {

namespace {

// The three bytes of an advanced frame's start and length tell every frame's length.
constexpr std::size_t kLengthHeader = 3;
// The speed counted for a line without one of its own.
constexpr long kFastestSerialBaud = 115200;

// The one deadline of a receive: from the time-out and the length it may wait for, which for
// a frame grows to the frame's length once that is known.
class ReceiveDeadline {
public:
    ReceiveDeadline(int timeoutMs, long baud) : timeoutMs_(timeoutMs), baud_(baud) {
        Expect(kLengthHeader);
    }
    void Expect(std::size_t length) {
        end_ = start_ + FrameDeadlineAllowance(timeoutMs_, length, baud_);
    }

    // Reads what arrives within `silenceMs`, but never waits past the deadline: once it has
    // passed, only what has already arrived is taken. Nothing read is kTimeout.
    IoResult Read(ByteChannel& channel, std::span<std::uint8_t> buffer, int silenceMs) const {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now())
                .count();
        const int wait = static_cast<int>(std::clamp<long long>(left, 0, silenceMs));
        const IoResult result = channel.Read(buffer, wait);
        if (result.status == IoStatus::kOk && result.count == 0) {
            return {IoStatus::kTimeout, 0};
        }
        return result;
    }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    const int timeoutMs_;
    const long baud_;
    std::chrono::steady_clock::time_point end_;
};

// Reads the rest of a frame that does not fit its buffer, so that the line stays in step, and
// refuses it.
IoResult DrainLongFrame(ByteChannel& channel, std::span<const std::uint8_t> have,
                        std::size_t length, int silenceMs, const ReceiveDeadline& deadline) {
    std::array<std::uint8_t, 512> sink;
    std::size_t got = have.size();
    while (got < length) {
        const std::size_t want = std::min(sink.size(), length - got);
        const IoResult result = deadline.Read(channel, std::span(sink).first(want), silenceMs);
        if (result.status != IoStatus::kOk) {
            return {result.status, got};
        }
        got += result.count;
    }
    return {IoStatus::kTooLong, length};
}

}  // namespace

IoResult ByteChannel::Read(std::span<std::uint8_t> buffer, int timeoutMs) {
    if (!unread_.empty()) {
        const std::size_t count = std::min(buffer.size(), unread_.size());
        std::memcpy(buffer.data(), unread_.data(), count);
        unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(count));
        return {IoStatus::kOk, count};
    }
    return ReadSome(buffer, timeoutMs);
}

void ByteChannel::Unread(std::span<const std::uint8_t> bytes) {
    unread_.insert(unread_.begin(), bytes.begin(), bytes.end());
}

void ByteChannel::DiscardInput() {
    unread_.clear();
    DiscardPending();
}

std::chrono::microseconds FrameDeadlineAllowance(int timeoutMs, std::size_t length, long baud) {
    constexpr long long kBitsPerCharacter = 11;  // start, 8 data, parity, stop
    const long long bitsPerSecond = baud > 0 ? baud : kFastestSerialBaud;
    const long long lineMicroseconds =
        static_cast<long long>(length) * kBitsPerCharacter * 1'000'000 / bitsPerSecond;
    return std::chrono::milliseconds(std::max(timeoutMs, 0)) +
           std::chrono::microseconds(2 * lineMicroseconds);
}

bool DiscardBudget::Spend(std::size_t count) {
    spent_ += count;
    return spent_ < kMaxBytes && std::chrono::steady_clock::now() - start_ < kMaxTime;
}

IoResult ReceiveFrame(ByteChannel& channel, std::span<std::uint8_t> out, int silenceMs, long baud) {
    // The frame is read straight into `out` (a small staging buffer stands in for a tiny
    // one); bytes read beyond the frame are put back for the next receive.
    std::array<std::uint8_t, 64> staging;
    const std::span<std::uint8_t> work = out.size() >= staging.size() ? out : std::span(staging);
    ReceiveDeadline deadline(silenceMs, baud);
    std::size_t have = 0;
    int expected = 0;
    for (;;) {
        if (expected == 0) {
            expected = AnnouncedFrameLength(work.first(have));
            if (expected < 0) {
                channel.Unread(work.first(have));
                return {IoStatus::kBadFrame, have};
            }
            if (expected > 0) {
                deadline.Expect(static_cast<std::size_t>(expected));
            }
        }
        if (expected > 0 && static_cast<std::size_t>(expected) > work.size()) {
            return DrainLongFrame(channel, work.first(have), static_cast<std::size_t>(expected),
                                  silenceMs, deadline);
        }
        if (expected > 0 && have >= static_cast<std::size_t>(expected)) {
            break;
        }
        const IoResult result = deadline.Read(channel, work.subspan(have), silenceMs);
        if (result.status != IoStatus::kOk) {
            return {result.status, have};
        }
        have += result.count;
    }
    const std::size_t length = static_cast<std::size_t>(expected);
    if (have > length) {
        channel.Unread(work.subspan(length, have - length));
    }
    if (length > out.size()) {
        return {IoStatus::kTooLong, length};
    }
    if (work.data() != out.data()) {
        std::memcpy(out.data(), work.data(), length);
    }
    return {IoStatus::kOk, length};
}

IoResult ReceiveRaw(ByteChannel& channel, std::span<std::uint8_t> out, int timeoutMs, int gapMs,
                    long baud) {
    ReceiveDeadline deadline(timeoutMs, baud);
    deadline.Expect(out.size());
    std::size_t have = 0;
    int wait = timeoutMs;
    while (have < out.size()) {
        const IoResult result = deadline.Read(channel, out.subspan(have), wait);
        if (result.status == IoStatus::kTimeout) {
            break;
        }
        if (result.status != IoStatus::kOk) {
            return have > 0 && result.status == IoStatus::kClosed ? IoResult{IoStatus::kOk, have}
                                                                  : IoResult{result.status, have};
        }
        have += result.count;
        wait = gapMs;
    }
    return {have > 0 ? IoStatus::kOk : IoStatus::kTimeout, have};
}

int RawGapMs(long baud) {
    if (baud <= 0) {
        return 20;
    }
    const long charTimesMs = 20L * 11L * 1000L / baud;
    return static_cast<int>(std::max(20L, charTimesMs + 1));
}

}  // namespace maker
