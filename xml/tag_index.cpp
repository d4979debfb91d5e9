/*
 * Keeps three sorted lists of the positions of "<", ">" and "&" in a text of either form, and
 * answers searches by binary search over them. Extend appends positions in rising order, SSE2
 * blocks first and single characters for the tail, which keeps each list sorted. IndexedText owns
 * one index and rebuilds it from position 0 whenever indexCurrent_ and indexed_ no longer match
 * the text.
 */
#include "xml/tag_index.h"

#include <algorithm>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Relies on the list being sorted; a `from` behind its last entry gives kNone.
std::size_t FirstAtOrAfter(const std::vector<std::size_t>& positions, std::size_t from) {
    const auto found = std::lower_bound(positions.begin(), positions.end(), from);
    return found == positions.end() ? TagIndex::kNone : *found;
}

#if defined(__SSE2__)
// The bits of the characters equal to "<", ">" or "&" in a block of sixteen bytes or eight
// UTF-16 characters, each character compared in full.
struct Matches {
    int opens;
    int closes;
    int ampersands;
};

// Reads sixteen bytes unaligned, so at least that many must follow `data`; each matching byte sets
// one mask bit.
Matches Match(const char* data) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    return {_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('<'))),
            _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('>'))),
            _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('&')))};
}

// Comparing sixteen-bit lanes sets both bytes of a matching character, so each character gives two
// adjacent mask bits.
Matches Match(const char16_t* data) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    return {_mm_movemask_epi8(_mm_cmpeq_epi16(block, _mm_set1_epi16(u'<'))),
            _mm_movemask_epi8(_mm_cmpeq_epi16(block, _mm_set1_epi16(u'>'))),
            _mm_movemask_epi8(_mm_cmpeq_epi16(block, _mm_set1_epi16(u'&')))};
}

// Appends the positions of the set bits; a character is `width` bits of the mask.
void Collect(int mask, std::size_t base, int width, std::vector<std::size_t>& positions) {
    // With width 2 and mask 0b1100 the lowest set bit is 2, giving position base + 1, and bits 2
    // and 3 are both cleared, so each character is recorded once, lowest first.
    const int character = (1 << width) - 1;
    while (mask != 0) {
        const int bit = __builtin_ctz(mask);
        positions.push_back(base + static_cast<std::size_t>(bit / width));
        mask &= ~(character << bit);
    }
}
#endif

}  // namespace

void TagIndex::Clear() {
    opens_.clear();
    closes_.clear();
    ampersands_.clear();
}

void TagIndex::Record(std::size_t position, char16_t c) {
    if (c == u'<') {
        opens_.push_back(position);
    } else if (c == u'>') {
        closes_.push_back(position);
    } else if (c == u'&') {
        ampersands_.push_back(position);
    }
}

template <typename Char>
void TagIndex::Extend(std::basic_string_view<Char> text, std::size_t from) {
    std::size_t i = from;
#if defined(__SSE2__)
    // Sixteen bytes per step; blocks without any of the three, nearly all of a base64 text,
    // cost one comparison each.
    constexpr std::size_t kStep = 16 / sizeof(Char);
    constexpr int kWidth = sizeof(Char);
    // Positions come block by block and lowest first, so the lists stay sorted as long as `from`
    // is not before a position already recorded.
    for (; i + kStep <= text.size(); i += kStep) {
        const Matches found = Match(text.data() + i);
        if ((found.opens | found.closes | found.ampersands) != 0) {
            Collect(found.opens, i, kWidth, opens_);
            Collect(found.closes, i, kWidth, closes_);
            Collect(found.ampersands, i, kWidth, ampersands_);
        }
    }
#endif
    for (; i < text.size(); ++i) {
        // The unsigned cast keeps a byte above 0x7F from sign-extending into an unrelated
        // char16_t.
        Record(i, static_cast<std::make_unsigned_t<Char>>(text[i]));
    }
}

template void TagIndex::Extend(std::u16string_view, std::size_t);
template void TagIndex::Extend(std::string_view, std::size_t);

template <typename Char>
std::size_t TagIndex::FindTag(std::basic_string_view<Char> text,
                              std::type_identity_t<std::basic_string_view<Char>> pattern,
                              std::int64_t from, std::int64_t limit) const {
    // Clipping before the cast to size_t keeps a negative `from` from wrapping to a huge position;
    // only "<" positions are tried, and the pattern may run past `limit` as long as it starts
    // before it.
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

template <typename Char>
std::size_t TagIndex::FindSlashClose(std::basic_string_view<Char> text, std::int64_t from,
                                     std::int64_t limit) const {
    from = std::max<std::int64_t>(from, 0);
    limit = std::min<std::int64_t>(limit, static_cast<std::int64_t>(text.size()));
    if (from >= limit) {
        return kNone;
    }
    // "/>" starts at q exactly when the ">" at q + 1 has a "/" before it.
    auto close =
        std::lower_bound(closes_.begin(), closes_.end(), static_cast<std::size_t>(from) + 1);
    // Starting at from + 1 keeps *close - 1 from underflowing, and a ">" at limit still counts
    // because its "/" starts inside the range: from 3 and limit 10 test ">" at 4 to 10.
    for (; close != closes_.end() && static_cast<std::int64_t>(*close) <= limit; ++close) {
        if (text[*close - 1] == Char{'/'}) {
            return *close - 1;
        }
    }
    return kNone;
}

template std::size_t TagIndex::FindTag(std::u16string_view, std::u16string_view, std::int64_t,
                                       std::int64_t) const;
template std::size_t TagIndex::FindTag(std::string_view, std::string_view, std::int64_t,
                                       std::int64_t) const;
template std::size_t TagIndex::FindSlashClose(std::u16string_view, std::int64_t,
                                              std::int64_t) const;
template std::size_t TagIndex::FindSlashClose(std::string_view, std::int64_t, std::int64_t) const;

std::size_t TagIndex::NextOpen(std::size_t from) const {
    return FirstAtOrAfter(opens_, from);
}

std::size_t TagIndex::NextClose(std::size_t from) const {
    return FirstAtOrAfter(closes_, from);
}

std::size_t TagIndex::NextAmpersand(std::size_t from) const {
    return FirstAtOrAfter(ampersands_, from);
}

void IndexedText::Widen() {
    if (!bytesForm_) {
        return;
    }
    // The same characters, so the index stays as it is.
    text_.resize(bytes_.size());
    // Each byte is zero-extended, so a byte above 0x7F becomes U+0080 to U+00FF rather than a
    // negative value; the byte buffer's memory is then released.
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        text_[i] = static_cast<unsigned char>(bytes_[i]);
    }
    bytes_.clear();
    bytes_.shrink_to_fit();
    bytesForm_ = false;
}

void IndexedText::IndexAppended() {
    // A stale index is cleared and indexed from position 0, so the first call after Edit or
    // EditBytes covers the whole text and later calls only the appended part.
    if (!indexCurrent_) {
        index_.Clear();
        indexed_ = 0;
        indexCurrent_ = true;
    }
    if (bytesForm_) {
        index_.Extend(std::string_view(bytes_), indexed_);
    } else {
        index_.Extend(std::u16string_view(text_), indexed_);
    }
    indexed_ = Size();
}

const TagIndex& IndexedText::Index() {
    // A size differing from indexed_ may mean any change, not just an append, so the index is
    // rebuilt in full.
    if (!indexCurrent_ || indexed_ != Size()) {
        indexCurrent_ = false;
        IndexAppended();
    }
    return index_;
}
