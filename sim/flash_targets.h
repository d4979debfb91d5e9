// Which controllers a reader type's flash loader serves, and how: the RF controller (after
// command 0x55); the bootloader, the keyboard controller, the access controller and the FPGA
// without it; where the loader writes
// its flash only when told to (function 0x05, answered busy, with text pieces, then done) a
// reset needs that write; some resets reboot the reader, others only reload the target. Also
// whether the reader keeps its TCP/IP sockets through a CPU reset (0x63). Test fixtures kept
// as a data table.
// Thread-safety: pure functions over constant tables.
#pragma once

#include <cstdint>

namespace sim {

struct TargetBehaviour {
    bool served = false;       // by this table; the handheld adds its own (handheld.h)
    bool updateFlash = false;  // the image is written into the flash by function 0x05
    bool resetReboots = false;
};

TargetBehaviour TargetBehaviourOf(std::uint32_t readerType, std::uint8_t target);

// The FPGA readers answer on their open TCP/IP sockets again after a CPU reset.
bool KeepsTcpThroughCpuReset(std::uint32_t readerType);

}  // namespace sim
