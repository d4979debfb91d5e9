// The parameter tables of reader types 92 and 93: the names they share and those of one type
// only, notable rows, and the chunk split.

#include <gtest/gtest.h>

#include <string>

#include "namespace/namespace_dispatch.h"
#include "namespace/namespace_tables.h"
#include "tests/namespace/namespace_of_type.h"

namespace {

// 237 − 230 = 7 names are only in type 92, and 289 − 230 = 59 are only in type 93. Of the 230
// shared names, exactly one sits at a different place.
TEST(TablesGhw410Ghw420, SharedAndOwnNames) {
    const ParameterNamespace type92 = NamespaceOfType(92);
    const ParameterNamespace type93 = NamespaceOfType(93);
    ASSERT_EQ(type92.size(), 237u);
    ASSERT_EQ(type93.size(), 289u);
    int shared = 0;
    int sharedAtTheSamePlace = 0;
    for (const auto& [name, constant] : type92) {
        const auto other = type93.find(name);
        if (other != type93.end()) {
            ++shared;
            if (other->second == constant) {
                ++sharedAtTheSamePlace;
            } else {
                // Any shared name other than this one whose constants differ fails here.
                EXPECT_EQ(name, "HostInterface.Interfaces");
            }
        }
    }
    EXPECT_EQ(shared, 230);
    EXPECT_EQ(sharedAtTheSamePlace, 229);
    EXPECT_EQ(type92.size() - shared, 7u);
    EXPECT_EQ(type93.size() - shared, 59u);
    // The same byte is read as a four-bit field under type 92 but as a whole byte under type 93.
    EXPECT_EQ(type92.at("HostInterface.Interfaces"), "03 03 01 12 01 00 04");
    EXPECT_EQ(type93.at("HostInterface.Interfaces"), "03 03 01 12 01 00 00");
}

TEST(TablesGhw410Ghw420, NotableRows) {
    struct Row {
        std::uint32_t readerType;
        const char* name;
        const char* constant;
    };
    // The Gen2 selection masks of type 93 start every two blocks: 22, 24 and 26.
    const Row rows[] = {
        {92, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {93, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {92, "AirInterface.Region.UHF.FCC.Channel.ChannelAllocationMode", "03 03 03 08 01 06 02"},
        {92, "AirInterface.Region.UHF.Korea.Channel.ChannelAllocationMode", "03 03 03 08 01 06 02"},
        {93, "AirInterface.Region.UHF.Korea.Channel.ChannelAllocationMode", "03 03 03 08 01 06 02"},
        {93, "HostInterface.Enable_Discovery", "03 03 01 12 01 06 01"},
        {92, "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.Mask", "03 03 22 04 24 00 00"},
        {93, "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No2.Mask", "03 03 24 04 24 00 00"},
        {93, "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No3.Mask", "03 03 26 04 24 00 00"},
        {92, "Transponder.UHF.EPC_Class1Gen1.SelectionMask.Mask", "03 03 21 02 12 00 00"},
        {93, "Transponder.Driver.UHF.EPC_Class1Gen2", "03 03 03 01 01 04 01"},
        {93, "Transponder.Driver.UHF.Drivers", "03 03 03 00 02 00 00"},
        {93, "OperatingMode.ScanMode.Filter.TransponderValidTime", "03 03 12 00 02 00 00"},
        {93, "OperatingMode.BufferedReadMode.Filter.TransponderValidTime", "03 03 12 00 02 00 00"},
        {93, "AccessProtection.Lock_CFG63", "03 03 00 11 01 03 01"},
    };
    const ParameterNamespace type92 = NamespaceOfType(92);
    const ParameterNamespace type93 = NamespaceOfType(93);
    for (const Row& row : rows) {
        // Every type other than 92 is looked up in type93.
        const ParameterNamespace& parameterNamespace = row.readerType == 92 ? type92 : type93;
        ASSERT_TRUE(parameterNamespace.contains(row.name)) << row.readerType << " " << row.name;
        EXPECT_EQ(parameterNamespace.at(row.name), row.constant)
            << row.readerType << " " << row.name;
    }
}

// Builds both types into one namespace object. Each build must drop the names only the previous
// type had, not just add its own.
TEST(TablesGhw410Ghw420, NamesOfOneTypeAreGoneAfterTheOther) {
    ParameterNamespace parameterNamespace;
    BuildNamespaceForReaderType(parameterNamespace, 93);
    // On a fresh build, type 93 lacks these names, which the 92 build below has.
    EXPECT_FALSE(parameterNamespace.contains("Transponder.UHF.EPC_Class1Gen1.SelectionMask.Mask"));
    EXPECT_FALSE(
        parameterNamespace.contains("AirInterface.Multiplexer.UHF.Internal.SwitchCondition"));

    // After building type 92 over type 93's names, none of the names only type 93 has may remain.
    BuildNamespaceForReaderType(parameterNamespace, 92);
    for (const char* name :
         {"AccessProtection.Lock_CFG63", "AirInterface.Region.UHF.Korea.Channel.UpperChannel",
          "AirInterface.Region.UHF.Korea.Channel.LowerChannel", "HostInterface.Enable_Discovery"}) {
        EXPECT_FALSE(parameterNamespace.contains(name)) << name;
    }
}

// Row counts tie the tables to the types: 150 + 87 = 237 matches type 92's size, and 150 + 139 =
// 289 matches type 93's.
TEST(TablesGhw410Ghw420, ChunksSplitAfterTheHundredAndFiftiethName) {
    struct Split {
        const NamespaceTable& table;
        const char* lastOfPart1;
        const char* firstOfPart2;
        std::size_t rowsOfPart2;
    };
    const Split splits[] = {
        {NamespaceTables::BuildNamespaceGhw410,
         "OperatingMode.NotificationMode.Filter.Enable_TimeoutEvent",
         "OperatingMode.NotificationMode.Filter.Enable_TriggerEvent", 87},
        {NamespaceTables::BuildNamespaceGhw420,
         "OperatingMode.BufferedReadMode.Filter.Enable_TimeoutEvent",
         "OperatingMode.BufferedReadMode.Filter.Enable_TriggerEvent", 139},
    };
    for (const Split& split : splits) {
        // Labels each failure with the table's builder name, since both tables run through one
        // loop.
        SCOPED_TRACE(split.table.builder);
        ASSERT_EQ(NamespaceChunkCount(split.table), 2u);
        const auto first = NamespaceChunk(split.table, 1);
        const auto second = NamespaceChunk(split.table, 2);
        EXPECT_EQ(first.front().name, "AccessProtection.Lock_CFG0");
        EXPECT_EQ(first.back().name, split.lastOfPart1);
        EXPECT_EQ(second.front().name, split.firstOfPart2);
        // Both tables end on the same name.
        EXPECT_EQ(second.back().name, "Transponder.UHF.ISO_18000_6_B.SelectionMask.Operation");
        EXPECT_EQ(second.size(), split.rowsOfPart2);
    }
}

}  // namespace
