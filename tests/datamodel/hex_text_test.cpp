/*
 * Pins the behavior of the QSDM hex helpers: parsing character pairs, counted text and std::string
 * into bytes or a 32-bit value, printing bytes and numbers as upper-case hex, and checking or
 * extracting hex digits. Successful calls return 0 or a count of bytes or digits, and failing
 * calls return a kQsdm error code. Many cases also check that a refused call leaves its output as
 * it was.
 */
#include "datamodel/hex_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datamodel/error_codes.h"

namespace {

TEST(HexTextTest, PairToByteTreatsNonDigitsAsZero) {
    // Digits are read in either case, and a character that is not a hex digit counts as nibble 0,
    // so 'G','1' gives 0x01 and '1',' ' gives 0x10.
    EXPECT_EQ(QsdmHexPairToByte('0', 'a'), 0x0A);
    EXPECT_EQ(QsdmHexPairToByte('F', 'f'), 0xFF);
    EXPECT_EQ(QsdmHexPairToByte('G', '1'), 0x01);
    EXPECT_EQ(QsdmHexPairToByte('1', ' '), 0x10);
}

TEST(HexTextTest, TextToBytes) {
    unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Returns the number of bytes written, 2 for four characters, and writes no further, so out[2]
    // keeps 0xEE.
    EXPECT_EQ(QsdmHexTextToBytes("0a1B", 4, out, 4), 2);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x1B);
    EXPECT_EQ(out[2], 0xEE);

