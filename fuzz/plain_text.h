// Fuzz helper: whether a text holds only printable ASCII, the texts that the library's own
// writers store one byte per character and so read back unchanged.
//
// Thread-safety: pure function.
#pragma once

#include <algorithm>
#include <string_view>

inline bool PlainText(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= 0x20 && c <= 0x7E; });
}
