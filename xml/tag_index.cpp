#include "xml/tag_index.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::size_t FirstAtOrAfter(const std::vector<std::size_t>& positions, std::size_t from) {
    const auto found = std::lower_bound(positions.begin(), positions.end(), from);
    return found == positions.end() ? TagIndex::kNone : *found;
}

}  // namespace

void TagIndex::Build(std::u16string_view text) {
    opens_.clear();
    closes_.clear();
    ampersands_.clear();
    Extend(text, 0);
}

void TagIndex::Extend(std::u16string_view text, std::size_t from) {
    const char16_t* data = text.data();
    std::size_t i = from;
#if defined(__SSE2__)
    // Eight characters per step; blocks without either character, nearly all of a base64 text,
    // cost one comparison each.
    const __m128i open = _mm_set1_epi16(u'<');
    const __m128i close = _mm_set1_epi16(u'>');
    const __m128i ampersand = _mm_set1_epi16(u'&');
    for (; i + 8 <= text.size(); i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        int opens = _mm_movemask_epi8(_mm_cmpeq_epi16(block, open));
        int closes = _mm_movemask_epi8(_mm_cmpeq_epi16(block, close));
        int ampersands = _mm_movemask_epi8(_mm_cmpeq_epi16(block, ampersand));
        if ((opens | closes | ampersands) == 0) {
            continue;
        }
        while (opens != 0) {
            const int bit = __builtin_ctz(opens);
            opens_.push_back(i + static_cast<std::size_t>(bit) / 2);
            opens &= ~(3 << bit);
        }
        while (closes != 0) {
            const int bit = __builtin_ctz(closes);
            closes_.push_back(i + static_cast<std::size_t>(bit) / 2);
            closes &= ~(3 << bit);
        }
        while (ampersands != 0) {
            const int bit = __builtin_ctz(ampersands);
            ampersands_.push_back(i + static_cast<std::size_t>(bit) / 2);
            ampersands &= ~(3 << bit);
        }
    }
#endif
    for (; i < text.size(); ++i) {
        if (data[i] == u'<') {
            opens_.push_back(i);
        } else if (data[i] == u'>') {
            closes_.push_back(i);
        } else if (data[i] == u'&') {
            ampersands_.push_back(i);
        }
    }
}

std::size_t TagIndex::FindTag(std::u16string_view text, std::u16string_view pattern,
                              std::int64_t from, std::int64_t limit) const {
    from = std::max<std::int64_t>(from, 0);
    limit = std::min<std::int64_t>(limit, static_cast<std::int64_t>(text.size()));
    if (from >= limit) {
        return kNone;
    }
    auto candidate = std::lower_bound(opens_.begin(), opens_.end(), static_cast<std::size_t>(from));
    for (; candidate != opens_.end() && static_cast<std::int64_t>(*candidate) < limit;
         ++candidate) {
        if (text.substr(*candidate).starts_with(pattern)) {
            return *candidate;
        }
    }
    return kNone;
}

std::size_t TagIndex::FindSlashClose(std::u16string_view text, std::int64_t from,
                                     std::int64_t limit) const {
    from = std::max<std::int64_t>(from, 0);
    limit = std::min<std::int64_t>(limit, static_cast<std::int64_t>(text.size()));
    if (from >= limit) {
        return kNone;
    }
    // "/>" starts at q exactly when the ">" at q + 1 has a "/" before it.
    auto close =
        std::lower_bound(closes_.begin(), closes_.end(), static_cast<std::size_t>(from) + 1);
    for (; close != closes_.end() && static_cast<std::int64_t>(*close) <= limit; ++close) {
        if (text[*close - 1] == u'/') {
            return *close - 1;
        }
    }
    return kNone;
}

std::size_t TagIndex::NextOpen(std::size_t from) const {
    return FirstAtOrAfter(opens_, from);
}

std::size_t TagIndex::NextClose(std::size_t from) const {
    return FirstAtOrAfter(closes_, from);
}

std::size_t TagIndex::NextAmpersand(std::size_t from) const {
    return FirstAtOrAfter(ampersands_, from);
}
