// The frames a reader in notification mode sends on its own, one round of each kind:
//   0x22  the buffered-read records of the tags in the field, laid out as the 0x22 answer
//         (status 0x92 without data for an empty field);
//   0x74  the input byte, as 0x74 reads it (without polling the button);
//   0x6E  a short block (diagnostic mode 0x20 and its 30 bytes), then the long form of every
//         mode: the device ID (4 bytes, most significant first), a count and per mode its byte
//         and 30 data bytes;
//   0x77  the status report of 17 bytes: four 32-bit values, most significant byte first (the
//         round's number, the tags in the field, the reader type, the firmware version as
//         major << 16 | minor << 8 | revision), then the input byte.
// Each goes out in the standard frame when it fits (the advanced one for an advanced-only
// reader), with status 0x00 unless said otherwise.
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim_options.h"
#include "sim/transponder_field.h"

namespace sim {

std::vector<std::vector<std::uint8_t>> NotificationFrames(const SimOptions& options,
                                                          const TransponderField& field,
                                                          std::uint32_t round);

}  // namespace sim
