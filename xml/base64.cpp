// Base64 coding of the document framework (QSDM_XmlParser_Base::Base64Decode and
// Base64Encode) and the alphabet filter its callers use.
#include "xml/base64.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/memory_advice.h"
#include "xml/xml_parser_base.h"

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's position in the alphabet; characters outside it have the value 0xFF.
constexpr std::array<std::uint8_t, 256> MakeValues() {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return values;
}

constexpr std::array<std::uint8_t, 256> kValues = MakeValues();

std::uint32_t ValueAt(std::string_view text, std::size_t index) {
    return index < text.size() ? kValues[static_cast<unsigned char>(text[index])] : 0u;
}

// The three bytes of the group of four characters at `index`; missing characters count as 0.
void DecodeGroup(std::string_view text, std::size_t index, std::uint8_t* out) {
    const std::uint32_t w = ValueAt(text, index);
    const std::uint32_t x = ValueAt(text, index + 1);
    const std::uint32_t y = ValueAt(text, index + 2);
    const std::uint32_t z = ValueAt(text, index + 3);
    out[0] = static_cast<std::uint8_t>((w << 2) + ((x >> 4) & 3u));
    out[1] = static_cast<std::uint8_t>((x << 4) ^ ((y >> 2) & 0x0Fu));
    out[2] = static_cast<std::uint8_t>((y << 6) + z);
}

#if defined(__SSE2__)
// Eight characters (their low bytes) of the alphabet in a row decoded to six bytes at `out`,
// which must have room for eight. False, with nothing decoded, when one of them lies outside
// the alphabet.
bool DecodeEightCharacters(const char16_t* text, std::uint8_t* out) {
    const __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)),
                                    _mm_set1_epi16(0xFF));
    const auto within = [&c](short low, short high) {
        return _mm_and_si128(_mm_cmpgt_epi16(c, _mm_set1_epi16(static_cast<short>(low - 1))),
                             _mm_cmplt_epi16(c, _mm_set1_epi16(static_cast<short>(high + 1))));
    };
    const __m128i upper = within('A', 'Z');
    const __m128i lower = within('a', 'z');
    const __m128i digit = within('0', '9');
    const __m128i plus = _mm_cmpeq_epi16(c, _mm_set1_epi16('+'));
    const __m128i slash = _mm_cmpeq_epi16(c, _mm_set1_epi16('/'));
    const __m128i valid =
        _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, _mm_or_si128(plus, slash)));
    if (_mm_movemask_epi8(valid) != 0xFFFF) {
        return false;
    }
    // Each character's value: its code plus the offset of its range in the alphabet.
    const __m128i offset =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(upper, _mm_set1_epi16(-'A')),
                                  _mm_and_si128(lower, _mm_set1_epi16(26 - 'a'))),
                     _mm_or_si128(_mm_and_si128(digit, _mm_set1_epi16(52 - '0')),
                                  _mm_or_si128(_mm_and_si128(plus, _mm_set1_epi16(62 - '+')),
                                               _mm_and_si128(slash, _mm_set1_epi16(63 - '/')))));
    const __m128i values = _mm_add_epi16(c, offset);
    // Pairs of 6-bit values to 12 bits, then pairs of those to the 24 bits of a group.
    const __m128i pairs = _mm_madd_epi16(values, _mm_set1_epi32(0x00010040));
    const __m128i groups =
        _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_set1_epi32(0x00011000));
    const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(groups));
    const auto second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(groups, 4)));
    const std::uint32_t firstBytes = __builtin_bswap32(first << 8);
    const std::uint32_t secondBytes = __builtin_bswap32(second << 8);
    // Four bytes stored for three each; the second store overwrites the first one's spare.
    std::memcpy(out, &firstBytes, 4);
    std::memcpy(out + 3, &secondBytes, 4);
    return true;
}
#endif

}  // namespace

std::string Base64AlphabetOnly(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if (kValues[static_cast<unsigned char>(c)] != 0xFF) {
            kept.push_back(c);
        }
    }
    return kept;
}

