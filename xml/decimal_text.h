// Decimal numbers in element texts, read the way the document formats define them: leading
// blanks skipped, an optional sign, digits up to the first other character, the value kept
// modulo 2^32 (so "-1" reads as 0xFFFFFFFF and never overflows).
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Reads numbers joined by single points ("1.3", "05.02.00") from the start of `text` into
// `numbers`, and returns how many were read before the text stopped matching. Numbers that
// were not read keep their value.
int ScanDottedNumbers(std::string_view text, std::span<std::uint32_t> numbers);

// (major mod 256) << 8 | (minor mod 256) of a "major.minor" text; a missing part counts as 0.
std::uint32_t ScanMajorMinor(std::string_view text);

// (a mod 256) << 16 | (b mod 256) << 8 | (c mod 256) of an "a.b.c" text; a missing part
// counts as 0.
std::uint32_t ScanThreePartVersion(std::string_view text);

// A number read as above that must fit 32 bits unsigned: false when it does not (more than
// 4294967295, or negative), with `value` unchanged. A text without a number reads as 0.
bool ScanCheckedDecimal(std::string_view text, std::uint32_t& value);
