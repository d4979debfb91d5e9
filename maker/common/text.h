// Small text helpers of the maker's libraries: key comparison without regard to case, bounded
// copies into caller buffers and strict number parsing. They follow no locale: a program that
// loads the libraries may set any.
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace maker {

// Keys, values and command names compared without regard to the case of their ASCII letters;
// every other byte compares as it is.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Copies `text` into `out` (room for `capacity` bytes with the terminating zero), cut short
// when it does not fit. Returns the number of characters written.
std::size_t CopyText(char* out, std::size_t capacity, std::string_view text);

// A decimal number in [min, max] and nothing else (ASCII white space around it allowed).
std::optional<long long> ParseDecimal(std::string_view text, long long min, long long max);

// A hexadecimal number of 1 to 8 digits and nothing else (ASCII white space around it allowed).
std::optional<unsigned long> ParseHex32(std::string_view text);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace maker
