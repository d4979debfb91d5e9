// Conversion of 8-bit text in the system's code page to UTF-16, as the original platform's
// code-page conversion does it. The system code page here is UTF-8; a byte that does not
// belong to a valid UTF-8 sequence becomes U+FFFD, and characters beyond U+FFFF become
// surrogate pairs.
//
// Thread-safe: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::u16string ToUtf16(std::string_view text);

}  // namespace platform
