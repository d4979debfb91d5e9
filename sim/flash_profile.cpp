#include "sim/flash_profile.h"

#include <algorithm>
#include <initializer_list>

#include "sim/flash_codes.h"

namespace sim {
namespace {

struct FlashFamily {
    std::initializer_list<std::uint32_t> types;
    FlashProfile profile;
};

constexpr std::uint32_t Numbered(std::initializer_list<std::uint8_t> targets) {
    std::uint32_t bits = 0;
    for (const std::uint8_t target : targets) {
        bits |= 1u << target;
    }
    return bits;
}

// The program's update procedure for each family re-connects exactly the ports named here, so
// a port that drops where the program keeps it open (or the other way round) shows up in its
// tests. Package lengths stay within what each procedure accepts. The loaders count the
// packages of an upload where the family's procedure is told to number them, and refuse an
// upload of the other form.
const FlashFamily kFamilies[] = {
    // Desktop readers and reader modules with a TCP/IP reconnection after 0x55.
    {{54, 77, 55}, {.packetLength = 1024, .tcpDropsOnStart = true}},
    // Desktop readers and modules that keep their TCP/IP socket through the whole update,
    // the reboot after the reset included.
    {{50, 51, 52, 102, 103},
     {.packetLength = 1024, .tcpKeptOnReset = true, .numberedTargets = Numbered({kTargetRfc})}},
    {{20}, {.packetLength = 256, .tcpKeptOnReset = true}},
    // Long-range and module readers with firmware banks.
    {{45, 46, 91, 101, 130, 131, 351, 607, 863},
     {.packetLength = 1024, .tcpDropsOnStart = true, .numberedTargets = Numbered({kTargetRfc})}},
    // Readers of the flash-loader-restart family; of them only the WrisGo counts its packages.
    {{82, 83, 84, 85, 87, 100, 120}, {.packetLength = 256}},
    {{86, 110}, {.packetLength = 256, .tcpKeptOnReset = true}},
    {{89, 111, 113, 114, 115, 112}, {.packetLength = 256, .tcpDropsOnStart = true}},
    {{140},
     {.packetLength = 256, .tcpDropsOnStart = true, .numberedTargets = Numbered({kTargetRfc})}},
    {{43}, {.packetLength = 512, .tcpDropsOnStart = true}},
    // Readers that keep every connection through the whole update.
    {{13, 14, 15},
     {.packetLength = 256,
      .usbReenumeratesOnStart = false,
      .tcpKeptOnReset = true,
      .usbKeptOnReset = true}},
    // Handheld readers: TBJ63 keeps its TCP/IP socket through the whole update; TBJ71 drops it
    // when its loader starts (unless it is new enough to keep it, see handheld.h). TBJ71 counts
    // the packages of its bootloader and WLAN module too.
    {{62, 63},
     {.packetLength = 256, .tcpKeptOnReset = true, .numberedTargets = Numbered({kTargetRfc})}},
    {{64},
     {.packetLength = 1024,
      .tcpDropsOnStart = true,
      .numberedTargets = Numbered({kTargetRfc, kTargetBootloader, kTargetWlan})}},
    // Long-range readers whose loader writes the flash after the upload; their connections
    // stay through the update.
    {{42, 92, 93},
     {.packetLength = 4096,
      .usbReenumeratesOnStart = false,
      .tcpKeptOnReset = true,
      .usbKeptOnReset = true,
      .writesOnDelete = true}},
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
