// Configuration parameters by name through the reader object on the desktop and access reader
// types: one named write and read per type, names that share bytes or bits, and type 102
// against a simulated reader, with the value going to the reader and back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "datamodel/memory_image.h"
#include "tests/reader/simulated_reader_fixture.h"
#include "tests/reader/test_reader.h"

namespace {

// The last two bytes of each 16-byte block hold no parameter data, so a block carries 14 data
// bytes.
constexpr int kBlockSize = 16;
constexpr int kDataBytes = kBlockSize - 2;

// Absolute byte in the memory image. For example, block 2 byte 11 is 2 * 16 + 11 = 43.
int Address(int block, int byte) {
    return block * kBlockSize + byte;
}

// For each reader type, one named value is written to the permanent copy, its bytes are checked at
// the documented place, and it is read back by name. The working copy stays at zero.
TEST(DesktopAccessNamedParameters, OneValuePerReaderTypeLandsAtItsPlace) {
    struct Case {
        std::uint32_t readerType;
        const char* name;
        std::uint32_t value;
        int block;
        int byte;
        std::vector<std::uint8_t> bytes;
    };
    // The expected bytes show where a value lands. For type 82, state 3 at bits 2 and 3 of byte 11
    // gives 3 << 2 = 0x0C. Multi-byte values are stored most significant byte first, so 0x12345678
    // at block 15 byte 0 becomes 12 34 56 78.
    const Case cases[] = {
        {80, "HostInterface.Serial.Stopbits", 1, 1, 3, {0x08}},
        {81, "DigitalIO.Signaler.Buzzer.OfflineState", 2, 2, 7, {0x20}},
        {88, "OperatingMode.ScanMode.DataSource.Mifare.Classic.AppID", 0xA1B2, 6, 8, {0xA1, 0xB2}},
        {120, "HostInterface.DataClock.Format", 5, 1, 13, {0x14}},
        {82, "DigitalIO.Signaler.LED.No2.TagDetectState", 3, 2, 11, {0x0C}},
        {83, "AccessProtection.Password", 0x12345678, 15, 0, {0x12, 0x34, 0x56, 0x78}},
        {85, "DigitalIO.Output.TagDetectActiveTime", 0x40, 2, 12, {0x40}},
        {110, "Transponder.HF.ISO_14443.TypeA.UID_Order", 1, 3, 13, {0x80}},
        {86,
         "Transponder.PersistenceReset.Antenna.No1.PersistenceResetTime",
         0x0102,
         16,
         2,
         {0x01, 0x02}},
        {102, "DigitalIO.Signaler.LED.Yellow.TagDetectState", 2, 2, 11, {0x08}},
        {103, "DigitalIO.Signaler.LED.Yellow.OnlineState", 1, 2, 3, {0x04}},
        {89, "OperatingMode.ScanMode.Interface", 6, 1, 11, {0x06}},
        {113, "AirInterface.Antenna.HF.No1.OutputPower", 0x33, 3, 8, {0x33}},
        // Types 111 and 112 declare 16 blocks; their LAN and payment rows lie beyond them.
        {111, "HostInterface.LAN.IPv4.IPAddress", 0xC0A80001, 40, 0, {0xC0, 0xA8, 0x00, 0x01}},
        {112, "OperatingMode.Payment.girogo.ConfirmPayment", 1, 16, 4, {0x40}},
        {84, "HostInterface.LAN.Keepalive.IntervalTime", 0x1388, 41, 12, {0x13, 0x88}},
        {100, "OperatingMode.AccessMode.AccessControl.RequestTimeout", 0x1E, 14, 4, {0x1E}},
        {114, "AccessProtection.Lock_CFG13", 2, 15, 7, {0x08}},
        {87, "DigitalIO.Signaler.LED.No6.OfflineState", 3, 2, 7, {0x0C}},
        {115, "Transponder.HF.ISO_14443.Bitrate.Receive", 2, 1, 11, {0x20}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.readerType << " " << test.name);
        TestReader reader;
        ASSERT_EQ(reader.SetReaderType(test.readerType), 0);
        // Set returns 1 on success while Get returns 0. The last argument true selects the
        // permanent copy.
        EXPECT_EQ(reader.SetNamedParameter(test.name, test.value, true), 1);
        const MemoryImage& image = reader.Image(kMemoryConfigPermanent);
        const int first = Address(test.block, test.byte);
        // Compares as many bytes as the case lists, starting at the computed absolute address.
        EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + first,
                                            image.begin() + first + test.bytes.size()),
                  test.bytes);
        std::uint32_t value = 0;
        EXPECT_EQ(reader.GetNamedParameter(test.name, &value, true), 0);
        EXPECT_EQ(value, test.value);
        // With false the read goes to the working copy, which a permanent write must not touch.
        EXPECT_EQ(reader.GetNamedParameter(test.name, &value, false), 0);
        EXPECT_EQ(value, 0u) << "the working copy stays as it was";
    }
}

