// Numbers and bits by access constant, and the order in which every primitive by access
// constant refuses its arguments.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_base.h"
#include "tests/datamodel/image_test_support.h"

namespace {

// Pairs a label, shown through SCOPED_TRACE when an expectation fails, with a call to one
// by-constant overload, so that one loop can put every form through the same argument checks.
struct Primitive {
    const char* name;
    // Runs the primitive with the given constant, image and block size.
    std::function<int(const char*, MemoryImage*, int)> run;
};

// Every primitive by access constant, with a value or buffer that fits any one-byte constant.
std::vector<Primitive> AllPrimitivesById() {
    // The outputs have static storage so that the lambdas below can use them without captures;
    // every call writes into the same objects, and only the returned codes are checked.
    static unsigned char byteOut;
    static bool boolOut;
    static unsigned int u32Out;
    static std::uint64_t u64Out;
    static unsigned char arrayOut[8];
    static std::string stringOut;
    static char hexOut[8];
    // The one input byte matches the byte count of 1 given to the array forms, and the hex setters
    // pass the text 5A with a length of 2.
    static const unsigned char arrayIn[1] = {0x5A};
    return {
        {"get u8",
         [](auto ac, auto im, int b) { return QSDM_Base::GetImageDataById(ac, &byteOut, im, b); }},
        {"get bool",
         [](auto ac, auto im, int b) { return QSDM_Base::GetImageDataById(ac, &boolOut, im, b); }},
        {"get u32",
         [](auto ac, auto im, int b) { return QSDM_Base::GetImageDataById(ac, &u32Out, im, b); }},
        {"get u64",
         [](auto ac, auto im, int b) { return QSDM_Base::GetImageDataById(ac, &u64Out, im, b); }},
        {"get array", [](auto ac, auto im,
                         int b) { return QSDM_Base::GetImageDataById(ac, arrayOut, 1, im, b); }},
        {"get hex string",
         [](auto ac, auto im, int b) {
             return QSDM_Base::GetImageDataById(ac, &stringOut, im, b);
         }},
        {"get hex buffer",
         [](auto ac, auto im, int b) { return QSDM_Base::GetImageDataById(ac, hexOut, 2, im, b); }},
        {"set u8",
         [](auto ac, auto im, int b) {
             // The cast picks the unsigned char overload rather than one for a wider integer.
             return QSDM_Base::SetImageDataById(ac, static_cast<unsigned char>(1), im, b);
         }},
        {"set bool",
         [](auto ac, auto im, int b) { return QSDM_Base::SetImageDataById(ac, true, im, b); }},
        {"set u32",
         [](auto ac, auto im, int b) { return QSDM_Base::SetImageDataById(ac, 1u, im, b); }},
        {"set u64", [](auto ac, auto im,
                       int b) { return QSDM_Base::SetImageDataById(ac, std::uint64_t{1}, im, b); }},
        {"set array", [](auto ac, auto im,
                         int b) { return QSDM_Base::SetImageDataById(ac, arrayIn, 1, im, b); }},
        {"set hex buffer",
         [](auto ac, auto im, int b) { return QSDM_Base::SetImageDataById(ac, "5A", 2, im, b); }},
        {"set hex string",
         [](auto ac, auto im, int b) {
             return QSDM_Base::SetImageDataById(ac, std::string("5A"), im, b);
         }},
    };
}

// Apart from what each check varies, the constants are usable, so only the null pointer or the
// block size can explain the result; the second constant, with byte count 9 and a field at bit 14,
// shows that a bad block size is reported instead of the form's own errors.
TEST(ImageAccessByIdTest, NullPointersComeBeforeTheBlockSizeAndBothBeforeTheFormsOwnLimits) {
    MemoryImage image(64);
    for (const Primitive& p : AllPrimitivesById()) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.run(nullptr, &image, 16), kQsdmErrNullPointer);
        // The null image goes with block size 8, which is itself refused below, so the null check
        // must come before the block size check.
        EXPECT_EQ(p.run("03 03 00 00 01 00 00", nullptr, 8), kQsdmErrNullPointer);
        // Sizes 0, 8, 128 and -16 are refused whatever the constant holds.
        for (int blockSize : {0, 8, 128, -16}) {
            EXPECT_EQ(p.run("03 03 00 00 01 00 01", &image, blockSize), kQsdmErrBlockSize);
            // A block size error outranks a bad byte count or bit field.
            EXPECT_EQ(p.run("03 03 00 00 09 14 02", &image, blockSize), kQsdmErrBlockSize);
        }
        // These sizes pass the block size check; the call may still fail for another reason, so
        // only the absence of kQsdmErrBlockSize is asserted.
        for (int blockSize : {4, 16, 32, 64}) {
            EXPECT_NE(p.run("03 03 00 00 01 00 01", &image, blockSize), kQsdmErrBlockSize);
        }
    }
}

