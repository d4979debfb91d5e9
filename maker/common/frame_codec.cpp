/*
 * Builds and checks reader frames. The announced length decides both format and size, and the
 * CRC-16 covers every byte from the first header byte through the payload. AnnouncedFrameLength
 * also serves the stream readers, so it answers 0 for a prefix too short to tell and -1 for a
 * length no frame can have.
 */
#include "maker/common/frame_codec.h"

#include "maker/common/crc16.h"

namespace maker {

bool FitsFormat(FrameFormat format, std::size_t payloadLength) {
    const std::size_t limit = format == FrameFormat::kStandard ? kMaxStandardFrame : kMaxFrame;
    const std::size_t overhead =
        format == FrameFormat::kStandard ? kStandardOverhead : kAdvancedOverhead;
    // Example: a standard payload may be up to 255 - 5 = 250 bytes, an advanced one up to 65535 -
    // 7 = 65528.
    return payloadLength <= limit - overhead;
}

void AppendCheckBytes(std::vector<std::uint8_t>& frame) {
    const std::uint16_t crc = Crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

void AppendFrame(std::vector<std::uint8_t>& out, FrameFormat format, std::uint8_t busAddress,
                 std::uint8_t controlByte, std::span<const std::uint8_t> payload) {
    const std::size_t start = out.size();
    if (format == FrameFormat::kAdvanced) {
        const std::size_t length = payload.size() + kAdvancedOverhead;
        out.push_back(kAdvancedStart);
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    } else {
        // The single length byte counts the whole frame; the caller must have checked FitsFormat,
        // since only a payload of at most 250 bytes fits here.
        out.push_back(static_cast<std::uint8_t>(payload.size() + kStandardOverhead));
    }
    out.push_back(busAddress);
    out.push_back(controlByte);
    out.insert(out.end(), payload.begin(), payload.end());
    const std::uint16_t crc =
        Crc16(std::span<const std::uint8_t>(out.data() + start, out.size() - start));
    out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
}

int AnnouncedFrameLength(std::span<const std::uint8_t> prefix) {
    if (prefix.empty()) {
        return 0;
    }
    // A standard frame is at least 5 bytes long, so a first byte of 0x02 always starts an
    // advanced frame.
    if (prefix[0] == kAdvancedStart) {
        if (prefix.size() < 3) {
            return 0;
        }
        const int length = (prefix[1] << 8) | prefix[2];
        // Example: 02 00 05 announces 5 bytes, fewer than the 7 of an advanced header with check
        // bytes, so the answer is -1.
        return length < static_cast<int>(kAdvancedOverhead) ? -1 : length;
    }
    return prefix[0] < kStandardOverhead ? -1 : prefix[0];
}

FrameError ParseFrame(std::span<const std::uint8_t> frame, FrameView* view) {
    const int announced = AnnouncedFrameLength(frame);
    // A standard first byte yields a length even from a single byte, so the size check turns a
    // frame shorter than 5 bytes into kTooShort rather than a mismatch.
    if (announced == 0 || frame.size() < kStandardOverhead) {
        return FrameError::kTooShort;
    }
    if (announced < 0 || static_cast<std::size_t>(announced) != frame.size()) {
        return FrameError::kLengthMismatch;
    }
    const std::size_t body = frame.size() - 2;
    const std::uint16_t crc = Crc16(frame.first(body));
    if (frame[body] != (crc & 0xFF) || frame[body + 1] != (crc >> 8)) {
        return FrameError::kChecksum;
    }
    const bool advanced = frame[0] == kAdvancedStart;
    const std::size_t header = advanced ? 3 : 1;
    view->format = advanced ? FrameFormat::kAdvanced : FrameFormat::kStandard;
    view->busAddress = frame[header];
    view->controlByte = frame[header + 1];
    // The payload lies between the control byte and the check bytes; in a 7-byte advanced frame it
    // is empty.
    view->payload = frame.subspan(header + 2, body - header - 2);
    return FrameError::kNone;
}

}  // namespace maker
