// CRC-16 of the reader frames: polynomial 0x8408 processed least-significant bit first,
// start value 0xFFFF, no final XOR; the two check bytes go out low byte first.
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <span>

namespace maker {

constexpr std::uint16_t kCrcStart = 0xFFFF;

std::uint16_t Crc16(std::span<const std::uint8_t> bytes, std::uint16_t start = kCrcStart);

}  // namespace maker
