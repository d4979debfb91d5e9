// Configuration parameters by name on the HF reader types 41, 43, 44, 75, 31/33 and the group of
// eight (60, 61, 71 to 74, 76, 78): a value written under one name lands at its table's place
// in the permanent configuration and reads back under that name or under its alias.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "datamodel/memory_image.h"
#include "tests/reader/test_reader.h"

namespace {

struct NamedAccess {
    std::initializer_list<std::uint32_t> readerTypes;
    const char* writtenName;
    std::uint32_t value;
    const char* readName;
    std::uint32_t readValue;
    // Where the value's first byte lies: address in the image, and what that byte then holds.
    int block;
    int blockSize;
    int byteOffset;
    std::uint8_t byte;
};

TEST(NamedParametersOfHfTables, WriteAndReadBackByName) {
    const NamedAccess accesses[] = {
        // Type 41 keeps its time limit in block 2, and one time-slot setting under two names.
        {{41}, "AirInterface.TimeLimit", 0x1234, "AirInterface.TimeLimit", 0x1234, 2, 16, 6, 0x12},
        {{41},
         "Transponder.HF.ICode1.Anticollision.MinimalTimeslots",
         5,
         "Transponder.HF.ICodeUID_ICodeEPC.Anticollision.MinimalTimeslots",
         5,
         13,
         16,
         0,
         0x05},
        // Type 44: fourteen bits from the least significant bit of two bytes, the settling mode
        // in the two bits above them, and a host name beyond the type's 87 blocks.
        {{44},
         "PeripheralDevice.Output.SettlingTime",
         0x3FFF,
         "PeripheralDevice.Output.SettlingTime",
         0x3FFF,
         8,
         32,
         1,
         0x3F},
        {{44},
         "PeripheralDevice.Output.SettlingMode",
         3,
         "PeripheralDevice.Output.SettlingTime",
         0,
         8,
         32,
         1,
         0xC0},
        {{44},
         "HostInterface.LAN.Hostname.Length",
         12,
         "HostInterface.LAN.Hostname.Length",
         12,
         90,
         32,
         1,
         12},
        // Type 43: an LED controller's antenna is a people counter's output antenna.
        {{43},
         "PeripheralDevice.LedController.BusAddr14.Output.No1.ReadEventActivation.AntennaNo",
         3,
         "PeripheralDevice.GatePeopleCounter.BusAddr2.Output.No1.ReadEventActivation.AntennaNo",
         3,
         8,
         32,
         6,
         3},
        // Type 75: the two outputs share one settling time.
        {{75},
         "DigitalIO.Output.No1.SettlingTime",
         0x0102,
         "DigitalIO.Output.No2.SettlingTime",
         0x0102,
         2,
         16,
         8,
         0x01},
        // Types 31 and 33 (which has only 8 blocks): the mask length in block 8.
        {{31, 33},
         "Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.MaskLength",
         0x40,
         "Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.MaskLength",
         0x40,
         8,
         16,
         0,
         0x40},
        // The group of eight: the blue LED's names address the red LED's bits.
        {{60, 61, 71, 72, 73, 74, 76, 78},
         "DigitalIO.Signaler.LED.Blue.ActiveState",
         2,
         "DigitalIO.Signaler.LED.Red.ActiveState",
         2,
         2,
         16,
         7,
         0x08},
        // Types with 16 blocks still reach the Bluetooth settings in block 48.
        {{71, 74},
         "HostInterface.Bluetooth.PowerOnTime",
         7,
         "HostInterface.Bluetooth.PowerOnTime",
         7,
         48,
         16,
         13,
         7},
    };
    for (const NamedAccess& access : accesses) {
        for (std::uint32_t type : access.readerTypes) {
            SCOPED_TRACE(testing::Message() << type << " " << access.writtenName);
            TestReader reader;
            ASSERT_EQ(reader.SetReaderType(type), 0);
            EXPECT_EQ(reader.SetNamedParameter(access.writtenName, access.value, true), 1);
            std::uint32_t value = 0xFFFFFFFF;
            EXPECT_EQ(reader.GetNamedParameter(access.readName, &value, true), 0);
            EXPECT_EQ(value, access.readValue);
            const int address = access.block * access.blockSize + access.byteOffset;
            EXPECT_EQ(reader.Image(kMemoryConfigPermanent)[address], access.byte);
            EXPECT_EQ(reader.Image(kMemoryConfigWorking)[address], 0);
        }
    }
}

}  // namespace
