/*
 * Feed is the session's only data path: it discards a stale partial frame, splits the new bytes
 * into frames, joins each frame's answer in order and, on a paced line, sleeps before returning
 * them.
 */
#include "sim/stream_session.h"

#include <thread>

namespace sim {

void StreamSession::PaceAt(long baud, const std::string& frame) {
    if (pacer_) {
        pacer_->SetLine(baud, frame);
    } else {
        pacer_.emplace(baud, frame);
    }
}

std::vector<std::uint8_t> StreamSession::Feed(std::span<const std::uint8_t> bytes) {
    const auto now = std::chrono::steady_clock::now();
    // The gap is measured from the previous Feed, so a partial frame survives only if its next
    // bytes arrive within 500 ms.
    if (parser_.HasPartialFrame() && now - lastBytes_ > kInterFrameGap) {
        parser_.Clear();
    }
    lastBytes_ = now;
    if (pacer_) {
        pacer_->Received(bytes.size(), now);
    }
    frames_.clear();
    parser_.Feed(bytes, frames_);
    std::vector<std::uint8_t> out;
    for (const auto& frame : frames_) {
        const std::vector<std::uint8_t> answer = process_(frame);
        out.insert(out.end(), answer.begin(), answer.end());
    }
    if (pacer_ && !out.empty()) {
        std::this_thread::sleep_until(pacer_->Send(out.size(), std::chrono::steady_clock::now()));
    }
    return out;
}

}  // namespace sim
