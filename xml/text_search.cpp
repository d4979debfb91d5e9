#include "xml/text_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

bool SameTail(const char16_t* at, std::u16string_view pattern) {
    return std::memcmp(at + 2, pattern.data() + 2, (pattern.size() - 2) * sizeof(char16_t)) == 0;
}

}  // namespace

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
            return i + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == c) {
            return i;
        }
    }
    return kNotFound;
}

std::size_t FindText(std::u16string_view text, std::u16string_view pattern, std::size_t from) {
    const std::size_t size = text.size();
    if (from > size || size - from < pattern.size()) {
        return kNotFound;
    }
    if (pattern.empty()) {
        return from;
    }
    if (pattern.size() == 1) {
        return FindChar(text, pattern[0], from);
    }
    // Candidates must match the first two characters at once, which skips almost every
    // position of base64 text even for patterns that start with '/'.
    const char16_t* data = text.data();
    const std::size_t lastStart = size - pattern.size();
    const char16_t first = pattern[0];
    const char16_t second = pattern[1];
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i wantedFirst = _mm_set1_epi16(static_cast<short>(first));
    const __m128i wantedSecond = _mm_set1_epi16(static_cast<short>(second));
    for (; i + 9 <= size && i <= lastStart; i += 8) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i atSecond = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
        int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(atFirst, wantedFirst),
                                                   _mm_cmpeq_epi16(atSecond, wantedSecond)));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            const std::size_t candidate = i + static_cast<std::size_t>(bit) / 2;
            if (candidate > lastStart) {
                return kNotFound;
            }
            if (SameTail(data + candidate, pattern)) {
                return candidate;
            }
            mask &= ~(3 << bit);
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (data[i] == first && data[i + 1] == second && SameTail(data + i, pattern)) {
            return i;
        }
    }
    return kNotFound;
}
