// The CRC-16 of every document checksum and firmware data block: polynomial 0x1021 processed
// least significant bit first (the reflected constant 0x8408), no final XOR, start value from
// the caller. With start 0xFFFF it is the catalogued CRC-16/MCRF4XX, with start 0
// CRC-16/KERMIT. A start value below 0x10000 keeps the result below 0x10000.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Continues the CRC from `start` over the bytes; no bytes return `start` unchanged.
std::uint32_t Crc16Update(std::uint32_t start, std::span<const std::uint8_t> data);
// The same over the characters of a text, without a terminating zero.
std::uint32_t Crc16Update(std::uint32_t start, std::string_view text);
// Continues the CRC over the four bytes of `value`, least significant byte first.
std::uint32_t Crc16UpdateU32(std::uint32_t start, std::uint32_t value);
