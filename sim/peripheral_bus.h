// The devices on the simulated reader's own bus (page 0x61), which answer the frames that the
// reader passes on to them with the piggyback command 0x9F: their pages 0x00, 0x10 and 0x60,
// their diagnostic errors (0x6E mode 0x04) and states (mode 0xE0), the presence poll 0x77 and
// the start of their flash loader 0x55.
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/reader_profile.h"

namespace sim {

// The answer frame of the device that `innerFrame` is addressed to, or nothing when no device
// of the list has that address or the frame is broken.
std::optional<std::vector<std::uint8_t>> PeripheralAnswer(
    const std::vector<PeripheralDevice>& devices, std::span<const std::uint8_t> innerFrame);

}  // namespace sim