// Each row gives what every form must return for one constant on a 256-byte pattern image with
// block size 16: 0 for a read, 1 for a write that changed bytes, or the refusal that constant
// earns.
TEST(ImageAccessByIdTest, FormLimitsInTheirOrder) {
    MemoryImage image(256);
    unsigned char u8 = 0;
    bool flag = false;
    unsigned int u32 = 0;
    std::uint64_t u64 = 0;
    // A bit offset of 14 with a bit count of 2 is refused by every 8-bit and bool form.
    const char* wideBits = "03 03 00 00 01 14 02";
    // Offset 14 plus 2 bits ends at bit 16, outside one byte, so the 8-bit and bool reads and
    // writes all refuse.
    EXPECT_EQ(QSDM_Base::GetImageDataById(wideBits, &u8, &image, 16), kQsdmErrBitBoundary);
    EXPECT_EQ(QSDM_Base::SetImageDataById(wideBits, u8, &image, 16), kQsdmErrBitBoundary);
    EXPECT_EQ(QSDM_Base::GetImageDataById(wideBits, &flag, &image, 16), kQsdmErrBitBoundary);
    EXPECT_EQ(QSDM_Base::SetImageDataById(wideBits, true, &image, 16), kQsdmErrBitBoundary);

    struct Case {
        const char* ac;
        int u8Get, boolGet, u32Get, u32Set, u64Get, u64Set;
    };
    // Row one: the writes return 1 because bytes 0 and 1 of the pattern hold 0xA0 and 0xA1, not
    // the 0xFF written. Row four: offset 30 plus 3 bits ends at bit 33, beyond 32 bits but within
    // 64.
    const Case cases[] = {
        // byte count 2: only the 8-bit and bool reads insist on one byte
        {"03 03 00 00 02 00 00", kQsdmErrByteBoundary, kQsdmErrByteBoundary, 0, 1, 0, 1},
        // the byte count is tested before the bit field
        {"03 03 00 00 09 40 40", kQsdmErrByteBoundary, kQsdmErrByteBoundary, kQsdmErrByteBoundary,
         kQsdmErrByteBoundary, kQsdmErrByteBoundary, kQsdmErrByteBoundary},
        // bool wants exactly one bit
        {"03 03 00 00 01 00 02", 0, kQsdmErrBitBoundary, 0, 1, 0, 1},
        // a field wider than the value
        {"03 03 00 00 04 30 03", kQsdmErrByteBoundary, kQsdmErrByteBoundary, kQsdmErrBitBoundary,
         kQsdmErrBitBoundary, 0, 1},
        // a field wider than the bytes it is written into
        {"03 03 00 00 01 00 09", kQsdmErrBitBoundary, kQsdmErrBitBoundary, 0, kQsdmErrBitBoundary,
         0, kQsdmErrBitBoundary},
        // negative fields are out of range
        {"03 03 00 00 -1 00 00", kQsdmErrByteBoundary, kQsdmErrByteBoundary, kQsdmErrByteBoundary,
         kQsdmErrByteBoundary, kQsdmErrByteBoundary, kQsdmErrByteBoundary},
        {"03 03 00 00 01 -1 01", kQsdmErrBitBoundary, kQsdmErrBitBoundary, kQsdmErrBitBoundary,
         kQsdmErrBitBoundary, kQsdmErrBitBoundary, kQsdmErrBitBoundary},
        // past the end, and before byte 0
        {"03 10 16 00 01 00 01", kQsdmErrArrayBoundary, kQsdmErrArrayBoundary,
         kQsdmErrArrayBoundary, kQsdmErrArrayBoundary, kQsdmErrArrayBoundary,
         kQsdmErrArrayBoundary},
        {"03 10 00 -1 01 00 01", kQsdmErrArrayBoundary, kQsdmErrArrayBoundary,
         kQsdmErrArrayBoundary, kQsdmErrArrayBoundary, kQsdmErrArrayBoundary,
         kQsdmErrArrayBoundary},
    };
    // Reads share one pattern, and each write gets its own copy, so a refused write can be shown
    // to have left every byte as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ac);
        const MemoryImage pattern = PatternImage(256);
        EXPECT_EQ(QSDM_Base::GetImageDataById(c.ac, &u8, &pattern, 16), c.u8Get);
        EXPECT_EQ(QSDM_Base::GetImageDataById(c.ac, &flag, &pattern, 16), c.boolGet);
        EXPECT_EQ(QSDM_Base::GetImageDataById(c.ac, &u32, &pattern, 16), c.u32Get);
        EXPECT_EQ(QSDM_Base::GetImageDataById(c.ac, &u64, &pattern, 16), c.u64Get);
        MemoryImage forU32 = pattern;
        MemoryImage forU64 = pattern;
        EXPECT_EQ(QSDM_Base::SetImageDataById(c.ac, 0xFFFFFFFFu, &forU32, 16), c.u32Set);
        EXPECT_EQ(QSDM_Base::SetImageDataById(c.ac, ~std::uint64_t{0}, &forU64, 16), c.u64Set);
        // The test treats a negative expected value as a refusal, and only then must the copy
        // still equal the pattern.
        if (c.u32Set < 0) {
            EXPECT_EQ(forU32, pattern);
        }
        if (c.u64Set < 0) {
            EXPECT_EQ(forU64, pattern);
        }
    }
}

