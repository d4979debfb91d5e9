/*
 * Appends each feed to the buffer and scans it from the front, cutting out every complete frame by
 * its announced length, then erases the consumed bytes once per call.
 */
#include "maker/common/frame_splitter.h"

#include "maker/common/frame_codec.h"

namespace maker {

std::size_t FrameSplitter::Feed(std::span<const std::uint8_t> bytes,
                                std::vector<std::vector<std::uint8_t>>& frames) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    std::size_t start = 0;
    std::size_t dropped = 0;
    while (start < buffer_.size()) {
        const int length =
            AnnouncedFrameLength(std::span<const std::uint8_t>(buffer_).subspan(start));
        if (length < 0) {
            // Resynchronises one byte at a time: a stray 0x01, below the 5-byte minimum, is
            // dropped and the scan retries at the next byte.
            ++start;  // no frame starts here
            ++dropped;
            continue;
        }
        // A partial frame, or a 0x02 start whose length bytes have not arrived, stays buffered for
        // the next feed.
        if (length == 0 || buffer_.size() - start < static_cast<std::size_t>(length)) {
            break;
        }
        frames.emplace_back(buffer_.begin() + static_cast<std::ptrdiff_t>(start),
                            buffer_.begin() + static_cast<std::ptrdiff_t>(start) + length);
        start += static_cast<std::size_t>(length);
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start));
    return dropped;
}

}  // namespace maker
