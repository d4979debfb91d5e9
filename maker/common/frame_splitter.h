// Cuts a byte stream into reader frames by their announced length. A first byte that cannot
// start a frame is dropped, so the splitter finds its way back into a stream after garbage;
// frames are not checked here (their check bytes are the receiver's business). It holds at
// most one partial frame besides the bytes of the last feed.
// Thread-safety: one splitter per stream, used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace maker {

class FrameSplitter {
public:
    // Appends `bytes` and moves every complete frame to `frames`. Returns how many bytes were
    // dropped because no frame could start with them.
    std::size_t Feed(std::span<const std::uint8_t> bytes,
                     std::vector<std::vector<std::uint8_t>>& frames);
    // Forgets a partial frame (after a silent gap on the line, or after a restart).
    void Clear() { buffer_.clear(); }
    bool HasPartialFrame() const { return !buffer_.empty(); }

private:
    std::vector<std::uint8_t> buffer_;
};

}  // namespace maker