// 0xB5 is 1011 0101, so bits 4 to 6 hold 011 = 3. Writing 6 clears them to 0x85 and ORs in 6 << 4
// = 0x60, which gives 0xE5 and a return of 1.
TEST(ImageAccessByIdTest, EightBitFieldReadsAndWritesOnlyItsBits) {
    MemoryImage image = PatternImage(4096);
    const MemoryImage before = image;
    image[208] = 0xB5;
    const char* field = "03 03 13 00 01 04 03";  // byte 208, bits 4 to 6
    unsigned char value = 0;
    EXPECT_EQ(QSDM_Base::GetImageDataById(field, &value, &image, 16), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(QSDM_Base::SetImageDataById(field, static_cast<unsigned char>(6), &image, 16), 1);
    EXPECT_EQ(image[208], 0xE5);
    EXPECT_EQ(QSDM_Base::SetImageDataById(field, static_cast<unsigned char>(6), &image, 16), 0);
    // Bits beyond the field's width are dropped, so 0x0E writes the same 6.
    EXPECT_EQ(QSDM_Base::SetImageDataById(field, static_cast<unsigned char>(0x0E), &image, 16), 0);
    EXPECT_EQ(image[208], 0xE5);
    // Restoring byte 208 and comparing the whole image proves that no other byte was written.
    image[208] = before[208];
    EXPECT_EQ(image, before);
}

TEST(ImageAccessByIdTest, EightBitWriteOfAWiderConstantWritesTheByteAtTheAddress) {
    MemoryImage image(64);
    const char* twoBytes = "03 03 00 04 02 00 00";
    unsigned char value = 0;
    EXPECT_EQ(QSDM_Base::GetImageDataById(twoBytes, &value, &image, 16), kQsdmErrByteBoundary);
    // The old value cannot be read, so it counts as 0.
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, static_cast<unsigned char>(0), &image, 16), 0);
    // The old value is taken as 0 rather than read, so each write of 0x5A returns 1, even the
    // second one that finds byte 4 already holding it.
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, static_cast<unsigned char>(0x5A), &image, 16),
              1);
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, static_cast<unsigned char>(0x5A), &image, 16),
              1);
    EXPECT_EQ(image[4], 0x5A);
    // Byte 5, the second byte the constant names, stays 0.
    EXPECT_EQ(image[5], 0x00);
    // The range test counts both bytes.
    EXPECT_EQ(QSDM_Base::SetImageDataById("03 03 03 15 02 00 00", static_cast<unsigned char>(1),
                                          &image, 16),
              kQsdmErrArrayBoundary);
}

