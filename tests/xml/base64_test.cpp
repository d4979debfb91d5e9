// Base64 of the data blocks: decoding at every length modulo 4, the capacity rules, encoding
// with "=" fill, and the alphabet filter the readers apply first.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "xml/base64.h"
#include "xml/byte_text.h"
#include "xml/xml_parser_base.h"

namespace {

std::vector<std::uint8_t> Decode(std::string_view text, std::size_t capacity) {
    std::vector<std::uint8_t> buffer(capacity);
    const int count = QSDM_XmlParser_Base::Base64Decode(text, buffer);
    buffer.resize(static_cast<std::size_t>(count));
    return buffer;
}

std::string Encode(const std::vector<std::uint8_t>& data, std::size_t capacity) {
    std::vector<char> text(capacity, 'x');
    const int count = QSDM_XmlParser_Base::Base64Encode(data, text);
    EXPECT_EQ(text[static_cast<std::size_t>(count)], '\0');
    return std::string(text.data(), static_cast<std::size_t>(count));
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, DecodesUnpaddedTextOfEveryLengthModuloFour) {
    // "Many hands make light work." and its unpadded prefixes of 4n to 4n + 3 characters.
    const std::string text = "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu";
    const std::string plain = "Many hands make light work.";
    for (std::size_t length = 1; length <= text.size(); ++length) {
        const std::size_t groups = length / 4;
        const std::size_t rest = length % 4;
        const std::size_t expected = 3 * groups + (rest == 0 ? 0 : rest - 1);
        const auto decoded = Decode(std::string_view(text).substr(0, length), length + 1);
        ASSERT_EQ(decoded.size(), expected) << "length " << length;
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain.substr(0, expected));
    }
}

TEST(Base64, TinyBuffersAndEmptyText) {
    EXPECT_TRUE(Decode("", 10).empty());
    EXPECT_TRUE(Decode("TQ", 2).empty());
    // One data byte is two characters; a buffer of text length + 1 must still hold it.
    EXPECT_EQ(Decode("TQ", 3), Bytes("M"));
    EXPECT_EQ(Decode("TWFu", 3), Bytes("Man"));
}

TEST(Base64, SmallCapacityStopsAfterTheGroupsThatFit) {
    EXPECT_EQ(Decode("TWFueSBoYW5kcyBt", 4), Bytes("Man"));
    EXPECT_EQ(Decode("TWFueSBoYW5kcyBt", 7), Bytes("Many h"));
}

TEST(Base64, EncodesWithFillAndBoundsTheBuffer) {
    EXPECT_EQ(Encode(Bytes("M"), 16), "TQ==");
    EXPECT_EQ(Encode(Bytes("Ma"), 16), "TWE=");
    EXPECT_EQ(Encode(Bytes("Man"), 16), "TWFu");
    EXPECT_EQ(Encode({}, 16), "");
    EXPECT_EQ(Encode(Bytes("Man"), 3), "TW") << "only capacity - 1 characters and a zero";
    EXPECT_EQ(Encode(Bytes("Man"), 1), "");
}

TEST(Base64, FilteredTextWithLineBreaksAndFillDecodesExactly) {
    std::vector<std::uint8_t> data(1000);
    std::mt19937 random(7);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(random());
    }
    for (const std::size_t length : {0u, 1u, 2u, 3u, 57u, 58u, 1000u}) {
        const std::vector<std::uint8_t> part(data.begin(), data.begin() + length);
        const std::string encoded = Encode(part, 4 * ((length + 2) / 3) + 1);
        std::string wrapped;
        for (std::size_t i = 0; i < encoded.size(); i += 76) {
            wrapped += encoded.substr(i, 76) + "\r\n ";
        }
        const std::string filtered = Base64AlphabetOnly(wrapped);
        EXPECT_EQ(filtered.find_first_of("=\r\n "), std::string::npos);
        EXPECT_EQ(Decode(filtered, filtered.size() + 1), part) << "length " << length;
    }
}

TEST(Base64, CharactersOutsideTheAlphabetAreNotSkippedByTheDecoderItself) {
    // Unfiltered fill changes the decoded bytes; the filter gives the exact ones.
    EXPECT_NE(Decode("TQ==", 5), Decode(Base64AlphabetOnly("TQ=="), 5));
    EXPECT_EQ(Decode(Base64AlphabetOnly("T\tQ=\n="), 7), Bytes("M"));
}

// The one-pass decoder of document texts gives what narrowing, filtering and decoding in
// turn give: for every last-group length, with line breaks, fill and characters whose low
// byte is a letter of the alphabet.
TEST(Base64, LowByteDecoderMatchesNarrowFilterAndDecode) {
    const std::u16string cases[] = {
        u"",
        u"T",
        u"TW",
        u"TWE",
        u"TWFu",
        u"TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu",
        u"TQ==",
        u"TWE=\r\n",
        u"\r\n TWFu\r\n eSBo\tYW5k\r\n",
        u"\x0154\x0157Fu",  // low bytes "TW"
        u"=TW=Fu=",
        u"\xFFTWFu\x0100",
    };
    for (const std::u16string& text : cases) {
        const std::string filtered = Base64AlphabetOnly(NarrowLowBytes(text));
        EXPECT_EQ(Base64DecodeLowBytes(text), Decode(filtered, filtered.size() + 3))
            << "text of " << text.size() << " characters: " << NarrowLowBytes(text);
    }
}

// Long texts are decoded a group of characters at a time: a character outside the alphabet at
// any place of such a step, a low byte of the alphabet under a high byte, and every length
// around the step must still give what narrowing, filtering and decoding in turn give.
TEST(Base64, LowByteDecoderMatchesNarrowFilterAndDecodeOnLongMixedTexts) {
    const std::u16string alphabet =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text(random() % 80, u'A');
        const unsigned foreignShare = round % 3 == 0 ? 0 : 1 + random() % 30;
        for (char16_t& c : text) {
            if (foreignShare != 0 && random() % foreignShare == 0) {
                // Any character at all: line ends, fill, bytes above 0x7F, high bytes.
                c = static_cast<char16_t>(random() % 3 == 0 ? random() % 0x10000 : random() % 256);
            } else {
                c = alphabet[random() % alphabet.size()];
            }
        }
        const std::string filtered = Base64AlphabetOnly(NarrowLowBytes(text));
        ASSERT_EQ(Base64DecodeLowBytes(text), Decode(filtered, filtered.size() + 3))
            << "text of " << text.size() << " characters: " << NarrowLowBytes(text);
    }
}

}  // namespace
