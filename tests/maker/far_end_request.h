// The request that the test far ends answer (RecordingFarEnd), and their answer: a request of the
// reader protocol (0x52 to bus address 255). Shared by the tests and the probe programs they run.
// Thread-safety: constants and a pure function.
#pragma once

#include <cstdint>
#include <vector>

#include "maker/common/frame_codec.h"

namespace vorn_test {

inline const std::vector<std::uint8_t> kFarEndRequest = {0x05, 0xFF, 0x52, 0xD9, 0x8E};

inline std::vector<std::uint8_t> FarEndAnswer() {
    std::vector<std::uint8_t> answer;
    maker::AppendFrame(answer, maker::FrameFormat::kStandard, 0x00, 0x52,
                       std::vector<std::uint8_t>{0x00, 0x05});
    return answer;
}

}  // namespace vorn_test
