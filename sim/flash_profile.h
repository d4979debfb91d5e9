// How the flash loader of each reader type behaves where types differ: the package length it
// announces, which ports re-connect when command 0x55 starts it (the USB device
// re-enumerates, TCP/IP connections drop), whether TCP/IP connections and the USB device
// outlive the reboot after the loader's reset (the reader is silent on them meanwhile),
// whether the loader writes its flash only when told to after the upload, and which targets
// count the packages of an upload. A port that does not re-connect stays open through the
// whole update. These are test fixtures kept as a data table.
// Thread-safety: pure functions over constant tables.
#pragma once

#include <cstdint>

namespace sim {

struct FlashProfile {
    std::uint16_t packetLength = 256;
    bool usbReenumeratesOnStart = true;
    bool tcpDropsOnStart = false;
    bool tcpKeptOnReset = false;
    bool usbKeptOnReset = false;
    // No delete before the upload: a delete after the last package writes the flash.
    bool writesOnDelete = false;
    // The targets (one bit per target code) whose upload frames carry the package number,
    // from 1, in bytes 8-9; the others take 00 00 there. The loader refuses the other form.
    std::uint32_t numberedTargets = 0;

    bool NumbersPackagesOf(std::uint8_t target) const {
        return target < 32 && ((numberedTargets >> target) & 1u) != 0;
    }
};

// The profile of a reader type; types without an entry of their own get the defaults.
FlashProfile FlashProfileOfType(std::uint32_t type);

}  // namespace sim
