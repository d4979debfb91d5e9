// Small text helpers of the maker's libraries: key comparison without regard to case, bounded
// copies into caller buffers and strict number parsing.
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace maker {

bool EqualsNoCase(std::string_view a, std::string_view b);

// Copies `text` into `out` (room for `capacity` bytes with the terminating zero), cut short
// when it does not fit. Returns the number of characters written.
std::size_t CopyText(char* out, std::size_t capacity, std::string_view text);

// A decimal number in [min, max] and nothing else (blanks around it allowed).
std::optional<long long> ParseDecimal(std::string_view text, long long min, long long max);

// A hexadecimal number of 1 to 8 digits and nothing else.
std::optional<unsigned long> ParseHex32(std::string_view text);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace maker
