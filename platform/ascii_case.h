// Case-insensitive comparison of ASCII letters, as the original platform compares file names
// and settings keys. Bytes outside ASCII compare as they are.
//
// Thread-safe: pure functions.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace platform {

inline char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ToLowerAscii(x) == ToLowerAscii(y);
           });
}

inline std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return ToLowerAscii(c); });
    return lower;
}

}  // namespace platform
