// Reader frames: building, measuring and parsing. The advanced frame is 0x02, a 16-bit length
// (most significant byte first, counting the whole frame), bus address, control byte, payload,
// two check bytes; the standard frame is one length byte, bus address, control byte, payload,
// two check bytes. The payload of an answer starts with the status byte.
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace maker {

enum class FrameFormat { kStandard, kAdvanced };

constexpr std::uint8_t kAdvancedStart = 0x02;
constexpr std::size_t kStandardOverhead = 5;
constexpr std::size_t kAdvancedOverhead = 7;
constexpr std::size_t kMaxStandardFrame = 255;
constexpr std::size_t kMaxFrame = 65535;

// Appends a complete frame to `out`. The payload must fit the format (see FitsFormat).
void AppendFrame(std::vector<std::uint8_t>& out, FrameFormat format, std::uint8_t busAddress,
                 std::uint8_t controlByte, std::span<const std::uint8_t> payload);
bool FitsFormat(FrameFormat format, std::size_t payloadLength);

// Appends the two check bytes over everything already in `frame`.
void AppendCheckBytes(std::vector<std::uint8_t>& frame);

// The whole length that a frame beginning with `prefix` announces: 0 while the prefix is too
// short to tell, -1 when the announced length cannot be a frame.
int AnnouncedFrameLength(std::span<const std::uint8_t> prefix);

struct FrameView {
    FrameFormat format = FrameFormat::kStandard;
    std::uint8_t busAddress = 0;
    std::uint8_t controlByte = 0;
    std::span<const std::uint8_t> payload;  // status and data of an answer, data of a request
};

enum class FrameError { kNone, kTooShort, kLengthMismatch, kChecksum };

// Parses exactly one frame; the view points into `frame`.
FrameError ParseFrame(std::span<const std::uint8_t> frame, FrameView* view);

}  // namespace maker
