// Forward search for one character in the engine's text, in either of its forms.
//
// Values may hold megabytes of base64 text; the search compares eight characters per step
// where the processor allows it. Results are absolute indexes into `text`, or
// std::u16string_view::npos.
//
// Thread-safety: pure function.
#pragma once

#include <cstddef>
#include <string_view>

// First index >= from that holds `c`.
std::size_t FindChar(std::u16string_view text, char16_t c, std::size_t from);
// The same in a text of one byte per character, which never holds a character above 0xFF.
std::size_t FindChar(std::string_view text, char16_t c, std::size_t from);
