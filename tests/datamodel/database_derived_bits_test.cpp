// Derived configuration bits: which writes, for which reader types, recompute the summary and
// follower bits of blocks 11 and 15, and in which image.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/datamodel/test_database.h"

namespace {

// Summary bit in memory 3 or 4, block 11, byte 0, bit 7; the followers are bit 7 of byte 1 in
// blocks 11 and 15 of memory 3.
constexpr const char* kSummary3 = "03 03 11 00 01 07 01";
constexpr const char* kSummary4 = "03 04 11 00 01 07 01";
constexpr const char* kFollowerA = "03 03 11 01 01 07 01";
constexpr const char* kFollowerB = "03 03 15 01 01 07 01";

// Reads one bool by constant and fails the test unless the read returns 0.
bool Bit(TestDataBase& db, const char* ac) {
    bool bit = false;
    EXPECT_EQ(db.GetDataById(ac, &bit), 0);
    return bit;
}

enum class Form { kU8, kBool, kU32, kU64 };

// Reaches a different SetDataById overload for each form and returns its result: 1 when the image
// changed, 0 when it already held the value.
int Write(TestDataBase& db, Form form, const char* ac, unsigned value) {
    switch (form) {
        case Form::kU8:
            return db.SetDataById(ac, static_cast<std::uint8_t>(value));
        case Form::kBool:
            return db.SetDataById(ac, value != 0);
        case Form::kU32:
            return db.SetDataById(ac, value);
        case Form::kU64:
            return db.SetDataById(ac, std::uint64_t{value});
    }
    return 0;
}

TEST(DerivedBits, ReaderTypeAndTriggerDecideTheDerivedBit) {
    struct Case {
        std::uint32_t readerType;
        int blockSize;
        Form form;
        const char* written;
        unsigned value;
        const char* derived;
        bool expected;
    };
    // Each row sets a reader type and block size, writes one field of a fresh database and checks
    // one derived bit. Type 42 reacts to bits 4, 2, 1 and 0 of block 11 byte 1 but not bit 5; type
    // 84 reacts to bit 1 and not bit 0; type 64 to bit 0 and not bit 1; type 45 to bit 4 and not
    // bit 0; type 140 with 64-byte blocks not at all.
    const Case cases[] = {
        {42, 16, Form::kBool, "03 04 11 01 01 04 01", 1, kSummary4, true},
        {42, 16, Form::kU8, "03 03 11 01 01 00 01", 1, kSummary3, true},
        {42, 16, Form::kU32, "03 03 11 01 01 02 01", 1, kSummary3, true},
        {42, 16, Form::kU64, "03 03 11 01 01 01 01", 1, kSummary3, true},
        {42, 16, Form::kU8, "03 03 11 01 01 05 01", 1, kSummary3, false},
        {43, 32, Form::kU8, "03 03 11 01 01 05 01", 1, kSummary3, true},
        {44, 32, Form::kU8, "03 03 11 01 01 02 01", 1, kSummary3, true},
        {84, 16, Form::kU8, "03 03 11 01 01 01 01", 1, kSummary3, true},
        {84, 16, Form::kU8, "03 03 11 01 01 00 01", 1, kSummary3, false},
        {64, 16, Form::kU8, "03 03 11 01 01 00 01", 1, kSummary3, true},
        {64, 16, Form::kU8, "03 03 11 01 01 01 01", 1, kSummary3, false},
        {45, 16, Form::kU8, "03 03 11 01 01 04 01", 1, kSummary3, true},
        {45, 16, Form::kU8, "03 03 11 01 01 00 01", 1, kSummary3, false},
        {863, 16, Form::kU8, "03 03 11 01 01 04 01", 1, kSummary3, true},
        {140, 64, Form::kU8, "03 03 11 01 01 04 01", 1, kSummary3, false},
        // A write that is not exactly the trigger's position triggers nothing.
        {42, 16, Form::kU8, "03 03 11 01 01 00 02", 1, kSummary3, false},
        {94, 32, Form::kU8, "03 03 11 02 01 02 01", 1, kFollowerA, true},
        {93, 16, Form::kU8, "03 03 11 02 01 02 01", 1, kFollowerA, false},
        {94, 32, Form::kU8, "03 03 15 01 01 03 04", 5, kFollowerB, true},
        {94, 32, Form::kU8, "03 03 15 01 01 03 04", 0, kFollowerB, false},
        // The ACC memories have no derived bits.
        {42, 16, Form::kU8, "03 05 11 01 01 04 01", 1, "03 05 11 00 01 07 01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.readerType << " writes " << c.written);
        TestDataBase db;
        db.SetType(c.readerType, c.blockSize);
        // A fresh image holds zeros, so a non-zero write changes it and returns 1, while writing 0
        // returns 0.
        EXPECT_EQ(Write(db, c.form, c.written, c.value), c.value != 0 ? 1 : 0);
        EXPECT_EQ(Bit(db, c.derived), c.expected);
    }
}

// A write into memory 4 sets the summary and block 11's changed flag in memory 4 only, leaving
// both at zero in memory 3; clearing the group bit clears the summary again.
TEST(DerivedBits, SummaryFollowsTheGroupInTheWrittenImageOnly) {
    TestDataBase db;
    db.SetType(42);
    EXPECT_EQ(db.SetDataById("03 04 11 01 01 04 01", true), 1);
    EXPECT_TRUE(Bit(db, kSummary4));
    EXPECT_EQ(db.Flags(4, 11), kBlockFlagChangedOnHost);
    EXPECT_FALSE(Bit(db, kSummary3));
    EXPECT_EQ(db.Flags(3, 11), 0);

    EXPECT_EQ(db.SetDataById("03 04 11 01 01 04 01", false), 1);
    EXPECT_FALSE(Bit(db, kSummary4));
}

TEST(DerivedBits, AnUnchangedWriteStillRepairsTheSummaryAndFlagsOnlyARealChange) {
    TestDataBase db;
    db.SetType(42);
    // A byte-array write sets a group bit without running the rules.
    const unsigned char groupByte = 0x10;
    // 0x10 sets bit 4 of block 11 byte 1, the group bit the bool write below names.
    EXPECT_EQ(db.SetDataById("03 03 11 01 01 00 00", &groupByte, 1), 1);
    EXPECT_FALSE(Bit(db, kSummary3));

    // Clears block 11's flag byte, the last byte of the block at 16 bytes per block.
    db.Image(3)[11 * 16 + 15] = 0;
    // Bit 4 is already set, so the write changes nothing and returns 0, yet the rule still runs,
    // sets the missing summary and flags block 11.
    EXPECT_EQ(db.SetDataById("03 03 11 01 01 04 01", true), 0);
    EXPECT_TRUE(Bit(db, kSummary3));
    EXPECT_EQ(db.Flags(3, 11), kBlockFlagChangedOnHost);

    // The summary is right now: the rule writes the same bit and flags nothing.
    db.Image(3)[11 * 16 + 15] = 0;
    EXPECT_EQ(db.SetDataById("03 03 11 01 01 04 01", true), 0);
    EXPECT_EQ(db.Flags(3, 11), 0);
}

// Type 94 with 32-byte blocks: 5 in the four-bit field at bit 3 of block 15 byte 1 sets the
// follower, and a non-zero value in the three-bit field at bit 0 of that byte clears it.
TEST(DerivedBits, FieldB2ClearsTheFollowerThatFieldB1Set) {
    TestDataBase db;
    db.SetType(94, 32);
    EXPECT_EQ(db.SetDataById("03 03 15 01 01 03 04", std::uint8_t{5}), 1);
    EXPECT_TRUE(Bit(db, kFollowerB));
    EXPECT_EQ(db.SetDataById("03 03 15 01 01 00 03", std::uint8_t{2}), 1);
    EXPECT_FALSE(Bit(db, kFollowerB));
    // Field B2 of 0 leaves the follower as it is.
    EXPECT_EQ(db.SetDataById("03 03 15 01 01 03 04", std::uint8_t{6}), 1);
    EXPECT_EQ(db.SetDataById("03 03 15 01 01 00 03", std::uint8_t{0}), 1);
    EXPECT_TRUE(Bit(db, kFollowerB));
}

// Each of these writes sets a bit of the group byte that sets the summary when written as a bool
// or number, but the byte-array and hex forms skip the rules.
TEST(DerivedBits, HexAndArrayWritesOfTheGroupByteLeaveTheSummary) {
    TestDataBase db;
    db.SetType(42);
    const unsigned char groupByte = 0x01;
    EXPECT_EQ(db.SetDataById("03 03 11 01 01 00 00", &groupByte, 1), 1);
    EXPECT_EQ(db.SetDataById("03 04 11 01 01 00 00", std::string("02")), 1);
    EXPECT_EQ(db.SetDataById("03 04 11 01 01 00 00", "04", 2), 1);
    EXPECT_FALSE(Bit(db, kSummary3));
    EXPECT_FALSE(Bit(db, kSummary4));
}

}  // namespace
