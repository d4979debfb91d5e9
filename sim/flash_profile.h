// How the flash loader of each reader type behaves where types differ: the package length it
// announces, which ports re-connect when command 0x55 starts it (the USB device
// re-enumerates, TCP/IP connections drop), whether TCP/IP connections and the USB device
// outlive the reboot after the loader's reset (the reader is silent on them meanwhile), and
// whether the loader writes its flash only when told to after the upload. A port that does not
// re-connect stays open through the whole update. These are test fixtures kept as a data
// table.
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
};

// The profile of a reader type; types without an entry of their own get the defaults.
FlashProfile FlashProfileOfType(std::uint32_t type);

}  // namespace sim
