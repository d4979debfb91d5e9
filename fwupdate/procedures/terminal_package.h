// The packages in which a reader's bootloader terminal takes its firmware (XMODEM with CRC):
// 0x01, the package number (its low 8 bits, the first package is 1), the number's ones'
// complement, 128 image bytes and the CRC-16/XMODEM of those bytes, high byte first. The
// last package of an image that does not fill it is filled with 0x00.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kTerminalPackageData = 128;
inline constexpr std::size_t kTerminalPackageSize = kTerminalPackageData + 5;

using TerminalPackage = std::array<std::uint8_t, kTerminalPackageSize>;

// How many packages carry an image of `imageSize` bytes.
int TerminalPackageCount(std::size_t imageSize);

// Package `number` (1 for the first) of `image`.
TerminalPackage BuildTerminalPackage(std::span<const std::uint8_t> image, int number);
