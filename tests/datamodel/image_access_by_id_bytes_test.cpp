// Byte arrays and hex text by access constant.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_base.h"
#include "tests/datamodel/image_test_support.h"

namespace {

TEST(ImageAccessByIdBytesTest, ArraysStepOverBlockEndsOnlyInConfigurationMemories) {
    struct Case {
        const char* ac;
        std::vector<int> positions;
    };
    // Each case starts at byte 12 of a 16-byte block and writes four bytes. With second field 03
    // or 06 the last two bytes land at 16 and 17, because positions 14 and 15, the last two of the
    // block, are stepped over. With 10 or 30 the bytes are contiguous.
    const Case cases[] = {
        {"03 03 00 12 04 00 00", {12, 13, 16, 17}},
        {"03 06 00 12 04 00 00", {12, 13, 16, 17}},
        {"03 10 00 12 04 00 00", {12, 13, 14, 15}},
        {"03 30 00 12 04 00 00", {12, 13, 14, 15}},
    };
    const unsigned char data[] = {0x01, 0x02, 0x03, 0x04};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ac);
        // Starting from PatternImage means an untouched byte keeps its pattern value, so comparing
        // with expected also catches stray writes.
        MemoryImage image = PatternImage(64);
        MemoryImage expected = image;
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            expected[c.positions[i]] = data[i];
        }
        // SetImageDataById returns 1 when the image changed and 0 when the same value is written
        // again.
        EXPECT_EQ(QSDM_Base::SetImageDataById(c.ac, data, 4, &image, 16), 1);
        EXPECT_EQ(image, expected);
        EXPECT_EQ(QSDM_Base::SetImageDataById(c.ac, data, 4, &image, 16), 0);

        unsigned char read[4] = {};
        // Reading back steps over the same positions, so both the byte form and the std::string
        // hex form reproduce the written value.
        EXPECT_EQ(QSDM_Base::GetImageDataById(c.ac, read, 4, &image, 16), 0);
        EXPECT_EQ(std::memcmp(read, data, 4), 0);
        std::string hex;
        EXPECT_EQ(QSDM_Base::GetImageDataById(c.ac, &hex, &image, 16), 0);
        EXPECT_EQ(hex, "01020304");
    }
}

TEST(ImageAccessByIdBytesTest, BlockSizeFourKeepsTwoDataBytesPerBlock) {
    MemoryImage image(16);
    // With block size 4, each block keeps two data bytes and steps over its last two: A1 B2 land
    // at 0 and 1, and C3 D4 land at 4 and 5.
    EXPECT_EQ(
        QSDM_Base::SetImageDataById("03 05 00 00 04 00 00", std::string("A1B2C3D4"), &image, 4), 1);
    const MemoryImage expected = {0xA1, 0xB2, 0, 0, 0xC3, 0xD4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(image, expected);
}

TEST(ImageAccessByIdBytesTest, ValuesWhoseSkippedBytesRunPastTheEndAreRefused) {
    // 28 + 4 bytes fit the 32-byte image, but the skip puts the last two at 32 and 33.
    const char* ac = "03 03 01 12 04 00 00";
    MemoryImage image = PatternImage(32);
    const MemoryImage before = image;
    unsigned char bytes[4] = {1, 2, 3, 4};
    char hexBuffer[8];
    std::string hex;
    // Every read and write form checks the whole range before touching anything, so the image
    // stays equal to before.
    EXPECT_EQ(QSDM_Base::GetImageDataById(ac, bytes, 4, &image, 16), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::GetImageDataById(ac, &hex, &image, 16), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::GetImageDataById(ac, hexBuffer, 8, &image, 16), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, bytes, 4, &image, 16), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, "01020304", 8, &image, 16), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, std::string("01020304"), &image, 16),
              kQsdmErrArrayBoundary);
    EXPECT_EQ(image, before);
    // Two bytes still fit before the block end.
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, bytes, 2, &image, 16), 1);
}