// For types 82 and 83 the three tag-detect states share byte 11 of block 2, and the offline delay
// is the whole byte 10. Writes to either must leave the other intact.
TEST(DesktopAccessNamedParameters, OfflineDelayAndTagDetectStatesOfTypes82And83AreApart) {
    const char* const states[] = {"DigitalIO.Signaler.LED.No1.TagDetectState",
                                  "DigitalIO.Signaler.LED.No2.TagDetectState",
                                  "DigitalIO.Signaler.LED.No3.TagDetectState"};
    const char* const delay = "DigitalIO.Signaler.OfflineDelay";
    for (std::uint32_t readerType : {82u, 83u}) {
        SCOPED_TRACE(readerType);
        TestReader reader;
        ASSERT_EQ(reader.SetReaderType(readerType), 0);
        for (const char* state : states) {
            ASSERT_EQ(reader.SetNamedParameter(state, 3, true), 1) << state;
        }
        // 0xA5 sets scattered bits across the delay byte, so a delay stored in byte 11 would
        // change the states read next.
        ASSERT_EQ(reader.SetNamedParameter(delay, 0xA5, true), 1);
        std::uint32_t value = 0;
        for (const char* state : states) {
            ASSERT_EQ(reader.GetNamedParameter(state, &value, true), 0);
            EXPECT_EQ(value, 3u) << state;
        }

        // After the delay goes back to 0, changing one state must not move it, and
        // TagDetectActiveTime still reads 0.
        ASSERT_EQ(reader.SetNamedParameter(delay, 0, true), 1);
        ASSERT_EQ(reader.SetNamedParameter(states[1], 1, true), 1);
        ASSERT_EQ(reader.GetNamedParameter(delay, &value, true), 0);
        EXPECT_EQ(value, 0u);
        ASSERT_EQ(reader.GetNamedParameter("DigitalIO.Signaler.TagDetectActiveTime", &value, true),
                  0);
        EXPECT_EQ(value, 0u);
    }
}

// A value written under one name in the working copy is read under another name. The read shows
// either the shared place or that neighbouring bits stay apart.
TEST(DesktopAccessNamedParameters, NamesSharingAPlaceReadWhatTheOtherWrote) {
    struct Case {
        std::uint32_t readerType;
        const char* written;
        std::uint32_t value;
        const char* read;
        std::uint32_t expected;
    };
    // 0x0203 written as FirstDataBlock of the access mode is read back by the notification-mode
    // name at the same place.
    const Case cases[] = {
        {100, "OperatingMode.AccessMode.DataSource.FirstDataBlock", 0x0203,
         "OperatingMode.NotificationMode.DataSource.FirstDataBlock", 0x0203},
        {100, "DigitalIO.Signaler.LED.Green.AccessMode.AccessActiveTime", 9,
         "DigitalIO.Signaler.LED.Blue.AccessMode.AccessActiveTime", 9},
        {100, "OperatingMode.AccessMode.Filter.Enable_InputEvent", 2,
         "OperatingMode.NotificationMode.InputMessage", 2},
        {89, "OperatingMode.ScanMode.Filter.ResponseMode", 1,
         "OperatingMode.HostMode.Filter.ResponseMode", 1},
        // Single driver bits inside the two-byte driver words, byte 0 the more significant.
        {114, "Transponder.Driver.HF.FeliCa", 1, "Transponder.Driver.HF.Drivers", 0x2000},
        {114, "Transponder.Driver.HF.ISO_14443.TypeA.my_d_Proximity_SLE55Rxx", 1,
         "Transponder.Driver.HF.ISO_14443.Drivers", 0x0002},
        {111, "Transponder.Driver.HF.ISO_14443.Drivers", 0x0008,
         "Transponder.Driver.HF.ISO_14443.TypeA.Part4", 1},
        // Bits of one byte that belong to different names stay apart.
        {120, "HostInterface.Serial.Databits", 1, "HostInterface.Serial.Parity", 0},
        {83, "AccessProtection.Lock_CFG1", 3, "AccessProtection.Lock_CFG0", 0},
        {83, "AccessProtection.Lock_CFG1", 3, "AccessProtection.Lock_CFG2", 0},
        {114, "OperatingMode.ScanMode.Interface", 7, "HostInterface.DataClock.Format", 0},
        {102, "DigitalIO.Signaler.LED.Yellow.TagDetectState", 3,
         "DigitalIO.Signaler.LED.Green.TagDetectState", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.readerType << " " << test.written);
        TestReader reader;
        ASSERT_EQ(reader.SetReaderType(test.readerType), 0);
        ASSERT_EQ(reader.SetNamedParameter(test.written, test.value, false), 1);
        // All-ones start value, so a read that leaves the value untouched cannot pass a case that
        // expects 0.
        std::uint32_t value = 0xFFFFFFFF;
        ASSERT_EQ(reader.GetNamedParameter(test.read, &value, false), 0);
        EXPECT_EQ(value, test.expected) << test.read;
    }
}

