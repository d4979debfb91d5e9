// Configuration parameters by name through the reader object: the value lands in the chosen
// copy of the configuration, at the place the table of the current reader type gives, and
// marks its block as changed.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "datamodel/memory_image.h"
#include "tests/reader/test_reader.h"

namespace {

// "AirInterface.TimeLimit": configuration block 1, bytes 6 and 7.
constexpr const char* kTimeLimit = "AirInterface.TimeLimit";
// Block 1 of 16-byte blocks starts at byte 16, so the parameter's first byte is at 22. The tests
// expect the value high byte first: 0x1234 becomes 0x12 at 22 and 0x34 at 23.
constexpr int kTimeLimitAddress = 1 * 16 + 6;
// The last byte of block 1, at 31, is where a write through a name is expected to leave
// kBlockFlagChangedOnHost. The second test derives this byte the same way for any block size.
constexpr int kBlock1Flags = 1 * 16 + 15;

// Types 42, 92 and 93 are expected to place "AirInterface.TimeLimit" at the same address. The
// working and permanent copies are written and read separately, so each must keep its own value.
TEST(NamedParameters, ReadAndWriteByNameInEitherCopy) {
    for (std::uint32_t type : {42u, 92u, 93u}) {
        SCOPED_TRACE(type);
        TestReader reader;
        // ASSERT_EQ returns from the whole test function, so a type that cannot be set stops the
        // later types as well, not just this pass of the loop.
        ASSERT_EQ(reader.SetReaderType(type), 0);

        // A return of 1 means bytes changed. The false argument selects the working copy, so the
        // permanent copy must stay zero at the same address.
        EXPECT_EQ(reader.SetNamedParameter(kTimeLimit, 0x1234, false), 1);
        EXPECT_EQ(reader.Image(kMemoryConfigWorking)[kTimeLimitAddress], 0x12);
        EXPECT_EQ(reader.Image(kMemoryConfigWorking)[kTimeLimitAddress + 1], 0x34);
        EXPECT_EQ(reader.Image(kMemoryConfigWorking)[kBlock1Flags], kBlockFlagChangedOnHost);
        EXPECT_EQ(reader.Image(kMemoryConfigPermanent)[kTimeLimitAddress], 0);
        // Writing the value that is already stored is expected to return 0. This shows that 1
        // reports a change rather than plain success.
        EXPECT_EQ(reader.SetNamedParameter(kTimeLimit, 0x1234, false), 0);

        // Passing true writes the permanent copy. It must mark the permanent copy's block 1 as
        // changed, independently of the working copy.
        EXPECT_EQ(reader.SetNamedParameter(kTimeLimit, 0x0BB8, true), 1);
        EXPECT_EQ(reader.Image(kMemoryConfigPermanent)[kBlock1Flags], kBlockFlagChangedOnHost);

        std::uint32_t value = 0;
        // GetNamedParameter returns 0 on success and fills *value. The working copy still gives
        // 0x1234 after the permanent write of 0x0BB8, which shows the copies do not share storage.
        EXPECT_EQ(reader.GetNamedParameter(kTimeLimit, &value, false), 0);
        EXPECT_EQ(value, 0x1234u);
        EXPECT_EQ(reader.GetNamedParameter(kTimeLimit, &value, true), 0);
        EXPECT_EQ(value, 0x0BB8u);
    }
}

TEST(NamedParameters, EachTypeWritesAtItsOwnPlace) {
    // Each case names a reader type, its block size in bytes and the absolute byte address where
    // the value should start. The bytes field lists what the image must hold from that address.
    // For a field narrower than a byte, the value is shifted into its bits: type 101 writes 9 as
    // 0x90, and type 45 writes 1 as 0x80.
    struct Case {
        std::uint32_t readerType;
        int blockSize;
        const char* name;
        std::uint32_t value;
        int address;
        std::vector<std::uint8_t> bytes;
        // A second name on the same bits, which reads the value back ("" if none).
        const char* sameBits;
    };
    // Most types use 16-byte blocks. Type 140 uses 64-byte blocks, so its address is 1 * 64 + 8 =
    // 72. Type 94 uses 32-byte blocks, so its address is 90 * 32 = 2880.
    const Case cases[] = {
        {130,
         16,
         "OperatingMode.NotificationMode.Alarm.LED.SettlingTime",
         0x2345,
         8 * 16 + 1,
         {0x23, 0x45},
         "OperatingMode.BufferedReadMode.Alarm.LED.SettlingTime"},
        {131, 16, "DigitalIO.Output.No2.SettlingTime", 0xAB, 2 * 16 + 13, {0xAB}, ""},
        {140, 64, "AirInterface.TimeLimit", 200, 1 * 64 + 8, {200}, ""},
        {54, 16, "AirInterface.Region.UHF.Regulation", 5, 36 * 16 + 3, {0x05}, ""},
        {55, 16, "AirInterface.Region.UHF.Regulation", 5, 3 * 16 + 3, {0x05}, ""},
        {91,
         16,
         "HostInterface.LAN.IPv4.IPAddress",
         0xC0A80017,
         40 * 16,
         {0xC0, 0xA8, 0x00, 0x17},
         ""},
        // Past the 88 blocks the type declares, but inside the image.
        {94, 32, "HostInterface.LAN.Hostname.Enable", 1, 90 * 32, {0x01}, ""},
        {351, 16, "OperatingMode.Mode", 1, 1 * 16 + 13, {0x01}, ""},
        {607,
         16,
         "OperatingMode.AccessMode.Transmission.Destination.PortNumber",
         0x1F90,
         49 * 16 + 11,
         {0x1F, 0x90},
         "OperatingMode.NotificationMode.Transmission.Destination.PortNumber"},
        {101,
         16,
         "AirInterface.Region.UHF.EU.Channel.Morocco.ChannelNo1",
         9,
         3 * 16 + 12,
         {0x90},
         "AirInterface.Region.UHF.EU.Channel.EN302208_4_ChannelPlan.PreferredChannels.ChannelNo1"},
        {863, 16, "DigitalIO.Signaler.Buzzer.TagDetectState", 1, 8 * 16 + 4, {0x01}, ""},
        {50, 16, "AirInterface.Region.UHF.Regulation", 3, 36 * 16 + 3, {0x03}, ""},
        {51, 16, "AirInterface.Region.UHF.Regulation", 3, 36 * 16 + 3, {0x03}, ""},
        {52, 16, "AirInterface.Region.UHF.Regulation", 3, 36 * 16 + 3, {0x03}, ""},
        // HF reader types 45, 46, 62, 63 and 64.
        {45,
         16,
         "OperatingMode.ScanMode.Trigger.Enable",
         1,
         10 * 16,
         {0x80},
         "OperatingMode.BufferedReadMode.Trigger.Enable"},
        {46,
         16,
         "OperatingMode.ScanMode.Filter.TransponderValidTime",
         0x1234,
         12 * 16,
         {0x12, 0x34},
         "OperatingMode.BufferedReadMode.Filter.TransponderValidTime"},
        {62, 16, "AirInterface.Region.UHF.FCC.Channel.LowerChannel", 0x2A, 36 * 16 + 9, {0x2A}, ""},
        {62, 16, "Transponder.Driver.UHF.EPC_Class1Gen2", 1, 36 * 16 + 1, {0x10}, ""},
        {63, 16, "DigitalIO.Signaler.Buzzer.ActiveState", 3, 2 * 16 + 7, {0x30}, ""},
        {64, 16, "AirInterface.RFPower", 0x2A, 3 * 16 + 2, {0x2A}, ""},
        {64,
         16,
         "OperatingMode.NotificationMode.SeekFunction.Password",
         0xDEADBEEF,
         12 * 16 + 10,
         {0xDE, 0xAD, 0xBE, 0xEF},
         "OperatingMode.BufferedReadMode.SeekFunction.Password"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.readerType << " " << test.name);
        TestReader reader;
        ASSERT_EQ(reader.SetReaderType(test.readerType), 0);
        // Only the permanent copy is checked here, because every case writes with true.
        const MemoryImage& permanent = reader.Image(kMemoryConfigPermanent);

        EXPECT_EQ(reader.SetNamedParameter(test.name, test.value, true), 1);
        // The bytes are compared one by one. The streamed index identifies which byte of a
        // multi-byte value differs.
        for (std::size_t index = 0; index < test.bytes.size(); ++index) {
            EXPECT_EQ(permanent[test.address + index], test.bytes[index]) << index;
        }
        // Integer division rounds the address down to its block start, and blockSize - 1 then
        // points at that block's last byte. For example, 8 * 16 + 1 = 129 gives 128 + 15 = 143,
        // and type 94's 2880 gives 2880 + 31 = 2911.
        const int flagsAddress =
            test.address / test.blockSize * test.blockSize + test.blockSize - 1;
        EXPECT_EQ(permanent[flagsAddress], kBlockFlagChangedOnHost);

        std::uint32_t value = 0;
        EXPECT_EQ(reader.GetNamedParameter(test.name, &value, true), 0);
        EXPECT_EQ(value, test.value);
        // An empty sameBits means the case has no second name. Otherwise the second name, which
        // covers the same bits, must read back the identical value.
        if (*test.sameBits != '\0') {
            value = 0;
            EXPECT_EQ(reader.GetNamedParameter(test.sameBits, &value, true), 0);
            EXPECT_EQ(value, test.value);
        }
    }
}

// Type 130 knows "HostInterface.LAN.Hostname.Name", but its value does not fit the four bytes of a
// std::uint32_t. Both directions return -103, the output stays 7, and byte 33 * 16 + 1 of the
// permanent copy stays 0.
TEST(NamedParameters, ValuesLongerThanFourBytesAreRefused) {
    TestReader reader;
    ASSERT_EQ(reader.SetReaderType(130), 0);
    std::uint32_t value = 7;
    EXPECT_EQ(reader.GetNamedParameter("HostInterface.LAN.Hostname.Name", &value, true), -103);
    EXPECT_EQ(reader.SetNamedParameter("HostInterface.LAN.Hostname.Name", 1, true), -103);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(reader.Image(kMemoryConfigPermanent)[33 * 16 + 1], 0);
}

// The name is validated before the lookup. An empty name gives -107, which GetLastErrorCode also
// reports. A null output pointer gives -121, and a name missing from the table gives -150. None of
// these failures touch the value.
TEST(NamedParameters, RefusesEmptyMissingAndUnknownNames) {
    TestReader reader;
    ASSERT_EQ(reader.SetReaderType(42), 0);
    std::uint32_t value = 7;
    EXPECT_EQ(reader.GetNamedParameter("", &value, false), -107);
    EXPECT_EQ(reader.GetLastErrorCode(), -107);
    EXPECT_EQ(reader.SetNamedParameter("", 1, false), -107);
    EXPECT_EQ(reader.GetNamedParameter(kTimeLimit, nullptr, false), -121);
    EXPECT_EQ(reader.GetNamedParameter("No.Such.Parameter", &value, false), -150);
    EXPECT_EQ(reader.SetNamedParameter("No.Such.Parameter", 1, true), -150);
    EXPECT_EQ(value, 7u);

    // A type without a table knows no name at all.
    ASSERT_EQ(reader.SetReaderType(121), 0);
    // After switching to type 121, the name that type 42 resolved now gives -150.
    EXPECT_EQ(reader.GetNamedParameter(kTimeLimit, &value, false), -150);
}

}  // namespace
