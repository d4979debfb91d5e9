/*
 * Tests the access-constant helpers: parsing the seven-field text into numbers, turning a constant
 * into a byte address and a memory ID, and rewriting a constant to name the working-copy memory.
 * Failures come back as negative codes from error_codes.h, and the rewrite returns a pointer into
 * a buffer that each thread keeps for itself.
 */
#include "datamodel/access_constant.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

#include "datamodel/error_codes.h"

namespace {

TEST(AccessConstantTest, ParsesLikeTheScanFormat) {
    struct Case {
        const char* text;
        AccessConstantFields expected;
    };
    // Each row lists the fields in the order family, memory ID, block, byte offset, byte count,
    // bit offset, bit count, as the checks below read them.
    const Case cases[] = {
        {"03 03 00 08 01 00 01", {3, 3, 0, 8, 1, 0, 1}},
        // Leading zeros are decimal, not octal.
        {"03 10 110 08 96 09 00", {3, 10, 110, 8, 96, 9, 0}},
        // Missing fields stay 0; an unreadable field ends the scan.
        {"03 04", {3, 4, 0, 0, 0, 0, 0}},
        {"03 x 05 06 07 08 09", {3, 0, 0, 0, 0, 0, 0}},
        {"", {}},
        // Text after the seventh field is ignored; blanks of any width separate fields.
        {"1 2 3 4 5 6 7 8 9", {1, 2, 3, 4, 5, 6, 7}},
        {"  1\t2  3 4 5 6 7", {1, 2, 3, 4, 5, 6, 7}},
        {"03 03 -1 +4 01 00 00", {3, 3, -1, 4, 1, 0, 0}},
        // Numbers beyond the int range are clamped, never wrapped.
        {"03 03 99999999999 -99999999999", {3, 3, INT_MAX, INT_MIN, 0, 0, 0}},
    };
    // SCOPED_TRACE adds the input text to any failure message, so the failing row can be found.
    for (const Case& c : cases) {
        const AccessConstantFields f = ParseAccessConstant(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.family, c.expected.family);
        EXPECT_EQ(f.memoryId, c.expected.memoryId);
        EXPECT_EQ(f.block, c.expected.block);
        EXPECT_EQ(f.byteOffset, c.expected.byteOffset);
        EXPECT_EQ(f.byteCount, c.expected.byteCount);
        EXPECT_EQ(f.bitOffset, c.expected.bitOffset);
        EXPECT_EQ(f.bitCount, c.expected.bitCount);
    }
}

TEST(AccessConstantTest, AddressIsBlockTimesBlockSizePlusOffset) {
    // Block 1, offset 6 at 16 bytes per block gives 1*16+6 = 22; block 110 at 32 gives 3520; block
    // 3, offset 1 at 4 gives 13; the byte count plays no part.
    EXPECT_EQ(QsdmAccessConstantToAddress("03 03 01 06 02 00 00", 16), 22);
    EXPECT_EQ(QsdmAccessConstantToAddress("03 10 110 00 96 00 00", 32), 3520);
    EXPECT_EQ(QsdmAccessConstantToAddress("03 24 03 01 01 00 00", 4), 13);
}

TEST(AccessConstantTest, AddressRefusesNullBadBlockSizeAndOverflow) {
    EXPECT_EQ(QsdmAccessConstantToAddress(nullptr, 16), kQsdmErrNullPointer);
    // Block size 8 is refused with kQsdmErrBlockSize.
    EXPECT_EQ(QsdmAccessConstantToAddress("03 03 01 06 02 00 00", 8), kQsdmErrBlockSize);
    // The primitives accept block size 64; the address function does not.
    EXPECT_EQ(QsdmAccessConstantToAddress("03 03 01 06 02 00 00", 64), kQsdmErrBlockSize);
    // 2000000000 blocks of 32 bytes do not fit an int, so an array boundary error comes back
    // instead of a wrapped address.
    EXPECT_EQ(QsdmAccessConstantToAddress("03 03 2000000000 00 01 00 00", 32),
              kQsdmErrArrayBoundary);
}

TEST(AccessConstantTest, MemoryIdField) {
    EXPECT_EQ(QsdmAccessConstantToMemoryId("03 26 00 00 01 00 00"), 26);
    EXPECT_EQ(QsdmAccessConstantToMemoryId(nullptr), kQsdmErrNullPointer);
}

TEST(AccessConstantTest, EepromToRamTurnsPermanentIntoWorkingCopy) {
    // Memory 3 becomes 4 and 5 becomes 6, while memory 10 stays; each field is printed at least
    // two digits wide with leading zeros, and a null input gives all zeros.
    EXPECT_STREQ(QsdmEepromToRamAccessConstant("03 03 01 06 02 00 00"), "03 04 01 06 02 00 00");
    EXPECT_STREQ(QsdmEepromToRamAccessConstant("3 5 1 2 3 4 5"), "03 06 01 02 03 04 05");
    EXPECT_STREQ(QsdmEepromToRamAccessConstant("03 10 110 00 96 00 00"), "03 10 110 00 96 00 00");
    EXPECT_STREQ(QsdmEepromToRamAccessConstant(nullptr), "00 00 00 00 00 00 00");
    // Wide and negative fields are printed as they are; only the memory ID changes.
    EXPECT_STREQ(QsdmEepromToRamAccessConstant("-2147483648 3 -1 0 0 0 0"),
                 "-2147483648 04 -1 00 00 00 00");
}

TEST(AccessConstantTest, EepromToRamBufferBelongsToTheCallingThread) {
    // The first pointer is kept while another thread calls the function, and its text is unchanged
    // afterwards, so each thread writes its own buffer; join ends the other thread before either
    // result is checked.
    const char* mine = QsdmEepromToRamAccessConstant("03 03 01 00 01 00 00");
    std::string other;
    std::thread([&] { other = QsdmEepromToRamAccessConstant("03 05 07 00 01 00 00"); }).join();
    EXPECT_EQ(other, "03 06 07 00 01 00 00");
    EXPECT_STREQ(mine, "03 04 01 00 01 00 00");
}

}  // namespace
