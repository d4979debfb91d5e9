// Texts of the reader configuration and reader profile files: the date and time of writing,
// and the numbers read back from element values (values are written with FormatText).
//
// Reading is strict where the formats' own scanf-style reading was loose: a value that is
// not a number of the expected form, or one that does not fit its field, is "not read"
// (std::nullopt) and its target keeps its value, instead of a part being left unset or
// spilling into the next.
//
// Thread-safety: pure functions, apart from reading the clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_format.h"

// The local date ("%x", month/day/two-digit year) and time ("%X") of one clock reading.
struct WritingTime {
    std::string date;
    std::string time;
};
WritingTime LocalWritingTime();

// The first word of `text` (leading blanks skipped, up to the next blank).
std::string_view FirstWord(std::string_view text);

// A decimal number of 0 to 2^32 - 1 ("%u"), blanks around it allowed.
std::optional<std::uint32_t> ReadDecimalU32(std::string_view text);
// A signed decimal number that fits 32 bits ("%d"), blanks around it allowed.
std::optional<std::int32_t> ReadDecimalI32(std::string_view text);
// A hexadecimal number of at most 32 bits ("%X"), with or without "0x", blanks around it.
std::optional<std::uint32_t> ReadHexU32(std::string_view text);
// A firmware version "a.b.c" of three numbers 0 to 255, as a << 16 | b << 8 | c.
std::optional<std::uint32_t> ReadFirmwareVersion(std::string_view text);
