// The XML form of the memory images and of the profile blocks, checked element by element on
// a document held in lists: what is written for each memory, what loading takes back, and
// what damaged elements it refuses before anything is copied.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/datamodel/fake_image_document.h"
#include "tests/datamodel/test_database.h"

namespace {

using Attribute = FakeImageDocument;

// Fills `count` bytes of `memoryId` from `from` with a pattern that differs per byte.
void FillPattern(TestDataBase& db, int memoryId, std::size_t from, std::size_t count,
                 std::uint8_t seed) {
    // Each byte gets seed + 7 × index, cut to 8 bits. With seed 1, byte 0 holds 0x01, byte 1 holds
    // 0x08, and byte 37 wraps from 260 to 0x04.
    MemoryImage& image = db.Image(memoryId);
    for (std::size_t i = from; i < from + count; ++i) {
        image[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
}

// Collects the names of the block elements in document order, so a whole image's naming can be
// compared as one list.
std::vector<std::string> BlockNames(const FakeImageDocument::Image& image) {
    std::vector<std::string> names;
    for (const auto& block : image.blocks) {
        names.push_back(block.name);
    }
    return names;
}

// Byte 15, the last of block 0, is stored as 03 although it holds 0, while the flag in byte 31 is
// written as 01. Other bytes appear as two hex digits: b0 as 01, and b1 as 1 + 7 = 08.
TEST(MemoryImageXml, StoreWritesEveryBlockWithItsBytesAndAFlagOfZeroAsThree) {
    TestDataBase db;
    db.SetBlockCount(3, 256);
    FillPattern(db, 3, 0, 4096, 1);
    db.Image(3)[15] = 0;  // block 0 never read
    db.Image(3)[31] = kBlockFlagReadFromReader;

    FakeImageDocument document;
    ASSERT_EQ(db.StoreMemoryImage(3, &document), 0);
    ASSERT_EQ(document.images.size(), 1u);
    const auto& image = document.images[0];
    EXPECT_EQ(image.attributes,
              (ElementAttributes{
                  {"name", "Reader EEPROM-Parameter"}, {"blocks", "256"}, {"size", "16"}}));
    ASSERT_EQ(image.blocks.size(), 256u);
    EXPECT_EQ(image.blocks.front().name, "CFG0");
    EXPECT_EQ(image.blocks.back().name, "CFG255");
    const ElementAttributes& block0 = image.blocks[0].attributes;
    ASSERT_EQ(block0.size(), 16u);
    EXPECT_EQ(block0[0], (std::pair<std::string, std::string>{"b0", "01"}));
    EXPECT_EQ(block0[1], (std::pair<std::string, std::string>{"b1", "08"}));
    EXPECT_EQ(block0[15], (std::pair<std::string, std::string>{"b15", "03"}));
    EXPECT_EQ(image.blocks[1].attributes[15].second, "01");
    // Other memories name their blocks "data".
    db.SetBlockCount(10, 2);
    FakeImageDocument protocol;
    ASSERT_EQ(db.StoreMemoryImage(10, &protocol), 0);
    EXPECT_EQ(BlockNames(protocol.images[0]), (std::vector<std::string>{"data0", "data1"}));
    EXPECT_EQ(protocol.images[0].attributes[0].second, "Temporary Protocol Data");
}

// Memory 5 gets 32-byte blocks, and only blocks 64 to 127 are written although the count is 128.
// The loaded copy must therefore hold bytes 2048 to 4095 (64 × 32 to 128 × 32) and zero elsewhere.
TEST(MemoryImageXml, AccMemoriesStartAtBlock64AndLoadBackToTheirOwnBytes) {
    TestDataBase db;
    db.SetBlockCount(5, 128);
    FillPattern(db, 5, 0, 8192, 3);
    FakeImageDocument document;
    ASSERT_EQ(db.StoreMemoryImage(5, &document), 0);
    const auto& image = document.images[0];
    EXPECT_EQ(image.attributes[1].second, "128");
    EXPECT_EQ(image.attributes[2].second, "32");
    ASSERT_EQ(image.blocks.size(), 64u);
    EXPECT_EQ(image.blocks.front().name, "CFG64");
    EXPECT_EQ(image.blocks.back().name, "CFG127");

    TestDataBase loaded;
    ASSERT_EQ(loaded.LoadMemoryImage(5, &document), 0);
    for (int address = 0; address < 8192; ++address) {
        const bool stored = address >= 2048 && address < 4096;
        // The last byte of each 32-byte block loads as kBlockFlagReadFromReader |
        // kBlockFlagChangedOnHost, whatever the document stored.
        const bool flagByte = address % 32 == 31;
        const unsigned char expected = !stored ? 0
                                       : flagByte
                                           ? kBlockFlagReadFromReader | kBlockFlagChangedOnHost
                                           : db.Image(5)[address];
        ASSERT_EQ(loaded.Image(5)[address], expected) << "byte " << address;
    }
}

TEST(MemoryImageXml, StoreRefusesWhatItCannotWrite) {
    TestDataBase db;
    FakeImageDocument document;
    EXPECT_EQ(db.StoreMemoryImage(3, nullptr), kQsdmErrNullPointer);
    // Memory 7 is refused and recorded as the last error. Memory 3 is refused while its block
    // count is 0, and again at 257, since 257 × 16 = 4112 bytes exceed its 4096.
    EXPECT_EQ(db.StoreMemoryImage(7, &document), kQsdmErrParameterOutOfRange);
    EXPECT_EQ(db.LastErrorCode(), kQsdmErrParameterOutOfRange);
    EXPECT_EQ(db.StoreMemoryImage(3, &document), kQsdmErrParameterOutOfRange);  // count 0
    db.SetBlockCount(3, 257);  // 257 x 16 bytes: more than the image holds
    EXPECT_EQ(db.StoreMemoryImage(3, &document), kQsdmErrParameterOutOfRange);
    db.SetBlockCount(20, 4);  // the transponder images stay empty
    EXPECT_EQ(db.StoreMemoryImage(20, &document), kQsdmErrParameterOutOfRange);
    // None of the refused stores added an image to the document.
    EXPECT_TRUE(document.images.empty());
}

// Block 7 is removed from the stored document, and the target's bytes 112 to 127 are preset to
// 0xEE. The load must still succeed, keep those bytes, copy every other block and set each block's
// last byte to 3.
TEST(MemoryImageXml, LoadMarksEveryLoadedBlockAndLeavesAMissingOneAsItWas) {
    TestDataBase db;
    db.SetBlockCount(4, 64);
    FillPattern(db, 4, 0, 1024, 5);
    FakeImageDocument document;
    ASSERT_EQ(db.StoreMemoryImage(4, &document), 0);
    auto& blocks = document.images[0].blocks;
    blocks.erase(blocks.begin() + 7);

    TestDataBase loaded;
    std::fill_n(loaded.Image(4).begin() + 7 * 16, 16, 0xEE);
    ASSERT_EQ(loaded.LoadMemoryImage(4, &document), 0);
    for (int block = 0; block < 64; ++block) {
        for (int j = 0; j < 16; ++j) {
            const int address = block * 16 + j;
            const unsigned char expected = block == 7 ? 0xEE : j == 15 ? 3 : db.Image(4)[address];
            ASSERT_EQ(loaded.Image(4)[address], expected) << "byte " << address;
        }
    }
}

// Each case spoils one attribute of a freshly stored 64-block image, or the reader's block size.
// The load must return the listed code, record it as the last error and leave memory 3 all zero,
// so every check runs before the first block is copied.
TEST(MemoryImageXml, DamagedImageElementsAreRefusedBeforeAnyBlockIsCopied) {
    struct Case {
        const char* what;
        std::function<void(FakeImageDocument::Image&)> damage;
        int readerBlockSize;
        int expected;
    };
    // Builds a damage step that writes value into the attribute called name; both pointers are
    // captured by copy, so the step can run after this call returns.
    auto set = [](const char* name, const char* value) {
        return [=](FakeImageDocument::Image& image) {
            Attribute::Attribute(image.attributes, name) = value;
        };
    };
    // A blocks value that is 0, negative or not a number counts as a missing attribute. One that
    // parses but is too large, even beyond 64 bits, is out of range.
    const Case cases[] = {
        {"size 8", set("size", "8"), 16, kQsdmErrParameterOutOfRange},
        {"blocks 0", set("blocks", "0"), 16, kXmlErrNoAttribute},
        {"negative blocks", set("blocks", "-3"), 16, kXmlErrNoAttribute},
        {"blocks not a number", set("blocks", "many"), 16, kXmlErrNoAttribute},
        {"blocks beyond 32 bits", set("blocks", "4294967297"), 16, kQsdmErrParameterOutOfRange},
        {"blocks beyond 64 bits", set("blocks", "99999999999999999999999"), 16,
         kQsdmErrParameterOutOfRange},
        {"one block more than the image", set("blocks", "257"), 16, kQsdmErrParameterOutOfRange},
        {"size of another reader", set("size", "32"), 16, kQsdmErrParameterOutOfRange},
        {"16-byte file into a 32-byte reader", [](FakeImageDocument::Image&) {}, 32,
         kQsdmErrParameterOutOfRange},
        {"second attribute not blocks",
         [](FakeImageDocument::Image& image) { image.attributes[1].first = "count"; }, 16,
         kXmlErrNoAttribute},
        {"third attribute not size",
         [](FakeImageDocument::Image& image) { image.attributes[2].first = "width"; }, 16,
         kQsdmErrParameterOutOfRange},
    };
    TestDataBase source;
    source.SetBlockCount(3, 64);
    FillPattern(source, 3, 0, 1024, 9);
    for (const Case& c : cases) {
        FakeImageDocument document;
        ASSERT_EQ(source.StoreMemoryImage(3, &document), 0);
        c.damage(document.images[0]);
        TestDataBase target;
        // Type 42 is given the block size from the case: 16 except for the row that loads the
        // 16-byte file into a 32-byte reader.
        target.SetType(42, c.readerBlockSize);
        EXPECT_EQ(target.LoadMemoryImage(3, &document), c.expected) << c.what;
        EXPECT_EQ(target.LastErrorCode(), c.expected) << c.what;
        EXPECT_EQ(target.Image(3), MemoryImage(4096, 0)) << c.what;
    }
    TestDataBase target;
    FakeImageDocument empty;
    // For memory 3, an empty document lacks the attribute, but memory 8 is refused as out of range
    // even before that.
    EXPECT_EQ(target.LoadMemoryImage(3, &empty), kXmlErrNoAttribute);
    EXPECT_EQ(target.LoadMemoryImage(8, &empty), kQsdmErrParameterOutOfRange);
    EXPECT_EQ(target.LoadMemoryImage(3, nullptr), kQsdmErrNullPointer);
}

// Byte b4 of block CFG2 is set to text that is not exactly two hex digits. Blocks 0 and 1 must
// load, with flag byte 31 set to 3, while everything from byte 32 on stays zero, so the block is
// checked whole before any of its bytes is copied.
TEST(MemoryImageXml, AByteThatIsNotOneHexByteEndsTheLoadWithItsBlockUntouched) {
    TestDataBase source;
    source.SetBlockCount(3, 64);
    FillPattern(source, 3, 0, 1024, 11);
    for (const char* value : {"1", "123", "G0", "", " 1", "0x"}) {
        FakeImageDocument document;
        ASSERT_EQ(source.StoreMemoryImage(3, &document), 0);
        Attribute::Attribute(document.BlockNamed("CFG2").attributes, "b4") = value;
        TestDataBase target;
        EXPECT_EQ(target.LoadMemoryImage(3, &document), kQsdmErrParameterOutOfRange) << value;
        EXPECT_TRUE(std::equal(target.Image(3).begin(), target.Image(3).begin() + 15,
                               source.Image(3).begin()))
            << "blocks before it are loaded";
        EXPECT_EQ(target.Image(3)[31], 3);
        EXPECT_TRUE(std::all_of(target.Image(3).begin() + 32, target.Image(3).end(),
                                [](unsigned char byte) { return byte == 0; }))
            << value;
    }
    // The flag byte becomes 3 whatever the file holds; a byte under another name is skipped.
    FakeImageDocument document;
    ASSERT_EQ(source.StoreMemoryImage(3, &document), 0);
    // The flag byte is set to 3, so b15's text is never parsed. Renaming attribute 3 to b9 leaves
    // byte 3 with its preset 0x44, while byte 4 still loads.
    Attribute::Attribute(document.BlockNamed("CFG0").attributes, "b15") = "zz";
    document.BlockNamed("CFG0").attributes[3].first = "b9";
    TestDataBase target;
    target.Image(3)[3] = 0x44;
    EXPECT_EQ(target.LoadMemoryImage(3, &document), 0);
    EXPECT_EQ(target.Image(3)[15], 3);
    EXPECT_EQ(target.Image(3)[3], 0x44);
    EXPECT_EQ(target.Image(3)[4], source.Image(3)[4]);
}

// A profile element for a reader with `blockSize`-byte blocks whose every mask byte is
// `mask` and every profile byte `value`.
FakeImageDocument ProfileDocument(int blockSize, int blocks, const char* mask, const char* value) {
    // Stores the profile from a fresh database of the given block size and count, then overwrites
    // every attribute. The mask becomes mask repeated once per byte, and every other attribute
    // becomes value.
    TestDataBase db;
    db.SetType(42, blockSize);
    db.SetBlockCount(3, blocks);
    FakeImageDocument document;
    EXPECT_EQ(db.StoreProfileBlocks(&document), 0);
    for (auto& block : document.images[0].blocks) {
        for (auto& [name, text] : block.attributes) {
            text = name == "mask" ? std::string(static_cast<std::size_t>(blockSize), ' ') : value;
        }
        std::string maskText;
        for (int j = 0; j < blockSize; ++j) {
            maskText += mask;
        }
        // Attribute 0 is taken to be the mask. For 16-byte blocks, FF repeated gives 32
        // characters, the length the short-mask case below cuts to 30.
        block.attributes[0].second = maskText;
    }
    return document;
}

// Memory 3 starts as 0x5A, and each profile byte is 0xA5. Each set mask bit takes the profile bit,
// so F0 gives 0xA0 | 0x0A = 0xAA and 0F gives 0x50 | 0x05 = 0x55, while the mask itself lands in
// memory 30.
TEST(ProfileBlocks, OnlyTheMaskedBitsOfTheProfileReachMemory3) {
    struct Case {
        const char* mask;
        unsigned char expected;  // from 0x5A, profile bytes A5
    };
    for (const Case& c : {Case{"00", 0x5A}, Case{"F0", 0xAA}, Case{"0F", 0x55}, Case{"FF", 0xA5}}) {
        FakeImageDocument document = ProfileDocument(16, 64, c.mask, "A5");
        TestDataBase db;
        std::fill(db.Image(3).begin(), db.Image(3).end(), 0x5A);
        ASSERT_EQ(db.LoadProfileBlocks(&document), 0) << c.mask;
        EXPECT_EQ(db.Image(3)[100], c.expected) << c.mask;
        EXPECT_EQ(db.Image(3)[1023], c.expected) << c.mask;
        // 64 blocks of 16 bytes end at byte 1023, so byte 1024 keeps 0x5A.
        EXPECT_EQ(db.Image(3)[1024], 0x5A) << "beyond the profile's blocks";
        EXPECT_EQ(db.Image(30)[100], std::stoi(c.mask, nullptr, 16)) << c.mask;
    }
}

// Type 140 has 64-byte blocks, so each mask is 128 hex characters. Loading into a zeroed memory 3
// leaves data AND mask, and memory 30 receives the masks unchanged.
TEST(ProfileBlocks, AProfileOfTheReadersOwnBlockSizeRoundTrips) {
    TestDataBase db;
    db.SetType(140, 64);
    db.SetBlockCount(3, 64);
    FillPattern(db, 3, 0, 4096, 13);
    FillPattern(db, 30, 0, 4096, 17);
    FakeImageDocument document;
    ASSERT_EQ(db.StoreProfileBlocks(&document), 0);
    EXPECT_EQ(document.images[0].attributes[2].second, "64");
    EXPECT_EQ(document.images[0].blocks[0].attributes[0].first, "mask");
    EXPECT_EQ(document.images[0].blocks[0].attributes[0].second.size(), 128u);

    TestDataBase loaded;
    loaded.SetType(140, 64);
    ASSERT_EQ(loaded.LoadProfileBlocks(&document), 0);
    EXPECT_EQ(loaded.Image(30), db.Image(30));
    for (std::size_t i = 0; i < 4096; ++i) {
        ASSERT_EQ(loaded.Image(3)[i], db.Image(3)[i] & db.Image(30)[i]) << "byte " << i;
    }
    // The same element is no profile for a reader of 16-byte blocks, and its block size is
    // the one the image element of a 64-byte reader takes.
    TestDataBase other;
    EXPECT_EQ(other.LoadProfileBlocks(&document), kQsdmErrParameterOutOfRange);
    EXPECT_EQ(other.Image(3), MemoryImage(4096, 0));
    EXPECT_EQ(loaded.LoadMemoryImage(3, &document), 0);
}

TEST(ProfileBlocks, ABadMaskOrByteOrAMissingBlockEndsTheLoad) {
    struct Case {
        const char* what;
        std::function<void(FakeImageDocument&)> damage;
        int expected;
    };
    const Case cases[] = {
        {"short mask",
         [](FakeImageDocument& d) { d.BlockNamed("CFG3").attributes[0].second.resize(30); },
         kQsdmErrParameterOutOfRange},
        {"mask not hex",
         [](FakeImageDocument& d) { d.BlockNamed("CFG3").attributes[0].second[5] = 'x'; },
         kQsdmErrParameterOutOfRange},
        {"profile byte not hex",
         [](FakeImageDocument& d) { d.BlockNamed("CFG3").attributes[2].second = "A"; },
         kQsdmErrParameterOutOfRange},
        {"block missing", [](FakeImageDocument& d) { d.BlockNamed("CFG3").name = "CFG3x"; },
         kXmlErrElementMissing},
    };
    for (const Case& c : cases) {
        // All damage is in block CFG3, so blocks 0 to 2 merge first: under a mask of FF, byte 47
        // holds 0xA5, while byte 48, the start of block 3, and its mask in memory 30 stay 0.
        FakeImageDocument document = ProfileDocument(16, 64, "FF", "A5");
        c.damage(document);
        TestDataBase db;
        EXPECT_EQ(db.LoadProfileBlocks(&document), c.expected) << c.what;
        // Byte 47 is the last byte of block 2, yet it holds the profile byte, not the 3 that an
        // image load puts there.
        EXPECT_EQ(db.Image(3)[47], 0xA5) << c.what << ": blocks before it are merged";
        EXPECT_EQ(db.Image(3)[48], 0) << c.what << ": the block is untouched";
        EXPECT_EQ(db.Image(30)[48], 0) << c.what << ": its mask too";
    }
}

}  // namespace
