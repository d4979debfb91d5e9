// Base64 coding of the document framework (QSDM_XmlParser_Base::Base64Decode and
// Base64Encode) and the alphabet filter its callers use.
#include "xml/base64.h"

#include <algorithm>
#include <array>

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

namespace {

template <typename Char>
std::vector<std::uint8_t> DecodeLowBytes(std::basic_string_view<Char> text) {
    // Sized once for the most the text can give, cut to what it gave at the end.
    const std::size_t most = text.size() / 4 * 3 + 3;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(most);
    platform::AdviseLargeBuffer(bytes.data(), most);
    bytes.resize(most);
    std::uint8_t* out = bytes.data();
    const auto valueOf = [](Char c) -> std::uint32_t {
        return kValues[static_cast<std::uint8_t>(c)];
    };
    std::uint32_t group = 0;
    int characters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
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

}  // namespace

std::vector<std::uint8_t> Base64DecodeLowBytes(std::u16string_view text) {
    return DecodeLowBytes(text);
}

std::vector<std::uint8_t> Base64DecodeLowBytes(std::string_view text) {
    return DecodeLowBytes(text);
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