// Block 11 of 16 bytes starts at byte 176, and 0x80 sets only bit 7, so the read gives true;
// clearing the bit returns 1 once and 0 when repeated.
TEST(ImageAccessByIdTest, BoolTestsOneBit) {
    MemoryImage image(256);
    image[176] = 0x80;
    const char* bit7 = "03 03 11 00 01 07 01";  // byte 176, bit 7
    bool value = false;
    EXPECT_EQ(QSDM_Base::GetImageDataById(bit7, &value, &image, 16), 0);
    EXPECT_TRUE(value);
    EXPECT_EQ(QSDM_Base::SetImageDataById(bit7, false, &image, 16), 1);
    EXPECT_EQ(image[176], 0x00);
    EXPECT_EQ(QSDM_Base::SetImageDataById(bit7, false, &image, 16), 0);
    EXPECT_EQ(QSDM_Base::SetImageDataById("03 03 11 00 01 02 01", true, &image, 16), 1);
    EXPECT_EQ(image[176], 0x04);

    // A bit beyond the byte reads as false, and a write leaves the byte alone and answers
    // unchanged.
    const char* bit9 = "03 03 11 00 01 09 01";
    EXPECT_EQ(QSDM_Base::GetImageDataById(bit9, &value, &image, 16), 0);
    EXPECT_FALSE(value);
    EXPECT_EQ(QSDM_Base::SetImageDataById(bit9, true, &image, 16), 0);
    EXPECT_EQ(image[176], 0x04);
}

// Bytes 12 to 15 take 0x11223344 with the most significant byte first, and the read gives back the
// same value.
TEST(ImageAccessByIdTest, ThirtyTwoBitValuesAreContiguousEvenAcrossABlockEnd) {
    MemoryImage image = PatternImage(64);
    const char* acrossEnd = "03 03 00 12 04 00 00";
    EXPECT_EQ(QSDM_Base::SetImageDataById(acrossEnd, 0x11223344u, &image, 16), 1);
    EXPECT_EQ(image[12], 0x11);
    EXPECT_EQ(image[13], 0x22);
    EXPECT_EQ(image[14], 0x33);
    EXPECT_EQ(image[15], 0x44);
    unsigned int value = 0;
    EXPECT_EQ(QSDM_Base::GetImageDataById(acrossEnd, &value, &image, 16), 0);
    EXPECT_EQ(value, 0x11223344u);

    // Two bytes hold 0x1234; a wider value always counts as a change.
    const char* twoBytes = "03 10 00 00 02 00 00";
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, 0x1234u, &image, 16), 1);
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, 0x1234u, &image, 16), 0);
    // 0x71234 does not fit in two bytes. Its low 16 bits equal what is stored, yet the call
    // returns 1, and bytes 0 and 1 still hold 0x12 and 0x34.
    EXPECT_EQ(QSDM_Base::SetImageDataById(twoBytes, 0x71234u, &image, 16), 1);
    EXPECT_EQ(image[0], 0x12);
    EXPECT_EQ(image[1], 0x34);
    EXPECT_EQ(image[2], PatternImage(64)[2]);
}

// Read as one 16-bit value, 0xABCD holds 0xBC in bits 4 to 11. Writing 0x12 there gives 0xA12D,
// split into 0xA1 and 0x2D, and repeating the write returns 0.
TEST(ImageAccessByIdTest, ThirtyTwoBitFieldSpansBytes) {
    MemoryImage image(16);
    image[0] = 0xAB;
    image[1] = 0xCD;
    const char* field = "03 10 00 00 02 04 08";  // bits 4 to 11 of 0xABCD
    unsigned int value = 0;
    EXPECT_EQ(QSDM_Base::GetImageDataById(field, &value, &image, 16), 0);
    EXPECT_EQ(value, 0xBCu);
    EXPECT_EQ(QSDM_Base::SetImageDataById(field, 0x12u, &image, 16), 1);
    EXPECT_EQ(image[0], 0xA1);
    EXPECT_EQ(image[1], 0x2D);
    EXPECT_EQ(QSDM_Base::SetImageDataById(field, 0x12u, &image, 16), 0);
}

