// Reader type selection: model names (with their variants), configuration layout, desktop
// flag, the namespace each type leaves, and the refused and unknown types.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/reader/test_reader.h"

namespace {

// Each row gives the block counts of images 3 and 4 and the configuration block size, which vary
// independently: type 140 has 64 EEPROM blocks, no RAM blocks and 64-byte blocks, while type 121
// has no blocks in either.
TEST(ReaderTypeSelection, EachKindOfTypeGetsItsNameAndLayout) {
    struct Case {
        std::uint32_t type;
        const char* modelName;
        int eepromBlocks;
        int ramBlocks;
        int blockSize;
        bool desktop;
    };
    const Case cases[] = {
        {11, "RV VRX.ZUF", 0, 0, 16, false},
        {15, "RV VRX.YOC.HWN", 4, 4, 16, false},
        {20, "RV KE61.20", 0, 0, 16, false},
        {33, "RV VRX.P07.P3", 8, 8, 16, false},
        {43, "RV VRX.GH425-B", 91, 91, 32, false},
        {44, "RV VRX.GH425-A", 87, 87, 32, false},
        {55, "RV VRX.DKW71", 64, 64, 16, false},
        {83, "RV KDR14.xx", 16, 16, 16, true},
        {94, "RV VRX.GHW430", 88, 88, 32, false},
        {102, "VORN doorWISE standard", 64, 64, 16, true},
        {120, "RV SVE.COM", 8, 8, 16, false},
        {121, "RV SVE.JOTA", 0, 0, 16, false},
        {140, "RV WrisGo compact", 64, 0, 64, false},
        {351, "RV GHW45i-BD", 64, 64, 16, false},
        {607, "RV GHW45i-PoE", 64, 64, 16, false},
        {863, "RV PYL.U45i", 64, 64, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh reader per row keeps one type's layout from carrying into the next row.
        TestReader reader;
        EXPECT_EQ(reader.SetReaderType(c.type), 0);
        EXPECT_EQ(reader.GetReaderType(), c.type);
        EXPECT_STREQ(reader.GetReaderName(), c.modelName);
        EXPECT_EQ(reader.GetBlockCount(3), c.eepromBlocks);
        EXPECT_EQ(reader.GetBlockCount(4), c.ramBlocks);
        EXPECT_EQ(reader.GetConfigBlockSize(), c.blockSize);
        EXPECT_EQ(reader.IsDesktopReader(), c.desktop);
    }
}

// The hardware type picks the variant name: type 42 with 0x40 or 0x80 names the GHT420 and with
// 0x3F the GH420, type 94 with 0x01 names the GHW435 while 0x00 and 0x02 give the GHW430, and type
// 45 with 0xC1 still gives the GH412.
TEST(ReaderTypeSelection, TheHardwareTypeNamesVariants) {
    struct Case {
        std::uint32_t type;
        std::uint8_t hardwareType;
        const char* modelName;
    };
    const Case cases[] = {
        {42, 0x40, "RV VRX.GHT420"},  {42, 0x80, "RV VRX.GHT420"}, {42, 0x3F, "RV VRX.GH420"},
        {92, 0xC0, "RV VRX.GHTW410"}, {92, 0x01, "RV VRX.GHW410"}, {93, 0x80, "RV VRX.GHTW420"},
        {93, 0x00, "RV VRX.GHW420"},  {94, 0x01, "RV VRX.GHW435"}, {94, 0x00, "RV VRX.GHW430"},
        {94, 0x02, "RV VRX.GHW430"},  {45, 0xC1, "RV VRX.GH412"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " hardware type " << int{c.hardwareType});
        TestReader reader;
        // Set before SetReaderType, so the name is chosen with this hardware type already in
        // place.
        reader.SetHardwareType(c.hardwareType);
        EXPECT_EQ(reader.SetReaderType(c.type), 0);
        EXPECT_STREQ(reader.GetReaderName(), c.modelName);
    }
}

// Every type below 1024 is either accepted with 0, unknown with -122 or refused with -123, and
// exactly 65 of them are accepted.
TEST(ReaderTypeSelection, ExactlyTheSixtyFiveKnownTypesAreAccepted) {
    TestReader reader;
    int accepted = 0;
    for (std::uint32_t type = 0; type < 1024; ++type) {
        const int result = reader.SetReaderType(type);
        EXPECT_TRUE(result == 0 || result == -122 || result == -123) << type;
        accepted += result == 0;
    }
    EXPECT_EQ(accepted, 65);
    // Higher bits are not masked off: 42 is a known type, yet 0x1002A counts as unknown.
    EXPECT_EQ(reader.SetReaderType(0x10000 | 42), -122);
}

// A refused type still stores its number and records -123 but keeps the previous name and
// namespace, so type 40 reports type 42's name; an unknown type stores its number, empties the
// name and puts back a 16-byte block size and 64 blocks in images 3 and 4.
TEST(ReaderTypeSelection, RefusedTypesKeepTheirDescriptionAndUnknownOnesEmptyTheName) {
    TestReader reader;
    ASSERT_EQ(reader.SetReaderType(42), 0);
    const ParameterNamespace of42 = reader.GetParameterNamespace();
    ASSERT_FALSE(of42.empty());

    EXPECT_EQ(reader.SetReaderType(40), -123);
    EXPECT_EQ(reader.GetLastErrorCode(), -123);
    EXPECT_EQ(reader.GetLastStatusByte(), 0);
    EXPECT_EQ(reader.GetReaderType(), 40u);
    EXPECT_STREQ(reader.GetReaderName(), "RV VRX.GH420");
    EXPECT_EQ(reader.GetParameterNamespace(), of42);

    ASSERT_EQ(reader.SetReaderType(43), 0);
    EXPECT_EQ(reader.SetReaderType(999), -122);
    EXPECT_EQ(reader.GetReaderType(), 999u);
    // Type 43 had 32-byte blocks and 91 blocks in each image, so these values come from the
    // unknown type and not from the type before it.
    EXPECT_EQ(reader.GetConfigBlockSize(), 16);
    EXPECT_STREQ(reader.GetReaderName(), "");
    EXPECT_EQ(reader.GetBlockCount(3), 64);
    EXPECT_EQ(reader.GetBlockCount(4), 64);
    EXPECT_FALSE(reader.IsDesktopReader());

    ASSERT_EQ(reader.SetReaderType(84), 0);
    EXPECT_TRUE(reader.IsDesktopReader());
    // Unlike the name, the desktop flag is cleared by a refused type.
    EXPECT_EQ(reader.SetReaderType(30), -123);
    EXPECT_FALSE(reader.IsDesktopReader());
}

// Type 93 fills the namespace and 42 replaces it; the types in the keeping list and the unknown
// 999 leave 42's namespace as it was, and type 121 empties it.
TEST(ReaderTypeSelection, TheNamespaceIsRefilledKeptOrEmptiedByType) {
    TestReader reader;
    ASSERT_EQ(reader.SetReaderType(93), 0);
    const ParameterNamespace of93 = reader.GetParameterNamespace();
    EXPECT_TRUE(of93.contains("AirInterface.TimeLimit"));

    ASSERT_EQ(reader.SetReaderType(42), 0);
    EXPECT_NE(reader.GetParameterNamespace(), of93);
    const ParameterNamespace of42 = reader.GetParameterNamespace();
    for (std::uint32_t keeping : {11u, 12u, 13u, 14u, 15u, 20u, 32u}) {
        ASSERT_EQ(reader.SetReaderType(keeping), 0);
        EXPECT_EQ(reader.GetParameterNamespace(), of42) << keeping;
    }
    EXPECT_EQ(reader.SetReaderType(999), -122);
    EXPECT_EQ(reader.GetParameterNamespace(), of42);
    ASSERT_EQ(reader.SetReaderType(121), 0);
    EXPECT_TRUE(reader.GetParameterNamespace().empty());
}

}  // namespace
