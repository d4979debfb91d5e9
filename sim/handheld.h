// What the simulated handheld readers (types 62, 63 and 64) do beyond the others: a button
// that the update asks the user to press, a CPU reset (0x63) that keeps their connections
// (the reader is only silent on them meanwhile), a TBJ71 whose loader start keeps its
// connections when the reader is new enough to ask for the button only at the end, and the
// extra loader targets of the TBJ71 (bootloader and WLAN module).
// Thread-safety: ReaderButton none (the simulator's lock guards it); the functions are pure.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "sim/reader_command.h"
#include "sim/sim_options.h"

namespace sim {

// The button read by 0x74 (bit 0 of the input byte). Without a set delay it is pressed only
// when a test presses it; with one it is pressed that long after the first poll that found it
// clear. A restart releases it.
class ReaderButton {
public:
    explicit ReaderButton(std::optional<int> pressAfterMs) : pressAfterMs_(pressAfterMs) {}

    // One poll by 0x74.
    bool Poll();
    void Press() { pressed_ = true; }
    void Release();

private:
    std::optional<int> pressAfterMs_;
    std::optional<std::chrono::steady_clock::time_point> firstClearPoll_;
    bool pressed_ = false;
};

bool IsHandheldType(std::uint32_t readerType);

// The outage after 0x63: a handheld reader restarts but keeps its connections; the others
// are gone from every port.
Outage CpuResetOutage(const SimOptions& options);

// A TBJ71 with firmware above 0.11.0, a bootloader above 2.3 and at least 1024 KB of flash
// keeps its USB device and TCP/IP connections when its loader starts.
bool KeepsPortsOnLoaderStart(const SimOptions& options);

// The loader targets of a reader type beyond those every type's loader serves
// (flash_targets.h): the handheld's WLAN module.
bool ServesExtraTarget(std::uint32_t readerType, std::uint8_t target);

}  // namespace sim
