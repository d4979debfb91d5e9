// A line on which the simulated reader's bootloader terminal talks: how bytes go out on it
// and whether it echoes. Each transport makes one per connection and hands it to the
// simulator with what it receives while the terminal runs; the simulator also sends the
// terminal's later output (NCG bytes, the end of the flash) through the line that spoke last.
// Thread-safety: `write` is called under the simulator's lock, from the connection's thread
// or the simulator's terminal thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace sim {

// The line settings of the terminal on a serial line.
inline constexpr long kTerminalBaud = 38400;
inline constexpr const char* kTerminalFrame = "8N1";

struct TerminalLine {
    std::function<void(std::span<const std::uint8_t>)> write;
    bool serial = false;  // a serial line echoes what is typed; USB does not
};

}  // namespace sim
