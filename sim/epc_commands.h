// The EPC commands (0xB3) and the custom UHF commands of the chip makers 0x04, 0x16 and 0x36
// (0xB4) on the EPC Class 1 Gen 2 tags of the simulated field.
//
// A request names its tag by address mode: 0 the first tag in the field, 1 the tag whose EPC
// is the UID sent (or whose TID it is, for a tag that reports EPC and TID), 2 the selected
// one. A request whose layout does not add up is answered 0x81, an unknown command 0x82, a
// tag that is not there 0x01, and a bank access the tag refuses 0x95 with the tag's error code
// (and, for a block write, the block number).
//
// Thread-safety: none; the Simulator's lock guards the field that owns the tags.
#pragma once

#include <vector>

#include "sim/reader_command.h"
#include "sim/transponder_field.h"

namespace sim {

// Error codes of an EPC Class 1 Gen 2 tag, the first byte of an answer 0x95.
constexpr std::uint8_t kGen2ErrorMemoryOverrun = 0x03;
constexpr std::uint8_t kGen2ErrorMemoryLocked = 0x04;

Reply EpcCommand(std::vector<SimTag>& tags, const Command& command);
Reply CustomUhfCommand(std::vector<SimTag>& tags, const Command& command);

}  // namespace sim
