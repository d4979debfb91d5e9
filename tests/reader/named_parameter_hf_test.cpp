// Configuration parameters by name on the HF reader types 45, 46, 62, 63 and 64 through the
// reader object, and on type 77 against a simulated reader of that type: the value lands in
// its bits only, and a second name of the same place reads it back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "datamodel/memory_image.h"
#include "tests/reader/simulated_reader_fixture.h"
#include "tests/reader/test_reader.h"

namespace {

// The last byte of each 16-byte block is its flag byte, which the test checks after a write.
constexpr int kBlockSize = 16;

struct NamedWrite {
    std::uint32_t readerType;
    const char* name;
    std::uint32_t value;
    int block;
    int byte;
    // Seeding these bytes shows that only the parameter's bits change. For example, type 45's 0x21
    // becomes 0xA1 when bit 7 is set, and type 62's 0xFF becomes 0xC0 when the low six bits are
    // written as 0.
    Bytes before;  // the value's bytes in the permanent copy before the write
    Bytes after;
    const char* twin;  // another name of the same place, or nullptr
};

// Lets gtest name a failing instance by its reader type and parameter name.
void PrintTo(const NamedWrite& write, std::ostream* os) {
    *os << write.readerType << " " << write.name;
}

class NamedParameterHf : public testing::TestWithParam<NamedWrite> {};

TEST_P(NamedParameterHf, WritesItsBitsAndReadsBack) {
    const NamedWrite& write = GetParam();
    TestReader reader;
    ASSERT_EQ(reader.SetReaderType(write.readerType), 0);
    MemoryImage& image = reader.Image(kMemoryConfigPermanent);
    // The block number times 16 plus the byte offset, for example 12*16+10 = 202 for type 64's
    // password.
    const int address = write.block * kBlockSize + write.byte;
    std::copy(write.before.begin(), write.before.end(), image.begin() + address);

    EXPECT_EQ(reader.SetNamedParameter(write.name, write.value, true), 1);
    EXPECT_EQ(Bytes(image.begin() + address, image.begin() + address + write.after.size()),
              write.after);
    // A write marks its block as changed on the host in the block's last byte.
    EXPECT_EQ(image[write.block * kBlockSize + kBlockSize - 1], kBlockFlagChangedOnHost);
    // Writing the value it already holds returns 0, while the first write returned 1.
    EXPECT_EQ(reader.SetNamedParameter(write.name, write.value, true), 0);

    std::uint32_t value = 0;
    EXPECT_EQ(reader.GetNamedParameter(write.name, &value, true), 0);
    EXPECT_EQ(value, write.value);
    if (write.twin != nullptr) {
        value = 0;
        EXPECT_EQ(reader.GetNamedParameter(write.twin, &value, true), 0);
        EXPECT_EQ(value, write.value);
    }
    // The working copy was not touched.
    EXPECT_EQ(reader.GetNamedParameter(write.name, &value, false), 0);
    EXPECT_EQ(value, 0u);
}

// Type 63's buzzer value 3 lands in bits 4 and 5 (0x0F becomes 0x3F). Type 64's power 0x2A lands
// in the low six bits, keeping the high ones (0xC0 becomes 0xEA).
INSTANTIATE_TEST_SUITE_P(
    HfTypes, NamedParameterHf,
    testing::Values(
        NamedWrite{45,
                   "OperatingMode.ScanMode.Trigger.Enable",
                   1,
                   10,
                   0,
                   {0x21},
                   {0xA1},
                   "OperatingMode.BufferedReadMode.Trigger.Enable"},
        NamedWrite{46,
                   "OperatingMode.ScanMode.Filter.TransponderValidTime",
                   0x1234,
                   12,
                   0,
                   {0, 0},
                   {0x12, 0x34},
                   "OperatingMode.BufferedReadMode.Filter.TransponderValidTime"},
        NamedWrite{62,
                   "AirInterface.Region.UHF.FCC.Channel.LowerChannel",
                   0,
                   36,
                   9,
                   {0xFF},
                   {0xC0},
                   nullptr},
        NamedWrite{62,
                   "Transponder.Driver.UHF.EPC_Class1Gen2",
                   1,
                   36,
                   0,
                   {0x00, 0x00},
                   {0x00, 0x10},
                   nullptr},
        NamedWrite{63, "DigitalIO.Signaler.Buzzer.ActiveState", 3, 2, 7, {0x0F}, {0x3F}, nullptr},
        NamedWrite{64, "AirInterface.RFPower", 0x2A, 3, 2, {0xC0}, {0xEA}, nullptr},
        NamedWrite{64,
                   "OperatingMode.NotificationMode.SeekFunction.Password",
                   0xDEADBEEF,
                   12,
                   10,
                   {0, 0, 0, 0},
                   {0xDE, 0xAD, 0xBE, 0xEF},
                   "OperatingMode.BufferedReadMode.SeekFunction.Password"}));

// Named access handles only numeric values, so a string parameter gives -103 both ways and leaves
// the output untouched.
TEST(NamedParameterHfLongValues, AreRefusedByTheNamedAccess) {
    TestReader reader;
    ASSERT_EQ(reader.SetReaderType(45), 0);
    std::uint32_t value = 7;
    EXPECT_EQ(reader.GetNamedParameter("HostInterface.LAN.Hostname.Name", &value, true), -103);
    EXPECT_EQ(reader.SetNamedParameter("HostInterface.LAN.Hostname.Name", 1, true), -103);
    EXPECT_EQ(value, 7u);
}

class NamedParameterType77 : public SimulatedReaderTest {};

// The type is read from the simulated reader with command 0x66 before any named access, so the
// names of type 77 apply.
TEST_F(NamedParameterType77, ReadsAndWritesTheLedSignalersOfTheReader) {
    StartReader(77);
    SetByte("03 10 20 00 01 00 00", 0x00);
    ASSERT_EQ(reader_.ExecuteCommand(0x66), 0);
    ASSERT_EQ(reader_.GetReaderType(), 77u);

    // Block 2 byte 3: start-up signal bit 7, red idle state bits 2-3, green bits 0-1.
    Bytes block(kBlockSize - 2, 0);
    // 0x8E is 1000 1110: the start-up bit 7 is 1, red bits 2-3 hold 3 and green bits 0-1 hold 2,
    // which the reads below expect.
    block[3] = 0x8E;
    simulator_->WithReader(
        [&](sim::SimulatedReader& reader) { reader.config().Write(true, 2, block); });
    SetByte("03 10 01 02 01 00 00", 0x82);
    // Command 0x80 brings the block written into the simulator into the module, so the named reads
    // below see those values.
    ASSERT_EQ(reader_.ExecuteCommand(0x80), 0);

    std::uint32_t value = 0;
    EXPECT_EQ(reader_.GetNamedParameter("DigitalIO.Signaler.LED.Red.IdleState", &value, true), 0);
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(reader_.GetNamedParameter("DigitalIO.Signaler.LED.Green.IdleState", &value, true), 0);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(reader_.GetNamedParameter("DigitalIO.Signaler.Enable_StartupSignal", &value, true),
              0);
    EXPECT_EQ(value, 1u);

    EXPECT_EQ(reader_.SetNamedParameter("DigitalIO.Signaler.LED.Green.IdleState", 1, true), 1);
    SetByte("03 10 01 03 01 00 00", 0x82);
    ASSERT_EQ(reader_.ExecuteCommand(0x81), 0);
    // Green set to 1 turns bits 0-1 from 10 into 01, so 0x8E becomes 0x8D once command 0x81 has
    // sent the block to the reader.
    block[3] = 0x8D;
    EXPECT_EQ(simulator_->ConfigBlock(true, 2), block);

    // Type 45's names that type 77 drops are not there.
    EXPECT_EQ(
        reader_.GetNamedParameter("OperatingMode.BufferedReadMode.Trigger.Enable", &value, true),
        -150);
}

}  // namespace
