// One byte stream into the simulated reader (a TCP/IP or USB connection, a pseudo-terminal,
// a network serial port): cuts it into request frames, hands each to the simulator and
// returns the answers to send. A partial frame is forgotten after a silent gap, as a reader's
// receiver does. A paced session (a serial line) holds its answers back until the line would
// have carried them (see LinePacer).
// Thread-safety: one session per stream, used by that stream's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "maker/common/frame_splitter.h"
#include "sim/line_pacer.h"

namespace sim {

// Answers one frame (empty: no answer); the simulator behind it holds its own lock.
using FrameProcessor = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>;

class StreamSession {
public:
    explicit StreamSession(FrameProcessor process) : process_(std::move(process)) {}

    // Feeds received bytes; returns what is to be sent back (answers in order), once a paced
    // line would have carried it.
    std::vector<std::uint8_t> Feed(std::span<const std::uint8_t> bytes);
    void Clear() { parser_.Clear(); }
    // Paces the session from now on at this line setting.
    void PaceAt(long baud, const std::string& frame);

private:
    static constexpr std::chrono::milliseconds kInterFrameGap{500};
    FrameProcessor process_;
    maker::FrameSplitter parser_;
    std::vector<std::vector<std::uint8_t>> frames_;
    std::chrono::steady_clock::time_point lastBytes_{};
    std::optional<LinePacer> pacer_;
};

}  // namespace sim
