#include "sim/flash_profile.h"

#include <algorithm>
#include <initializer_list>

namespace sim {
namespace {

struct FlashFamily {
    std::initializer_list<std::uint32_t> types;
    FlashProfile profile;
};

// The program's update procedure for each family re-connects exactly the ports named here, so
// a port that drops where the program keeps it open (or the other way round) shows up in its
// tests. Package lengths stay within what each procedure accepts.
const FlashFamily kFamilies[] = {
    // Desktop readers and reader modules with a TCP/IP reconnection after 0x55.
    {{54, 77, 55}, {1024, true, true}},
    // Desktop readers and modules that keep their TCP/IP socket through the whole update,
    // the reboot after the reset included.
    {{50, 51, 52, 102, 103}, {1024, true, false, true}},
    {{20}, {256, true, false, true}},
    // Long-range and module readers with firmware banks.
    {{45, 46, 91, 101, 130, 131, 351, 607, 863}, {1024, true, true}},
    // Readers of the flash-loader-restart family.
    {{82, 83, 84, 85, 87, 100, 120}, {256, true, false}},
    {{86, 110}, {256, true, false, true}},
    {{89, 111, 113, 114, 115, 140, 112}, {256, true, true}},
    {{43}, {512, true, true}},
    // Readers that keep every connection through the whole update.
    {{13, 14, 15}, {256, false, false, true, true}},
    // Handheld readers: TBJ63 keeps its TCP/IP socket through the whole update; TBJ71 drops it
    // when its loader starts (unless it is new enough to keep it, see handheld.h).
    {{62, 63}, {256, true, false, true}},
    {{64}, {1024, true, true}},
    // Long-range readers whose loader writes the flash after the upload; their connections
    // stay through the update.
    {{42, 92, 93}, {4096, false, false, true, true, true}},
};

}  // namespace

FlashProfile FlashProfileOfType(std::uint32_t type) {
    for (const FlashFamily& family : kFamilies) {
        if (std::find(family.types.begin(), family.types.end(), type) != family.types.end()) {
            return family.profile;
        }
    }
    return {};
}

}  // namespace sim
