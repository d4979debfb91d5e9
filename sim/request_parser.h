// Cuts the byte stream that reaches the simulated reader into request frames by their
// announced length. A first byte that cannot start a frame is dropped, so the parser finds
// its way back into a stream after garbage; frames are checked by the reader, not here.
// Thread-safety: one parser per stream, used by one thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

class RequestParser {
public:
    // Appends `bytes` and moves every complete frame to `frames`.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<std::vector<std::uint8_t>>& frames);
    // Forgets a partial frame (after a silent gap on the line, or after a restart).
    void Clear() { buffer_.clear(); }
    bool HasPartialFrame() const { return !buffer_.empty(); }

private:
    std::vector<std::uint8_t> buffer_;
};

}  // namespace sim