// Each row lists where byte i of the value, 0x10 + i, must land, least significant first. With 10
// in the second field the bytes sit in order at 10 to 17. With 04 the walk down from 17 goes 17,
// 16 and then 13, so 15 and 14 keep their pattern.
TEST(ImageAccessByIdTest, SixtyFourBitValuesWalkBackwardOverBlockEnds) {
    struct Case {
        const char* ac;
        int positions[8];  // least significant byte first
    };
    const Case cases[] = {
        {"03 04 00 10 08 00 00", {17, 16, 13, 12, 11, 10, 9, 8}},
        {"03 10 00 10 08 00 00", {17, 16, 15, 14, 13, 12, 11, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ac);
        MemoryImage image = PatternImage(64);
        MemoryImage expected = image;
        // Expected starts as the untouched pattern, so each byte the walk skips is checked to keep
        // its pattern value.
        for (int i = 0; i < 8; ++i) {
            expected[c.positions[i]] = static_cast<unsigned char>(0x10 + i);
        }
        const std::uint64_t value = 0x1716151413121110;
        EXPECT_EQ(QSDM_Base::SetImageDataById(c.ac, value, &image, 16), 1);
        EXPECT_EQ(image, expected);
        std::uint64_t read = 0;
        EXPECT_EQ(QSDM_Base::GetImageDataById(c.ac, &read, &image, 16), 0);
        EXPECT_EQ(read, value);
        EXPECT_EQ(QSDM_Base::SetImageDataById(c.ac, value, &image, 16), 0);
    }
}

// Bytes 0 and 7 make the 64-bit value 0x8000000000000030. Offset 4 with 60 bits takes bits 4 to
// 63, 0x0800000000000003, and the four bits above the field are filled with copies of bit 63,
// giving 0xF800000000000003.
TEST(ImageAccessByIdTest, SixtyFourBitFieldReachingBitSixtyThreeCopiesTheTopBit) {
    MemoryImage image(16);
    image[0] = 0x80;
    image[7] = 0x30;
    std::uint64_t value = 0;
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 10 00 00 08 04 60", &value, &image, 16), 0);
    EXPECT_EQ(value, 0xF800000000000003u);
    // With 59 bits the field stops at bit 62, bit 63 is not part of it and nothing is copied, so
    // only the 0x3 from the low bits remains.
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 10 00 00 08 04 59", &value, &image, 16), 0);
    EXPECT_EQ(value, 0x3u);
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 10 00 00 08 00 64", &value, &image, 16), 0);
    EXPECT_EQ(value, 0x8000000000000030u);
}

TEST(ImageAccessByIdTest, SixtyFourBitWalkNeverGoesBelowByteZero) {
    // With block size 4 the backward walk from byte 7 steps 4 -> 1 and 0 -> -3.
    MemoryImage image = PatternImage(16);
    const MemoryImage before = image;
    std::uint64_t value = 0;
    // Seven bytes fit, but the eighth would lie at -3, so both calls refuse; the whole-image
    // comparison shows that the write stored none of the first seven.
    EXPECT_EQ(QSDM_Base::GetImageDataById("03 03 00 00 08 00 00", &value, &image, 4),
              kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::SetImageDataById("03 03 00 00 08 00 00", value, &image, 4),
              kQsdmErrArrayBoundary);
    EXPECT_EQ(image, before);
    // One block further up the walk ends exactly at byte 0.
    EXPECT_EQ(QSDM_Base::SetImageDataById("03 03 01 00 08 00 00", ~std::uint64_t{0}, &image, 4), 1);
    // Block 1 starts at byte 4, so the walk covers 11, 10, 9, 8, 5, 4, 1 and 0. Bytes 2 and 7 lie
    // in the skipped gaps and keep their pattern.
    for (int position : {0, 1, 4, 5, 8, 9, 10, 11}) {
        EXPECT_EQ(image[position], 0xFF) << position;
    }
    EXPECT_EQ(image[2], before[2]);
    EXPECT_EQ(image[7], before[7]);
}

}  // namespace
