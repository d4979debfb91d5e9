// Speed and character frame of a serial line ("8E1": data bits, parity, stop bits).
// Thread-safety: plain values and pure functions.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace maker::qscom {

struct LineSettings {
    long baud = 38400;
    int dataBits = 8;
    char parity = 'E';  // 'N', 'E' or 'O'
    int stopBits = 1;

    bool operator==(const LineSettings&) const = default;
};

// "8E1" and the like: data bits 5 to 8, parity N, E or O (either case), stop bits 1 or 2.
bool ParseFrame(std::string_view text, LineSettings* settings);
std::string FrameText(const LineSettings& settings);

// The baud rates a line can be set to.
bool IsSupportedBaud(long baud);

// How long the line takes to carry `count` characters: start bit, data bits, parity bit and
// stop bits of each at the baud rate.
std::chrono::nanoseconds CarryTime(const LineSettings& settings, std::size_t count);

}  // namespace maker::qscom
