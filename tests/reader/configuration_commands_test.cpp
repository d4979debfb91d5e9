// Configuration blocks between the simulated reader and the configuration images: the data,
// the read and changed flags of each block, the refusals before anything is sent, and named
// values carried in those blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "datamodel/memory_image.h"
#include "tests/reader/simulated_reader_fixture.h"

namespace {

// An image block is 16 bytes: 14 data bytes, then one more, then the flag byte at index 15 that
// Flags reaches.
constexpr int kBlockSize = 16;
constexpr int kDataSize = kBlockSize - 2;

// Bytes first, first + 1, … for count bytes, wrapping at 256.
Bytes Pattern(std::uint8_t first, int count) {
    Bytes bytes(count);
    for (int i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

class ConfigurationCommandsTest : public SimulatedReaderTest {
protected:
    // Puts `data` into block `block` of the simulated reader's EEPROM (and so its RAM) copy.
    void ReaderBlock(int block, const Bytes& data) {
        simulator_->WithReader(
            [&](sim::SimulatedReader& reader) { reader.config().Write(true, block, data); });
    }
    // The data bytes of block `block` in image `memoryId`, which starts at block × blockSize:
    // block 5 of a 16-byte layout is bytes 80 to 93.
    Bytes ImageBlock(int memoryId, int block, int blockSize = kBlockSize) {
        const MemoryImage& image = reader_.Image(memoryId);
        return Bytes(image.begin() + block * blockSize,
                     image.begin() + block * blockSize + blockSize - 2);
    }
    // A reference, so tests can also preset the flags; block 5 of a 16-byte layout has them at
    // byte 95.
    std::uint8_t& Flags(int memoryId, int block, int blockSize = kBlockSize) {
        return reader_.Image(memoryId)[block * blockSize + blockSize - 1];
    }
    // 0x8A for `count` blocks from `first`.
    int ReadBlocks(std::uint8_t mode, std::uint8_t location, int first, int count) {
        SetByte("03 10 01 08 01 00 00", mode);
        SetByte("03 10 01 09 01 00 00", 0);
        SetByte("03 10 01 10 01 00 00", location);
        // The first block goes big-endian in two bytes: block 300 is 0x01, 0x2C.
        SetField("03 10 01 11 02 00 00",
                 {static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first)});
        SetByte("03 10 01 13 01 00 00", static_cast<std::uint8_t>(count));
        return reader_.ExecuteCommand(0x8A);
    }
    // 0x8B for the listed blocks.
    int WriteBlocks(std::uint8_t mode, std::uint8_t location, const std::vector<int>& blocks,
                    std::uint8_t size = kDataSize) {
        // Each listed block number goes big-endian into two bytes; the list is stored at byte 2048
        // of memory 10 before the count, the size and the other bytes are set.
        Bytes list;
        for (int block : blocks) {
            list.push_back(static_cast<std::uint8_t>(block >> 8));
            list.push_back(static_cast<std::uint8_t>(block));
        }
        // EXPECT instead of ASSERT, since a fatal gtest assertion cannot be used in a function
        // that returns int.
        EXPECT_GE(reader_.SetData(64 * 32, list.data(), static_cast<int>(list.size()), 10), 0);
        SetByte("03 10 01 16 01 00 00", mode);
        SetByte("03 10 01 17 01 00 00", 0);
        SetByte("03 10 01 18 01 00 00", location);
        SetByte("03 10 01 19 01 00 00", static_cast<std::uint8_t>(blocks.size()));
        SetByte("03 10 01 20 01 00 00", size);
        return reader_.ExecuteCommand(0x8B);
    }
};

TEST_F(ConfigurationCommandsTest, ReadingABlockMarksItReadAndUnchanged) {
    StartReader();
    ReaderBlock(5, Pattern(0x30, kDataSize));
    Flags(3, 5) = kBlockFlagChangedOnHost;
    // 0x85 is block 5 of the EEPROM copy, which lands in image 3; image 4 is not touched.
    SetByte("03 10 01 02 01 00 00", 0x85);
    EXPECT_EQ(reader_.ExecuteCommand(0x80), 0);
    EXPECT_EQ(ImageBlock(3, 5), Pattern(0x30, kDataSize));
    // A read sets the read flag and clears the changed flag that was preset.
    EXPECT_EQ(Flags(3, 5), kBlockFlagReadFromReader);
    EXPECT_EQ(Flags(4, 5), 0);

    // 0x17 still carries the block; 0x83 does not.
    Answer(0x80, 0x17, Pattern(0x60, kDataSize));
    // 0x06 is block 6 of the RAM copy, which goes into image 4.
    SetByte("03 10 01 02 01 00 00", 0x06);
    EXPECT_EQ(reader_.ExecuteCommand(0x80), 0x17);
    EXPECT_EQ(ImageBlock(4, 6), Pattern(0x60, kDataSize));
    Answer(0x80, 0x83, Pattern(0x90, kDataSize));
    SetByte("03 10 01 02 01 00 00", 0x07);
    EXPECT_EQ(reader_.ExecuteCommand(0x80), 0x83);
    EXPECT_EQ(ImageBlock(4, 7), Bytes(kDataSize, 0));
    EXPECT_EQ(Flags(4, 7), 0);
}

TEST_F(ConfigurationCommandsTest, ReadingUsesTheBlockSizeOfTheReaderType) {
    sim::SimOptions options;
    options.readerType = 43;
    StartReader(options);
    // Type 43 has 32-byte blocks with 30 data bytes, so block 2 starts at byte 64 of the image.
    ASSERT_EQ(reader_.SetReaderType(43), 0);
    ReaderBlock(2, Pattern(1, 30));
    SetByte("03 10 01 02 01 00 00", 0x82);
    EXPECT_EQ(reader_.ExecuteCommand(0x80), 0);
    EXPECT_EQ(ImageBlock(3, 2, 32), Pattern(1, 30));
    EXPECT_EQ(Flags(3, 2, 32), kBlockFlagReadFromReader);
}

TEST_F(ConfigurationCommandsTest, ABlockIsWrittenOnlyAfterItWasRead) {
    StartReader();
    SetByte("03 10 01 03 01 00 00", 0x85);
    // No 0x81 goes out for a block without the read flag: the refusal is both the return value and
    // the last error.
    EXPECT_EQ(reader_.ExecuteCommand(0x81), -147);
    EXPECT_EQ(reader_.GetLastErrorCode(), -147);
    EXPECT_EQ(simulator_->CommandCount(0x81), 0);

    SetByte("03 10 01 02 01 00 00", 0x85);
    ASSERT_EQ(reader_.ExecuteCommand(0x80), 0);
    const Bytes changed = Pattern(0xA0, kDataSize);
    // SetDataById returns 1 here, and the block becomes the data that 0x81 sends.
    ASSERT_EQ(reader_.SetDataById("03 03 05 00 14 00 00", changed.data(), kDataSize), 1);
    ASSERT_EQ(reader_.SetDataById("03 04 05 00 01 00 00", std::uint8_t{1}), 1);
    EXPECT_EQ(reader_.ExecuteCommand(0x81), 0);
    EXPECT_EQ(simulator_->ConfigBlock(true, 5), changed);
    // The EEPROM copy was written: both images are clean.
    EXPECT_EQ(Flags(3, 5), kBlockFlagReadFromReader);
    EXPECT_EQ(Flags(4, 5), 0);
}

TEST_F(ConfigurationCommandsTest, WritingTheRamCopyCleansTheRamImageOnly) {
    StartReader();
    SetByte("03 10 01 02 01 00 00", 0x05);
    ASSERT_EQ(reader_.ExecuteCommand(0x80), 0);
    // Image 4 is what a RAM write sends, so the request carries 9 from it; the change made in
    // image 3 stays marked.
    ASSERT_EQ(reader_.SetDataById("03 04 05 00 01 00 00", std::uint8_t{9}), 1);
    ASSERT_EQ(reader_.SetDataById("03 03 05 00 01 00 00", std::uint8_t{9}), 1);
    Answer(0x81, 0x16);
    SetByte("03 10 01 03 01 00 00", 0x05);
    // Status 0x16 cleans the RAM image just as 0 would.
    EXPECT_EQ(reader_.ExecuteCommand(0x81), 0x16);
    EXPECT_EQ(LastRequest()[0], 0x05);
    EXPECT_EQ(LastRequest()[1], 9);
    EXPECT_EQ(Flags(4, 5), kBlockFlagReadFromReader);
    EXPECT_EQ(Flags(3, 5), kBlockFlagChangedOnHost);

    // Another status leaves the flags.
    ASSERT_EQ(reader_.SetDataById("03 04 05 00 01 00 00", std::uint8_t{8}), 1);
    Answer(0x81, 0x11);
    EXPECT_EQ(reader_.ExecuteCommand(0x81), 0x11);
    // Status 0x11 keeps both flags, so the block still counts as changed.
    EXPECT_EQ(Flags(4, 5), kBlockFlagReadFromReader | kBlockFlagChangedOnHost);
}

TEST_F(ConfigurationCommandsTest, SeveralBlocksAreReadIntoTheirImages) {
    StartReader();
    for (int block = 2; block <= 4; ++block) {
        ReaderBlock(block, Pattern(static_cast<std::uint8_t>(block * 16), kDataSize));
    }
    // Mode 2, location 0 (the RAM copy, image 4), blocks 2 to 4.
    EXPECT_EQ(ReadBlocks(2, 0, 2, 3), 0);
    // After the read, these two bytes hold the number of blocks answered and their data size.
    EXPECT_EQ(Field("03 10 01 14 01 00 00", 1), Bytes{3});
    EXPECT_EQ(Field("03 10 01 15 01 00 00", 1), Bytes{kDataSize});
    for (int block = 2; block <= 4; ++block) {
        EXPECT_EQ(ImageBlock(4, block), Pattern(static_cast<std::uint8_t>(block * 16), kDataSize));
        EXPECT_EQ(Flags(4, block), kBlockFlagReadFromReader);
        EXPECT_EQ(Flags(3, block), 0);
    }
}

TEST_F(ConfigurationCommandsTest, ControllerLayoutPlacesReaderAndAccBlocks) {
    StartReader();
    // Block 3 of the reader controller (14 bytes in 16-byte steps) and ACC block 70.
    Bytes answer{2, 30, 0, 3};
    const Bytes reader = Pattern(0x10, 30);
    const Bytes acc = Pattern(0x80, 30);
    answer.insert(answer.end(), reader.begin(), reader.end());
    answer.insert(answer.end(), {0, 70});
    answer.insert(answer.end(), acc.begin(), acc.end());
    Answer(0x8A, 0x00, answer);
    // Mode 3 with location 1 puts reader blocks into image 3 and ACC blocks into image 5.
    EXPECT_EQ(ReadBlocks(3, 1, 0, 2), 0);
    const MemoryImage& eeprom = reader_.Image(3);
    // Reader block 3 keeps only 14 of its 30 bytes, at 3 × 16 = 48, with its flag at 63.
    EXPECT_TRUE(std::equal(reader.begin(), reader.begin() + 14, eeprom.begin() + 48));
    EXPECT_EQ(eeprom[48 + 15], kBlockFlagReadFromReader);
    const MemoryImage& accEeprom = reader_.Image(5);
    // ACC block 70 keeps all 30 bytes at 70 × 32 = 2240, with its flag at 2240 + 31 = 2271; image
    // 6 stays at 0.
    EXPECT_TRUE(std::equal(acc.begin(), acc.end(), accEeprom.begin() + 2240));
    EXPECT_EQ(accEeprom[2271], kBlockFlagReadFromReader);
    EXPECT_EQ(reader_.Image(6)[2271], 0);
}

TEST_F(ConfigurationCommandsTest, ShortBlocksAreZeroFilledAndBlocksOutsideTheImageRefused) {
    StartReader();
    Flags(3, 9) = kBlockFlagChangedOnHost;
    reader_.Image(3)[9 * kBlockSize + 12] = 0x77;
    // One block of 4 bytes, number 9.
    Answer(0x8A, 0x00, {1, 4, 0, 9, 1, 2, 3, 4});
    EXPECT_EQ(ReadBlocks(2, 1, 9, 1), 0);
    Bytes expected(kDataSize, 0);
    std::copy_n(Bytes{1, 2, 3, 4}.begin(), 4, expected.begin());
    // The 10 bytes past the answer are zero-filled, so the 0x77 preset at byte 12 is gone too.
    EXPECT_EQ(ImageBlock(3, 9), expected);
    EXPECT_EQ(Flags(3, 9), kBlockFlagReadFromReader);

    // Block 300 lies beyond the 4096-byte image: nothing is stored.
    const MemoryImage before = reader_.Image(3);
    SetByte("03 10 01 14 01 00 00", 0xEE);
    // Two blocks of 14 bytes: block 1, then block 0x012C = 300, which starts at 4800, past the
    // 4096-byte image.
    Answer(0x8A, 0x00, {2, 14,   0,    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0, 0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ReadBlocks(2, 1, 1, 2), -104);
    EXPECT_EQ(reader_.GetLastErrorCode(), -104);
    // One block outside the image means no block of the answer is stored, block 1 included, and
    // the count byte keeps its 0xEE.
    EXPECT_EQ(reader_.Image(3), before);
    EXPECT_EQ(Field("03 10 01 14 01 00 00", 1), Bytes{0xEE});
}

TEST_F(ConfigurationCommandsTest, SeveralBlocksAreWrittenOnlyAfterTheyWereRead) {
    StartReader();
    ASSERT_EQ(ReadBlocks(2, 1, 2, 1), 0);
    // Block 3 was never read, so the whole list is refused and nothing is sent.
    EXPECT_EQ(WriteBlocks(2, 1, {2, 3}), -147);
    EXPECT_EQ(simulator_->CommandCount(0x8B), 0);

    ASSERT_EQ(ReadBlocks(2, 1, 3, 1), 0);
    const Bytes two = Pattern(0x20, kDataSize);
    const Bytes three = Pattern(0x30, kDataSize);
    ASSERT_EQ(reader_.SetDataById("03 03 02 00 14 00 00", two.data(), kDataSize), 1);
    ASSERT_EQ(reader_.SetDataById("03 03 03 00 14 00 00", three.data(), kDataSize), 1);
    // Marks the RAM image of block 2 as changed, so the check below shows an EEPROM write clearing
    // image 4 as well.
    Flags(4, 2) |= kBlockFlagChangedOnHost;
    EXPECT_EQ(WriteBlocks(2, 1, {2, 3}), 0);
    EXPECT_EQ(simulator_->ConfigBlock(true, 2), two);
    EXPECT_EQ(simulator_->ConfigBlock(true, 3), three);
    EXPECT_EQ(Flags(3, 2), kBlockFlagReadFromReader);
    EXPECT_EQ(Flags(3, 3), kBlockFlagReadFromReader);
    EXPECT_EQ(Flags(4, 2), 0);

    // The RAM location cleans the RAM image only.
    ASSERT_EQ(ReadBlocks(2, 0, 2, 1), 0);
    Flags(3, 2) |= kBlockFlagChangedOnHost;
    Flags(4, 2) |= kBlockFlagChangedOnHost;
    // Location 0 writes the RAM copy: image 4 is cleaned and the change in image 3 stays.
    EXPECT_EQ(WriteBlocks(2, 0, {2}), 0);
    EXPECT_EQ(Flags(4, 2), kBlockFlagReadFromReader);
    EXPECT_EQ(Flags(3, 2), kBlockFlagReadFromReader | kBlockFlagChangedOnHost);

    // Block 300 lies past the image and is refused with -104.
    EXPECT_EQ(WriteBlocks(2, 1, {300}), -104);
}

TEST_F(ConfigurationCommandsTest, ControllerLayoutWritesAccBlocksWithTheirSize) {
    StartReader();
    MemoryImage& accEeprom = reader_.Image(5);
    const Bytes acc = Pattern(0x40, 30);
    std::copy(acc.begin(), acc.end(), accEeprom.begin() + 2240);
    accEeprom[2271] = kBlockFlagReadFromReader | kBlockFlagChangedOnHost;
    // Both ACC images start out marked, so the test shows both being cleaned after the write.
    reader_.Image(6)[2271] = kBlockFlagChangedOnHost;
    Answer(0x8B, 0x00);
    EXPECT_EQ(WriteBlocks(3, 1, {70}, 30), 0);
    // Request layout: mode 3, the zero byte, location 1, count 1, size 30, block 0x0046 = 70, then
    // the 30 bytes from image 5.
    Bytes expected{3, 0, 1, 1, 30, 0, 70};
    expected.insert(expected.end(), acc.begin(), acc.end());
    EXPECT_EQ(LastRequest(), expected);
    EXPECT_EQ(accEeprom[2271], kBlockFlagReadFromReader);
    EXPECT_EQ(reader_.Image(6)[2271], 0);
}

// A named value read from and written to a simulated reader over TCP/IP, at the place the
// table of the reader's type gives.
struct NamedParameterCase {
    std::uint32_t readerType;
    int block;
    // Type 54 reads byte 3 of the pattern whole as 0x43; three bits of 0x43 give 0x03.
    std::uint32_t valueRead;  // from the pattern 0x40, 0x41, ... in the block
    // Byte 3 on the reader after 5 is written: 0x05 when the whole byte is taken, 0x43 with its
    // low three bits replaced, 0x45, otherwise.
    std::uint8_t byteAfterWriting5;
};

// gtest prints a failing parameter with this, showing only the reader type.
void PrintTo(const NamedParameterCase& test, std::ostream* os) {
    *os << "reader type " << test.readerType;
}

class NamedParameterOverTcpTest : public ConfigurationCommandsTest,
                                  public testing::WithParamInterface<NamedParameterCase> {};

TEST_P(NamedParameterOverTcpTest, RegulationTravelsBetweenReaderAndImage) {
    constexpr const char* kRegulation = "AirInterface.Region.UHF.Regulation";
    constexpr int kRegulationByte = 3;
    const NamedParameterCase& test = GetParam();
    sim::SimOptions options;
    options.readerType = test.readerType;
    StartReader(options);
    ASSERT_EQ(reader_.SetReaderType(test.readerType), 0);
    const Bytes onReader = Pattern(0x40, kDataSize);
    ReaderBlock(test.block, onReader);

    // The EEPROM copy of the case's block: block 36 is 0xA4 and block 3 is 0x83.
    const auto blockAddress = static_cast<std::uint8_t>(0x80 | test.block);
    SetByte("03 10 01 02 01 00 00", blockAddress);
    ASSERT_EQ(reader_.ExecuteCommand(0x80), 0);
    std::uint32_t value = 0;
    EXPECT_EQ(reader_.GetNamedParameter(kRegulation, &value, true), 0);
    EXPECT_EQ(value, test.valueRead);

    // SetNamedParameter returns 1 after changing the image; 0x81 then carries the change to the
    // reader.
    EXPECT_EQ(reader_.SetNamedParameter(kRegulation, 5, true), 1);
    SetByte("03 10 01 03 01 00 00", blockAddress);
    ASSERT_EQ(reader_.ExecuteCommand(0x81), 0);
    Bytes expected = onReader;
    expected[kRegulationByte] = test.byteAfterWriting5;
    // Only the regulation byte may differ from what the reader held before.
    EXPECT_EQ(simulator_->ConfigBlock(true, test.block), expected);
}

// Type 54 keeps the whole byte in block 36, type 55 three bits in block 3, types 50 to 52 three
// bits in block 36.
INSTANTIATE_TEST_SUITE_P(UhfTypes, NamedParameterOverTcpTest,
                         testing::Values(NamedParameterCase{54, 36, 0x43, 0x05},
                                         NamedParameterCase{55, 3, 0x03, 0x45},
                                         NamedParameterCase{50, 36, 0x03, 0x45}),
                         [](const testing::TestParamInfo<NamedParameterCase>& info) {
                             // Names such as Type54_Block36.
                             return "Type" + std::to_string(info.param.readerType) + "_Block" +
                                    std::to_string(info.param.block);
                         });

// Type 77 as the simulated reader reports it: the LED signalers share block 2 byte 3 with the
// start-up signal (green bits 0-1, red bits 2-3, start-up bit 7).
TEST_F(ConfigurationCommandsTest, NamedSignalersOfType77TravelBetweenReaderAndImage) {
    StartReader(77);
    SetByte("03 10 20 00 01 00 00", 0x00);
    // Page 0x00 of 0x66 is what makes the module take the reader as type 77 before its table is
    // used.
    ASSERT_EQ(reader_.ExecuteCommand(0x66), 0);
    ASSERT_EQ(reader_.GetReaderType(), 77u);
    Bytes onReader = Pattern(0x40, kDataSize);
    // 0x8E is 1000 1110 in binary: green bits 0-1 are 2, red bits 2-3 are 3, and bit 7 is set.
    onReader[3] = 0x8E;
    ReaderBlock(2, onReader);
    SetByte("03 10 01 02 01 00 00", 0x82);
    ASSERT_EQ(reader_.ExecuteCommand(0x80), 0);

    const std::pair<const char*, std::uint32_t> read[] = {
        {"DigitalIO.Signaler.LED.Green.IdleState", 2},
        {"DigitalIO.Signaler.LED.Red.IdleState", 3},
        {"DigitalIO.Signaler.Enable_StartupSignal", 1},
        {"DigitalIO.Signaler.LED.Red.ActivationTime", 0x4A},
    };
    for (const auto& [name, expected] : read) {
        std::uint32_t value = 0;
        EXPECT_EQ(reader_.GetNamedParameter(name, &value, true), 0) << name;
        EXPECT_EQ(value, expected) << name;
    }

    EXPECT_EQ(reader_.SetNamedParameter("DigitalIO.Signaler.LED.Green.IdleState", 1, true), 1);
    SetByte("03 10 01 03 01 00 00", 0x82);
    ASSERT_EQ(reader_.ExecuteCommand(0x81), 0);
    // Green 1 replaces bits 0-1 of 0x8E: 0x8C | 1 = 0x8D, with the red and start-up bits kept.
    onReader[3] = 0x8D;
    EXPECT_EQ(simulator_->ConfigBlock(true, 2), onReader);

    // The buffered-read names of type 45, whose table type 77 builds on, are not there.
    std::uint32_t value = 0;
    // A name the type-77 table lacks gives -150.
    EXPECT_EQ(
        reader_.GetNamedParameter("OperatingMode.BufferedReadMode.Trigger.Enable", &value, true),
        -150);
}

}  // namespace
