// Conversion of 8-bit text in the system's code page to UTF-16, as the original platform's
// code-page conversion does it. The system code page here is UTF-8; a byte that does not
// belong to a valid UTF-8 sequence becomes U+FFFD, and characters beyond U+FFFF become
// surrogate pairs.
//
// Thread-safe: pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// U+FFFD, which stands for bytes that are no UTF-8 character.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character read from UTF-8 text: its code point and how many bytes it took. A byte that
// starts no well-formed sequence, or a broken sequence up to the byte that breaks it, reads as
// U+FFFD (the "maximal subpart" practice), so that every byte belongs to exactly one character.
struct Utf8Character {
    char32_t codePoint = 0;
    std::size_t bytes = 0;
};
// The character that starts at `offset`, which lies before the end of `text`.
Utf8Character ReadUtf8Character(std::string_view text, std::size_t offset);

std::u16string ToUtf16(std::string_view text);

}  // namespace platform