// A name that is absent from the current type's table is refused with -150, and the output value
// is left as it was. The same name is accepted once the type's table holds it.
TEST(DesktopAccessNamedParameters, NamesOfAnotherTableAreRefused) {
    TestReader reader;
    ASSERT_EQ(reader.SetReaderType(84), 0);
    std::uint32_t value = 7;
    EXPECT_EQ(reader.GetNamedParameter("HostInterface.Serial.Baudrate", &value, true), -150);
    EXPECT_EQ(reader.SetNamedParameter("OperatingMode.AccessMode.Mode", 1, true), -150);
    EXPECT_EQ(value, 7u);
    ASSERT_EQ(reader.SetReaderType(100), 0);
    EXPECT_EQ(reader.SetNamedParameter("OperatingMode.AccessMode.Mode", 1, true), 1);
}

class DoorWiseStandardTest : public SimulatedReaderTest {};

TEST_F(DoorWiseStandardTest, ANamedValueGoesToTheReaderAndBack) {
    // The simulated reader and the reader object both use type 102, so the same table places the
    // named values.
    StartReader(102);
    ASSERT_EQ(reader_.SetReaderType(102), 0);
    // Block 2 of the reader: online states, offline states and tag-detect states of the four
    // signalers in bytes 3, 8 and 11, two bits each.
    Bytes block(kDataBytes, 0);
    // These bytes are the data written as block 2; the reads below check byte 11 and byte 12.
    block[3] = 0x1B;
    block[8] = 0xE4;
    block[9] = 0x05;
    // Two bits per signaler from the least significant end: 00, 01, 10, 11. Yellow sits at bit
    // offset 2 with width 2, so it reads 01 = 1.
    block[11] = 0b11'10'01'00;
    block[12] = 0x20;
    // Writes the block into the simulated reader's permanent configuration (true) as block 2.
    simulator_->WithReader(
        [&](sim::SimulatedReader& reader) { reader.config().Write(true, 2, block); });

    // With this parameter set to 0x82, command 0x80 brings the reader's block 2 into the reader
    // object, as the named reads below show.
    SetByte("03 10 01 02 01 00 00", 0x82);
    ASSERT_EQ(reader_.ExecuteCommand(0x80), 0);
    std::uint32_t value = 0;
    ASSERT_EQ(
        reader_.GetNamedParameter("DigitalIO.Signaler.LED.Yellow.TagDetectState", &value, true), 0);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(reader_.GetNamedParameter("DigitalIO.Signaler.TagDetectActiveTime", &value, true), 0);
    // The whole byte 12 reads back as 0x20.
    EXPECT_EQ(value, 0x20u);

    ASSERT_EQ(reader_.SetNamedParameter("DigitalIO.Signaler.LED.Yellow.TagDetectState", 2, true),
              1);
    // With this parameter set to 0x82, command 0x81 sends the changed values to the reader, whose
    // block 2 is compared next.
    SetByte("03 10 01 03 01 00 00", 0x82);
    ASSERT_EQ(reader_.ExecuteCommand(0x81), 0);
    Bytes expected = block;
    // Only Yellow's two bits change from 01 to 10, so 0b11100100 becomes 0b11101000 and every
    // other byte stays as written.
    expected[11] = 0b11'10'10'00;
    EXPECT_EQ(simulator_->ConfigBlock(true, 2), expected);
}

}  // namespace