TEST(ImageAccessByIdBytesTest, ArrayLimits) {
    MemoryImage image = PatternImage(64);
    const MemoryImage before = image;
    unsigned char bytes[8] = {};
    // Length 0 answers at once, even before the block size test.
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 03 00 00 04 00 00", bytes, 0, &image, 8), 0);
    // A zero-length write reports no change.
    EXPECT_EQ(QSDM_Base::SetImageDataById("03 03 00 00 04 00 00", bytes, 0, &image, 8), 0);
    // A length of -1, or more than the four bytes the constant names, is out of range.
    for (int length : {-1, 5}) {
        EXPECT_EQ(QSDM_Base::GetImageDataById("03 03 00 00 04 00 00", bytes, length, &image, 16),
                  kQsdmErrParameterOutOfRange);
        EXPECT_EQ(QSDM_Base::SetImageDataById("03 03 00 00 04 00 00", bytes, length, &image, 16),
                  kQsdmErrParameterOutOfRange);
    }
    // With 08 in its last field, the constant is refused for byte-array access.
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 03 00 00 04 00 08", bytes, 4, &image, 16),
              kQsdmErrParameterOutOfRange);
    EXPECT_EQ(QSDM_Base::SetImageDataById("03 03 00 00 04 00 08", bytes, 4, &image, 16),
              kQsdmErrParameterOutOfRange);
    EXPECT_EQ(image, before);
}

TEST(ImageAccessByIdBytesTest, HexReadOfABitFieldShiftsContiguousBytes) {
    MemoryImage image(64);
    image[12] = 0xAB;
    image[13] = 0xCD;
    image[14] = 0xEF;
    struct Case {
        const char* ac;
        const char* hex;
    };
    // For "0AFC0E", the middle output byte is 0xCD >> 4 with the low four bits of 0xEF above it,
    // giving 0xFC, and the last is 0xEF >> 4 = 0x0E. The first is 0xAB >> 4 plus 0xD0 from the
    // next byte, giving 0xDA, cut to four bits as 0x0A.
    const Case cases[] = {
        // Each byte shifted down by 4 and filled from the next one; the first keeps
        // 12 mod 8 = 4 bits.
        {"03 03 00 12 02 04 12", "0A0C"},
        {"03 03 00 12 03 04 12", "0AFC0E"},
        // No block-end skip for a bit field: bytes 12 to 14 in memory 3.
        {"03 03 00 12 03 01 03", "05E677"},
        // A bit count that is a multiple of 8 leaves the first byte 0.
        {"03 10 00 12 02 00 08", "00CD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ac);
        std::string hex;
        // For "05E677" with a shift of 1: 0xEF >> 1 = 0x77, and 0xCD >> 1 = 0x66 plus 0x80 from
        // 0xEF gives 0xE6. 0xAB >> 1 = 0x55 plus 0x80 gives 0xD5, cut to three bits as 0x05.
        EXPECT_EQ(QSDM_Base::GetImageDataById(c.ac, &hex, &image, 16), 0);
        EXPECT_EQ(hex, c.hex);
    }
}

TEST(ImageAccessByIdBytesTest, HexReadLimits) {
    MemoryImage image(64);
    std::string hex = "unchanged";
    char buffer[9];
    // A sixth field of 8 and a bit count of 130 are refused as bit boundary. Eight bytes from
    // block 3, byte 10, that is byte 58, run past 64. None of these calls writes hex.
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 03 00 00 04 08 00", &hex, &image, 16),
              kQsdmErrBitBoundary);
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 03 00 00 04 07 130", &hex, &image, 16),
              kQsdmErrBitBoundary);
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 03 03 10 08 00 00", &hex, &image, 16),
              kQsdmErrArrayBoundary);
    EXPECT_EQ(hex, "unchanged");

    // The buffer form takes its length in characters: 7 is odd, 10 exceeds the eight characters
    // four bytes make, and a sixth field of 8 is refused as in the string form.
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 10 00 00 04 00 00", buffer, 7, &image, 16),
              kQsdmErrOddLength);
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 10 00 00 04 00 00", buffer, 10, &image, 16),
              kQsdmErrBufferTooShort);
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 10 00 00 04 08 00", buffer, 8, &image, 16),
              kQsdmErrBitBoundary);

    // The buffer form writes exactly `length` characters and no terminator.
    image[0] = 0x5A;
    image[1] = 0x0F;
    std::memset(buffer, '#', sizeof buffer);
    // Asking for four characters reads only the first two bytes.
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 10 00 00 04 00 00", buffer, 4, &image, 16), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "5A0F#####");
}

