// Frames as hexadecimal text for the protocol logs and the "last frame" texts, with the key
// material of the key commands (0xA2, 0xA3, 0xAD, 0xAE, also tunnelled inside 0x9F) shown as
// "**", so that no key reaches a file or a text handed to the program.
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace maker {

bool IsKeyCommand(std::uint8_t controlByte);

enum class Direction { kRequest, kAnswer };

// Hexadecimal text of `bytes` ("%02X", separated by blanks when `blanks`); in a request, the
// bytes that belong to key material, and the check bytes of a frame that carries it, are
// written "**" (answers carry none). Texts longer than
// `maxChars` end in "...".
std::string FrameText(std::span<const std::uint8_t> bytes, bool blanks, Direction direction,
                      std::size_t maxChars = std::string::npos);

// The same for bytes that may hold several frames or none (a line's raw data): masks each
// complete request frame found at the start and after it.
std::string LineDataText(std::span<const std::uint8_t> bytes, Direction direction,
                         std::size_t maxChars);

}  // namespace maker
