#include "sim/stream_session.h"

namespace sim {

std::vector<std::uint8_t> StreamSession::Feed(std::span<const std::uint8_t> bytes) {
    const auto now = std::chrono::steady_clock::now();
    if (parser_.HasPartialFrame() && now - lastBytes_ > kInterFrameGap) {
        parser_.Clear();
    }
    lastBytes_ = now;
    frames_.clear();
    parser_.Feed(bytes, frames_);
    std::vector<std::uint8_t> out;
    for (const auto& frame : frames_) {
        const std::vector<std::uint8_t> answer = process_(frame);
        out.insert(out.end(), answer.begin(), answer.end());
    }
    return out;
}

}  // namespace sim