TEST(ImageAccessByIdBytesTest, HexStringWriteComparesWithTheStoredUpperCaseText) {
    MemoryImage image(64);
    const char* ac = "03 10 00 00 02 00 00";
    // Lower-case text is accepted and stored as the bytes 0xAB 0x0F.
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, std::string("ab0f"), &image, 16), 1);
    EXPECT_EQ(image[0], 0xAB);
    EXPECT_EQ(image[1], 0x0F);
    // Same bytes in lower case still count as a change; upper case does not.
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, std::string("ab0f"), &image, 16), 1);
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, std::string("AB0F"), &image, 16), 0);
    // A shorter text writes its bytes and counts as a change.
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, std::string("AB"), &image, 16), 1);
    // A non-hex character is the nibble 0.
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, std::string("G1"), &image, 16), 1);
    // "AB" and "G1" each cover only byte 0, so byte 1 keeps the 0x0F written first.
    EXPECT_EQ(image[0], 0x01);
    EXPECT_EQ(image[1], 0x0F);
}

TEST(ImageAccessByIdBytesTest, HexWriteLimitsInTheirOrder) {
    MemoryImage image = PatternImage(64);
    const MemoryImage before = image;
    const char* twoBytes = "03 10 00 00 02 00 00";
    // The checks run in this order: empty text, then more than the four characters a two-byte
    // constant allows (so "01020" fails on length before its odd count), then odd count, then bit
    // field, then range. In the range case, byte 63 (block 3, byte 15) plus two bytes runs past
    // 64.
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, std::string(), &image, 16),
              kQsdmErrStringLength);
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, std::string("01020"), &image, 16),
              kQsdmErrStringLength);
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, std::string("010"), &image, 16),
              kQsdmErrOddLength);
    EXPECT_EQ(QSDM_Base::SetImageDataById("03 10 00 00 02 00 04", std::string("01"), &image, 16),
              kQsdmErrBitBoundary);
    EXPECT_EQ(QSDM_Base::SetImageDataById("03 10 03 15 02 00 00", std::string("0102"), &image, 16),
              kQsdmErrArrayBoundary);

    // The buffer form keeps the same order and adds a negative length as out of range and a null
    // text as null pointer.
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, "01020", 5, &image, 16), kQsdmErrStringLength);
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, "010", 3, &image, 16), kQsdmErrOddLength);
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, "0102", -2, &image, 16),
              kQsdmErrParameterOutOfRange);
    EXPECT_EQ(QSDM_Base::SetImageDataById("03 10 00 00 02 00 04", "01", 2, &image, 16),
              kQsdmErrBitBoundary);
    EXPECT_EQ(
        QSDM_Base::SetImageDataById(twoBytes, static_cast<const char*>(nullptr), 2, &image, 16),
        kQsdmErrNullPointer);
    // No refused write changed the image.
    EXPECT_EQ(image, before);
}

TEST(ImageAccessByIdBytesTest, HexBufferWriteComparesExactlyLengthCharacters) {
    MemoryImage image(64);
    image[0] = 0xAB;
    image[1] = 0x0F;
    const char* ac = "03 10 00 00 04 00 00";
    // Not terminated: only the first four characters belong to the value.
    const char unterminated[] = {'A', 'B', '0', 'F', 'X', 'Y'};
    // Only four characters are read, so 'X' and 'Y' are ignored and the value matches the stored
    // AB0F.
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, unterminated, 4, &image, 16), 0);
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, "ab0f", 4, &image, 16), 1);
    // Eight characters fill all four bytes.
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, "12345678", 8, &image, 16), 1);
    EXPECT_EQ(image[0], 0x12);
    EXPECT_EQ(image[3], 0x78);
    // "1234" is compared over its four characters only, which match the stored 0x12 0x34 in bytes
    // 0 and 1, so no change is reported.
    EXPECT_EQ(QSDM_Base::SetImageDataById(ac, "1234", 4, &image, 16), 0);
}

}  // namespace
