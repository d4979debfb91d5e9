// The memory model: which image and block size each memory ID reaches, the changed flags that
// writes into the configuration memories set, and parameter names.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "datamodel/access_constant.h"
#include "tests/datamodel/test_database.h"

namespace {

// -113 marks a memory without an image; memories 3, 4 and 30 follow the block size given to
// SetType, while memory 5 keeps 32.
TEST(DataBaseMemories, EachMemoryIdReachesItsImageWithItsBlockSize) {
    struct Case {
        int memoryId;
        int blockSize;  // -113: no image
    };
    const Case cases[] = {
        {3, 16},   {4, 16},   {5, 32},   {6, 32},    {10, 32},   {11, 16},   {20, 16},
        {21, 16},  {22, 16},  {23, 4},   {24, 4},    {25, 4},    {26, 16},   {30, 16},
        {0, -113}, {2, -113}, {7, -113}, {12, -113}, {19, -113}, {27, -113}, {31, -113},
    };
    TestDataBase db;
    for (const Case& c : cases) {
        EXPECT_EQ(db.GetBlockSize(c.memoryId), c.blockSize) << "memory " << c.memoryId;
    }
    db.SetType(43, 32);
    EXPECT_EQ(db.GetBlockSize(3), 32);
    EXPECT_EQ(db.GetBlockSize(4), 32);
    EXPECT_EQ(db.GetBlockSize(30), 32);
    EXPECT_EQ(db.GetBlockSize(5), 32);
}

// -113 answers a memory ID without an image, whether it comes inside a constant or as the last
// argument of GetData and SetData.
TEST(DataBaseMemories, UnknownAndEmptyMemoriesAreRefused) {
    TestDataBase db;
    unsigned char byte = 0;
    EXPECT_EQ(db.GetDataById("03 07 00 00 01 00 00", &byte), -113);
    EXPECT_EQ(db.GetDataById("03 12 00 00 01 00 00", &byte), -113);
    EXPECT_EQ(db.SetDataById("03 12 00 00 01 00 00", std::uint8_t{1}), -113);
    EXPECT_EQ(db.GetData(0, &byte, 2), -113);
    EXPECT_EQ(db.SetData(0, std::uint8_t{1}, 31), -113);
    // Memory 20 has an image, but the reader object leaves it empty.
    EXPECT_EQ(db.GetDataById("03 20 00 00 01 00 00", &byte), -104);
    EXPECT_EQ(db.SetDataById("03 20 00 00 01 00 00", std::uint8_t{1}), -104);
}

TEST(DataBaseMemories, NullPointersAreRefused) {
    TestDataBase db;
    unsigned int value = 0;
    // -121 answers a null constant, a null output pointer or null input data.
    EXPECT_EQ(db.GetDataById(nullptr, &value), -121);
    EXPECT_EQ(db.GetDataById("03 10 00 00 04 00 00", static_cast<unsigned int*>(nullptr)), -121);
    EXPECT_EQ(db.GetData(0, static_cast<unsigned int*>(nullptr), 10), -121);
    EXPECT_EQ(db.SetDataById(nullptr, 1u), -121);
    EXPECT_EQ(db.SetDataById("03 10 00 00 04 00 00", static_cast<const unsigned char*>(nullptr), 4),
              -121);
    EXPECT_EQ(db.SetData(0, static_cast<const unsigned char*>(nullptr), 4, 10), -121);
    // The memory is tested before the data.
    EXPECT_EQ(db.SetData(0, static_cast<const unsigned char*>(nullptr), 4, 12), -113);
}

// Block 2 of memory 10 at 32 bytes per block starts at address 64, so the read by address sees the
// value written by constant; the hex form prints the four bytes as 12345678, and a hex write reads
// back as the same number through a 64-bit output.
TEST(DataBaseMemories, ValuesRoundTripByConstantAndByAddress) {
    TestDataBase db;
    EXPECT_EQ(db.SetDataById("03 10 02 00 04 00 00", 0x12345678u), 1);
    unsigned int value = 0;
    EXPECT_EQ(db.GetData(64, &value, 10), 0);
    EXPECT_EQ(value, 0x12345678u);
    std::string hex;
    EXPECT_EQ(db.GetDataById("03 10 02 00 04 00 00", &hex), 0);
    EXPECT_EQ(hex, "12345678");
    EXPECT_EQ(db.SetDataById("03 10 02 00 04 00 00", std::string("CAFEBABE")), 1);
    std::uint64_t wide = 0;
    EXPECT_EQ(db.GetDataById("03 10 02 00 04 00 00", &wide), 0);
    EXPECT_EQ(wide, 0xCAFEBABEu);
}

// A write by access constant into a configuration image, as one value form.
using ConstantWrite = std::function<int(TestDataBase&, const char*)>;

// Writes count bytes of 0x5A through the byte-array overload.
int WriteBytes(TestDataBase& db, const char* ac, int count) {
    std::vector<unsigned char> data(count, 0x5A);
    return db.SetDataById(ac, data.data(), count);
}

// Each case writes once into a fresh type-42 database and checks the changed flags of blocks 0 to
// 5, then clears those flags and writes the same value again.
TEST(DataBaseFlags, WritesByConstantFlagEveryBlockTheyTouch) {
    struct Case {
        const char* what;
        int blockSize;
        const char* ac;
        ConstantWrite write;
        std::set<int> flagged;
    };
    const std::vector<Case> cases = {
        {"u32 inside block 1",
         16,
         "03 03 01 06 02 00 00",
         [](TestDataBase& db, const char* ac) { return db.SetDataById(ac, 0x1234u); },
         {1}},
        {"array across one block end",
         16,
         "03 03 02 10 10 00 00",
         [](TestDataBase& db, const char* ac) { return WriteBytes(db, ac, 10); },
         {2, 3}},
        // Fourteen bytes from offset 2 run two bytes past the data of block 2.
        {"array whose skipped bytes reach the next block",
         16,
         "03 03 02 02 14 00 00",
         [](TestDataBase& db, const char* ac) { return WriteBytes(db, ac, 14); },
         {2, 3}},
        {"array over three blocks",
         16,
         "03 03 01 12 20 00 00",
         [](TestDataBase& db, const char* ac) { return WriteBytes(db, ac, 20); },
         {1, 2, 3}},
        {"hex text across one block end",
         16,
         "03 03 02 10 10 00 00",
         [](TestDataBase& db, const char* ac) {
             // Ten bytes of hex, matching the constant's byte count, start at offset 10 of block 2
             // and so reach block 3.
             return db.SetDataById(ac, std::string("0102030405060708090A"));
         },
         {2, 3}},
        {"hex buffer inside block 2",
         16,
         "03 03 02 00 04 00 00",
         [](TestDataBase& db, const char* ac) { return db.SetDataById(ac, "A1B2C3D4", 8); },
         {2}},
        {"u64 walking back over a block end",
         16,
         "03 04 00 10 08 00 00",
         [](TestDataBase& db, const char* ac) {
             // Eight bytes from offset 10 of block 0 run past its end at 16, so blocks 0 and 1 are
             // both flagged.
             return db.SetDataById(ac, std::uint64_t{0x0102030405060708});
         },
         {0, 1}},
        {"u8 in block 2",
         16,
         "03 03 02 13 01 00 00",
         [](TestDataBase& db, const char* ac) { return db.SetDataById(ac, std::uint8_t{7}); },
         {2}},
        {"bool in block 2",
         16,
         "03 03 02 00 01 03 01",
         [](TestDataBase& db, const char* ac) { return db.SetDataById(ac, true); },
         {2}},
        {"ACC memory, block size 32",
         16,
         "03 05 01 28 04 00 00",
         [](TestDataBase& db, const char* ac) { return WriteBytes(db, ac, 4); },
         {1, 2}},
        {"configuration block size 32",
         32,
         "03 03 01 28 04 00 00",
         [](TestDataBase& db, const char* ac) { return WriteBytes(db, ac, 4); },
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDataBase db;
        db.SetType(42, c.blockSize);
        const int memoryId = QsdmAccessConstantToMemoryId(c.ac);
        EXPECT_EQ(c.write(db, c.ac), 1);
        for (int block = 0; block < 6; ++block) {
            const unsigned char expected = c.flagged.count(block) ? kBlockFlagChangedOnHost : 0;
            EXPECT_EQ(db.Flags(memoryId, block), expected) << "block " << block;
        }
        // The same value again changes nothing, and a cleared flag stays clear.
        for (int block = 0; block < 6; ++block) {
            // The last byte of each block is its flag byte; zeroing it clears what the first write
            // set.
            db.Image(memoryId)[block * db.GetBlockSize(memoryId) + db.GetBlockSize(memoryId) - 1] =
                0;
        }
        // The image already holds the value, so the write returns 0 and sets no flag again.
        EXPECT_EQ(c.write(db, c.ac), 0);
        for (int block = 0; block < 6; ++block) {
            EXPECT_EQ(db.Flags(memoryId, block), 0) << "block " << block;
        }
    }
}

// A constant of byte count 0 names no byte, even where it points at the image's end, and a bool
// bit beyond its byte names none either: such a write changes nothing and flags no block.
TEST(DataBaseFlags, WritesOfNoByteChangeNothingAndFlagNothing) {
    struct Case {
        const char* what;
        int blockSize;
        const char* ac;
        ConstantWrite write;
    };
    const ConstantWrite u32 = [](TestDataBase& db, const char* ac) {
        return db.SetDataById(ac, 0xA5A5A5A5u);
    };
    const ConstantWrite u64 = [](TestDataBase& db, const char* ac) {
        return db.SetDataById(ac, ~std::uint64_t{0});
    };
    const ConstantWrite setBit = [](TestDataBase& db, const char* ac) {
        return db.SetDataById(ac, true);
    };
    const std::vector<Case> cases = {
        {"u32 at the end of memory 3", 16, "03 03 256 00 00 00 00", u32},
        {"u64 at the end of memory 3", 16, "03 03 256 00 00 00 00", u64},
        {"u32 at the end of memory 4, block size 32", 32, "03 04 128 00 00 00 00", u32},
        {"u64 at the end of memory 4, block size 64", 64, "03 04 64 00 00 00 00", u64},
        {"u32 at the end of memory 5", 16, "03 05 256 00 00 00 00", u32},
        {"u64 at the end of memory 6", 16, "03 06 256 00 00 00 00", u64},
        {"u32 inside block 1", 16, "03 03 01 04 00 00 00", u32},
        {"u64 inside block 3 of memory 5", 16, "03 05 03 30 00 00 00", u64},
        {"bool bit 9", 16, "03 03 02 00 01 09 01", setBit},
        {"bool bit 200 in memory 6", 16, "03 06 02 05 01 200 01", setBit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDataBase db;
        db.SetType(42, c.blockSize);
        const int memoryId = QsdmAccessConstantToMemoryId(c.ac);
        // The whole image is compared, flag bytes included, so any stray byte would show.
        const MemoryImage before = db.Image(memoryId);
        EXPECT_EQ(c.write(db, c.ac), 0);
        EXPECT_EQ(db.Image(memoryId), before);
    }
}

// SetData takes address, value and memory ID, and flags the blocks from the first to the last
// byte: one byte at 40 with 32-byte blocks is block 1, and a u64 at 60 of memory 6, whose blocks
// are 32 bytes, covers bytes 60 to 67, blocks 1 and 2.
TEST(DataBaseFlags, WritesByAddressFlagTheBlocksFromFirstToLastByte) {
    struct Case {
        const char* what;
        int memoryId;
        int blockSize;
        std::function<int(TestDataBase&)> write;
        std::set<int> flagged;
    };
    const unsigned char four[4] = {1, 2, 3, 4};
    const std::vector<Case> cases = {
        {"one byte at 40, block size 32",
         3,
         32,
         [](TestDataBase& db) { return db.SetData(40, std::uint8_t{9}, 3); },
         {1}},
        {"four bytes from 30",
         3,
         16,
         [&](TestDataBase& db) { return db.SetData(30, four, 4, 3); },
         {1, 2}},
        {"u32 at 14",
         4,
         16,
         [](TestDataBase& db) { return db.SetData(14, 0xA1B2C3D4u, 4); },
         {0, 1}},
        {"u64 at 60 of the ACC memory",
         6,
         16,
         [](TestDataBase& db) { return db.SetData(60, std::uint64_t{1}, 6); },
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDataBase db;
        db.SetType(42, c.blockSize);
        EXPECT_EQ(c.write(db), 1);
        // Contiguous writes may run over a flag byte itself, so only the changed bit counts.
        for (int block = 0; block < 4; ++block) {
            EXPECT_EQ((db.Flags(c.memoryId, block) & kBlockFlagChangedOnHost) != 0,
                      c.flagged.count(block) == 1)
                << "block " << block;
        }
    }
}

// Memory 10 has no flag bytes, so the u16 write changes bytes 14 and 15 and nothing else.
TEST(DataBaseFlags, OtherMemoriesAndFailedWritesSetNoFlag) {
    TestDataBase db;
    const MemoryImage before = db.Image(10);
    EXPECT_EQ(db.SetDataById("03 10 00 14 02 00 00", 0xFFFFu), 1);
    MemoryImage expected = before;
    expected[14] = 0xFF;
    expected[15] = 0xFF;
    EXPECT_EQ(db.Image(10), expected);

    const MemoryImage config = db.Image(3);
    EXPECT_EQ(db.SetDataById("03 03 01 00 01 06 04", std::uint8_t{3}), -102);
    // Memory 3 has 256 blocks of 16 bytes, 4096 bytes, so four bytes at 4095 run past its end, and
    // block 300 lies beyond it; none of the three refused writes alters memory 3.
    EXPECT_EQ(db.SetData(4095, 1u, 3), -104);
    EXPECT_EQ(db.SetDataById("03 03 300 00 04 00 00", 1u), -104);
    EXPECT_EQ(db.Image(3), config);
}

// true gives the constant as stored, for memory 3; false gives its memory-4 form, as EepromToRam
// would write it; an unknown name answers -150, also kept as LastErrorCode, and leaves the output
// as it was.
TEST(DataBaseNamespace, NamesResolveToTheirConstantInEitherCopy) {
    TestDataBase db;
    db.AddParameter("AirInterface.TimeLimit", "03 03 01 06 02 00 00");
    std::string ac = "untouched";
    EXPECT_EQ(db.GetAccessConstant("Missing.Name", &ac, true), -150);
    EXPECT_EQ(db.LastErrorCode(), -150);
    EXPECT_EQ(ac, "untouched");
    EXPECT_EQ(db.GetAccessConstant("AirInterface.TimeLimit", &ac, true), 0);
    EXPECT_EQ(ac, "03 03 01 06 02 00 00");
    EXPECT_EQ(db.GetAccessConstant("AirInterface.TimeLimit", &ac, false), 0);
    EXPECT_EQ(ac, "03 04 01 06 02 00 00");
    EXPECT_EQ(db.GetAccessConstant("AirInterface.TimeLimit", nullptr, false), -121);
}

// Before SetType the database reports bus address 255, handle 0, empty names, type 0, 16-byte
// configuration blocks and no blocks in memories 3 and 30.
TEST(DataBaseIdentity, DefaultsBeforeTheReaderObjectSetsThem) {
    TestDataBase db;
    EXPECT_EQ(db.GetBusAddress(), 255);
    EXPECT_EQ(db.GetReaderHandle(), 0);
    EXPECT_STREQ(db.GetFamilyName(), "");
    EXPECT_STREQ(db.GetReaderName(), "");
    EXPECT_EQ(db.GetReaderType(), 0u);
    EXPECT_EQ(db.GetConfigBlockSize(), 16);
    EXPECT_EQ(db.GetBlockCount(3), 0);
    EXPECT_EQ(db.GetBlockCount(30), 0);
    db.SetBusAddress(7);
    EXPECT_EQ(db.GetBusAddress(), 7);
}

}  // namespace
