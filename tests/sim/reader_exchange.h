// One request to the simulated reader's engine without a line (SimulatedReader::Answer), for
// the tests of the engine: the reader of a type as it starts, a reader command or a
// flash-loader frame framed as the program frames it, and what came back: the status, the
// data and the outage the answer announces.
//
// Thread-safety: none; a test owns its reader.
#pragma once

#include <cstdint>
#include <vector>

#include "maker/common/frame_codec.h"
#include "sim/flash_codes.h"
#include "sim/reader_profile.h"
#include "sim/simulated_reader.h"

namespace sim_test {

using Bytes = std::vector<std::uint8_t>;

struct Answered {
    bool answered = false;
    std::uint8_t bus = 0;
    std::uint8_t status = 0xFF;
    Bytes data;
    sim::Outage outage;
};

inline sim::SimulatedReader Reader(const sim::SimOptions& options) {
    return sim::SimulatedReader(options, *sim::ProfileOfType(options.readerType));
}

inline Answered Ask(sim::SimulatedReader& reader, std::uint8_t control, const Bytes& data = {},
                    std::uint8_t bus = 0xFF,
                    maker::FrameFormat format = maker::FrameFormat::kStandard) {
    Bytes frame;
    maker::AppendFrame(frame, format, bus, control, data);
    Answered result;
    const Bytes answer = reader.Answer(frame, &result.outage);
    maker::FrameView view;
    if (answer.empty() || maker::ParseFrame(answer, &view) != maker::FrameError::kNone) {
        return result;
    }
    result.answered = true;
    result.bus = view.busAddress;
    result.status = view.payload[0];
    result.data.assign(view.payload.begin() + 1, view.payload.end());
    return result;
}

// A flash-loader frame in the advanced frame: target, function, flags, package number (high
// byte first), package.
inline Answered Loader(sim::SimulatedReader& reader, std::uint8_t target, std::uint8_t function,
                       std::uint8_t flags = 0, unsigned number = 0, const Bytes& package = {}) {
    Bytes data = {target, function, flags, static_cast<std::uint8_t>(number >> 8),
                  static_cast<std::uint8_t>(number & 0xFF)};
    data.insert(data.end(), package.begin(), package.end());
    return Ask(reader, sim::kFlashControlByte, data, 0xFF, maker::FrameFormat::kAdvanced);
}

}  // namespace sim_test
