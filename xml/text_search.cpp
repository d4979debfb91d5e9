/*
 * Finds the first occurrence of one character from `from` on, by SSE2 compare-and-mask over the
 * UTF-16 form and by memchr over the byte form.
 */
#include "xml/text_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::size_t FindChar(std::u16string_view text, char16_t c, std::size_t from) {
    const std::size_t size = text.size();
    const char16_t* data = text.data();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted));
        if (mask != 0) {
            // Each matching character sets two mask bits, so a match at character 3 gives ctz 6
            // and index i + 3.
            return i + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == c) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

std::size_t FindChar(std::string_view text, char16_t c, std::size_t from) {
    // A character above 0xFF cannot occur in bytes, and the `from` check keeps memchr from
    // starting beyond the data.
    if (c > 0xFF || from >= text.size()) {
        return std::string_view::npos;
    }
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found == nullptr
               ? std::string_view::npos
               : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}