    struct Case {
        const char* hex;
        int length;
        int outSize;
        int expected;
    };
    // The cases are an odd length of 3, two bytes into a one-byte buffer, zero length, a negative
    // length of -2 (which returns 0) and a null text.
    const Case cases[] = {
        {"0a1B", 3, 4, kQsdmErrOddLength},    {"0a1B", 4, 1, kQsdmErrBufferTooShort},
        {"", 0, 4, kQsdmErrStringLength},     {"0a1B", -2, 4, 0},
        {nullptr, 2, 4, kQsdmErrNullPointer},
    };
    for (const Case& c : cases) {
        unsigned char untouched[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(QsdmHexTextToBytes(c.hex, c.length, untouched, c.outSize), c.expected)
            << c.length << " " << c.outSize;
        // Every case, including the -2 length that returns 0, must leave the first output byte
        // unwritten.
        EXPECT_EQ(untouched[0], 0xEE);
    }
    EXPECT_EQ(QsdmHexTextToBytes("00", 2, nullptr, 4), kQsdmErrNullPointer);
}

TEST(HexTextTest, TextToU32) {
    struct Case {
        const char* hex;
        int length;
        int result;
        unsigned int value;  // 7 = left unchanged
    };
    // Big-endian: "0102" becomes 0x0102 = 258, and two characters fill only the low byte. Ten
    // characters make five bytes, more than 32 bits hold. Unlike QsdmHexTextToBytes, a negative
    // length is refused as buffer too short.
    const Case cases[] = {
        {"0102", 4, 0, 258},
        {"FFFFFFFF", 8, 0, 4294967295u},
        {"ab", 2, 0, 0xAB},
        {"0102030405", 10, kQsdmErrBufferTooShort, 7},
        {"010", 3, kQsdmErrOddLength, 7},
        {"", 0, kQsdmErrStringLength, 7},
        {"0102", -2, kQsdmErrBufferTooShort, 7},
    };
    for (const Case& c : cases) {
        unsigned int value = 7;
        EXPECT_EQ(QsdmHexTextToU32(c.hex, c.length, &value), c.result) << c.hex;
        EXPECT_EQ(value, c.value) << c.hex;
        value = 7;
        // The Impl variant must match the public call in both result and output.
        EXPECT_EQ(QsdmHexTextToU32Impl(c.hex, c.length, &value), c.result) << c.hex;
        EXPECT_EQ(value, c.value) << c.hex;
    }
    unsigned int value = 0;
    EXPECT_EQ(QsdmHexTextToU32(nullptr, 2, &value), kQsdmErrNullPointer);
    EXPECT_EQ(QsdmHexTextToU32("00", 2, nullptr), kQsdmErrNullPointer);
}

TEST(HexTextTest, StringToBytesDropsNonDigits) {
    struct Case {
        std::string hex;
        int outSize;
        int result;
        std::vector<unsigned char> bytes;
    };
    // Non-hex characters are dropped before converting, so "0a 1b-2C" yields three bytes. ":"
    // leaves no digits and gives 0 bytes rather than the empty-string error, while "0A1" is still
    // odd.
    const Case cases[] = {
        {"0A:1B", 4, 2, {0x0A, 0x1B}},
        {"0a 1b-2C", 3, 3, {0x0A, 0x1B, 0x2C}},
        {":", 4, 0, {}},
        {"0A1", 4, kQsdmErrOddLength, {}},
        {"", 4, kQsdmErrStringLength, {}},
        {"0A1B2C", 2, kQsdmErrBufferTooShort, {}},
    };
    for (const Case& c : cases) {
        unsigned char out[4] = {};
        EXPECT_EQ(QsdmHexStringToBytes(c.hex, out, c.outSize), c.result) << c.hex;
        // Only the first bytes.size() bytes are compared, so the error cases check nothing in out.
        EXPECT_EQ(std::vector<unsigned char>(out, out + c.bytes.size()), c.bytes) << c.hex;
    }
    EXPECT_EQ(QsdmHexStringToBytes("00", nullptr, 4), kQsdmErrNullPointer);
}

TEST(HexTextTest, BytesToText) {
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
    char text[8];
    std::memset(text, '#', sizeof text);
    // Three bytes need six characters plus a terminator, so size 6 is refused and text stays
    // untouched.
    EXPECT_EQ(QsdmBytesToHexText(bytes, 3, text, 6), kQsdmErrBufferTooShort);
    EXPECT_EQ(text[0], '#');
    EXPECT_EQ(QsdmBytesToHexText(bytes, 3, text, 8), 0);
    // Digits come out upper case, and the rest of the buffer after them is zeroed, here text[6]
    // and text[7].
    EXPECT_EQ(std::string(text, 8), std::string("00AB7F\0\0", 8));
    EXPECT_EQ(QsdmBytesToHexText(bytes, -1, text, 8), kQsdmErrBufferTooShort);
    EXPECT_EQ(QsdmBytesToHexText(nullptr, 1, text, 8), kQsdmErrNullPointer);

    std::string hex = "old";
    EXPECT_EQ(QsdmBytesToHexString(bytes, 3, &hex), 0);
    EXPECT_EQ(hex, "00AB7F");
    // A zero length replaces the old contents with an empty string.
    EXPECT_EQ(QsdmBytesToHexString(bytes, 0, &hex), 0);
    EXPECT_EQ(hex, "");
    EXPECT_EQ(QsdmBytesToHexString(bytes, -1, &hex), kQsdmErrBufferTooShort);
    EXPECT_EQ(QsdmBytesToHexString(bytes, 1, nullptr), kQsdmErrNullPointer);
}

TEST(HexTextTest, NumbersToTextAndBytes) {
    char text[12];
    std::memset(text, '#', sizeof text);
    // Eight digits need a ninth byte for the terminator. With size 12, the four bytes after the
    // digits come back zero.
    EXPECT_EQ(QsdmU32ToHexText(255, text, 8), kQsdmErrBufferTooShort);
    EXPECT_EQ(QsdmU32ToHexText(255, text, sizeof text), 0);
    EXPECT_EQ(std::string(text, sizeof text), std::string("000000FF\0\0\0\0", 12));

    std::string hex;
    EXPECT_EQ(QsdmU32ToHexString(0xDEADBEEF, &hex), 0);
    EXPECT_EQ(hex, "DEADBEEF");
    // 32-bit values print as eight digits and 64-bit values as sixteen, zero-padded.
    EXPECT_EQ(QsdmUIntToHexString(1, &hex), 0);
    EXPECT_EQ(hex, "00000001");
    EXPECT_EQ(QsdmU64ToHexString(1, &hex), 0);
    EXPECT_EQ(hex, "0000000000000001");
    EXPECT_EQ(QsdmU32ToHexString(1, nullptr), kQsdmErrNullPointer);
    EXPECT_EQ(QsdmU64ToHexString(1, nullptr), kQsdmErrNullPointer);

    unsigned char bytes[8] = {};
    EXPECT_EQ(QsdmU64ToBytes(0x0102030405060708, bytes, 7), kQsdmErrBufferTooShort);
    // Big-endian: the most significant byte lands in bytes[0], and a seven-byte buffer is refused.
    EXPECT_EQ(QsdmU64ToBytes(0x0102030405060708, bytes, 8), 0);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[7], 0x08);
}

TEST(HexTextTest, HexDigitChecksAndExtraction) {
    // An empty string counts as hex, while a space or 'g' does not.
    EXPECT_TRUE(QsdmIsHexString(""));
    EXPECT_TRUE(QsdmIsHexString("09afAF"));
    EXPECT_FALSE(QsdmIsHexString("0A 1B"));
    EXPECT_FALSE(QsdmIsHexString("0g"));

    char out[8] = {};
    // Returns the digit count 3 and keeps the digits in order and case. A size of 4 is refused
    // though only three digits result, and an empty input with size 0 is refused too.
    EXPECT_EQ(QsdmExtractHexDigits("a-B c", out, 5), 3);
    EXPECT_EQ(std::string(out, 3), "aBc");
    EXPECT_EQ(QsdmExtractHexDigits("a-B c", out, 4), kQsdmErrBufferTooShort);
    EXPECT_EQ(QsdmExtractHexDigits("", out, 0), kQsdmErrBufferTooShort);
    EXPECT_EQ(QsdmExtractHexDigits("a", nullptr, 4), kQsdmErrNullPointer);
}

}  // namespace