std::vector<std::uint8_t> Base64DecodeLowBytes(std::u16string_view text) {
    // Sized once for the most the text can give, cut to what it gave at the end.
    const std::size_t most = text.size() / 4 * 3 + 3;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(most);
    platform::AdviseLargeBuffer(bytes.data(), most);
    bytes.resize(most);
    std::uint8_t* out = bytes.data();
    const auto valueOf = [](char16_t c) -> std::uint32_t {
        return kValues[static_cast<std::uint8_t>(c & 0xFF)];
    };
    std::uint32_t group = 0;
    int characters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
#if defined(__SSE2__)
        // Eight at a time while two more characters follow, so that the spare byte of the last
        // four-byte store still lies within the room of the text's most.
        while (characters == 0 && text.size() - i >= 10 &&
               DecodeEightCharacters(text.data() + i, out)) {
            out += 6;
            i += 8;
        }
#endif
        // Four characters of the alphabet in a row, nearly all of a long text, in one step.
        if (characters == 0 && text.size() - i >= 4) {
            const std::uint32_t w = valueOf(text[i]);
            const std::uint32_t x = valueOf(text[i + 1]);
            const std::uint32_t y = valueOf(text[i + 2]);
            const std::uint32_t z = valueOf(text[i + 3]);
            if (((w | x | y | z) & 0x80u) == 0) {
                const std::uint32_t whole = w << 18 | x << 12 | y << 6 | z;
                out[0] = static_cast<std::uint8_t>(whole >> 16);
                out[1] = static_cast<std::uint8_t>(whole >> 8);
                out[2] = static_cast<std::uint8_t>(whole);
                out += 3;
                i += 4;
                continue;
            }
        }
        const std::uint32_t value = valueOf(text[i++]);
        if (value == 0xFF) {
            continue;
        }
        group = group << 6 | value;
        if (++characters == 4) {
            out[0] = static_cast<std::uint8_t>(group >> 16);
            out[1] = static_cast<std::uint8_t>(group >> 8);
            out[2] = static_cast<std::uint8_t>(group);
            out += 3;
            group = 0;
            characters = 0;
        }
    }
    // A last group of r characters: the missing ones count as 0, r - 1 bytes are kept.
    if (characters > 1) {
        group <<= 6 * (4 - characters);
        *out++ = static_cast<std::uint8_t>(group >> 16);
        if (characters == 3) {
            *out++ = static_cast<std::uint8_t>(group >> 8);
        }
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

int QSDM_XmlParser_Base::Base64Decode(std::string_view text, std::span<std::uint8_t> buffer) {
    // A group is decoded only while three more bytes fit into the buffer; a last group of r
    // characters stores its r - 1 bytes.
    std::size_t count = 0;
    for (std::size_t index = 0; index < text.size() && count + 3 <= buffer.size(); index += 4) {
        std::array<std::uint8_t, 3> bytes{};
        DecodeGroup(text, index, bytes.data());
        const std::size_t characters = std::min<std::size_t>(4, text.size() - index);
        const std::size_t decoded = characters == 4 ? 3 : characters - 1;
        std::copy_n(bytes.begin(), decoded, buffer.begin() + static_cast<std::ptrdiff_t>(count));
        count += decoded;
    }
    return static_cast<int>(count);
}

int QSDM_XmlParser_Base::Base64Encode(std::span<const std::uint8_t> data, std::span<char> text) {
    if (text.empty()) {
        return 0;
    }
    const std::size_t storable = text.size() - 1;
    std::size_t count = 0;
    auto store = [&](char c) {
        if (count < storable) {
            text[count++] = c;
        }
    };
    for (std::size_t index = 0; index < data.size(); index += 3) {
        const std::size_t present = std::min<std::size_t>(3, data.size() - index);
        const std::uint32_t group = static_cast<std::uint32_t>(data[index]) << 16 |
                                    (present > 1 ? data[index + 1] : 0u) << 8 |
                                    (present > 2 ? data[index + 2] : 0u);
        store(kAlphabet[(group >> 18) & 0x3F]);
        store(kAlphabet[(group >> 12) & 0x3F]);
        store(present > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        store(present > 2 ? kAlphabet[group & 0x3F] : '=');
    }
    text[count] = '\0';
    return static_cast<int>(count);
}
