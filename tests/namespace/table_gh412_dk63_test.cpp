// The parameter tables of reader types 45 and 77: notable rows of type 45 and the places its
// modes share, the rows type 77 changes against it, widths and blocks, and the chunk split.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "namespace/namespace_tables.h"
#include "tests/namespace/table_spot_checks.h"

namespace {

// A fresh type 45 map holds 178 names; the rows below are spot checks at the start, middle and end
// of the blocks, including the 24- and 27-byte long values.
TEST(TableGh412, NotableRows) {
    const ParameterNamespace type45 = NamespaceOfType(45);
    ASSERT_EQ(type45.size(), 178u);
    constexpr ExpectedRow rows[] = {
        {"AccessProtection.Password", "03 03 00 00 04 00 00"},
        {"AccessProtection.Lock_CFG22_29", "03 03 00 10 01 06 01"},
        {"AccessProtection.Lock_CFG40_49", "03 03 00 11 01 00 01"},
        {"AccessProtection.Lock_CFG63", "03 03 00 11 01 03 01"},
        {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {"HostInterface.Interfaces", "03 03 01 12 01 00 00"},
        {"OperatingMode.ScanMode.Interface", "03 03 01 11 01 00 03"},
        {"Transponder.Driver.HF.Drivers", "03 03 03 00 02 00 00"},
        {"Transponder.HF.CustomerCommandOptions.NXP.Disable", "03 03 06 06 01 01 01"},
        {"Transponder.HF.ISO_15693.Miscellaneous.ReadOption.BlockSize", "03 03 04 13 01 00 05"},
        {"AirInterface.Multiplexer.HF.External.Antenna.No1.ActiveTime", "03 03 15 02 02 00 00"},
        {"AirInterface.Multiplexer.HF.External.Antenna.No8.ActiveTime", "03 03 17 04 02 00 00"},
        {"Transponder.HF.ISO_18000_3M3.SelectionMask.No1.Mask", "03 03 22 04 24 00 00"},
        {"HostInterface.LAN.Hostname.Name", "03 03 33 01 27 00 00"},
        {"HostInterface.LAN.Keepalive.IntervalTime", "03 03 41 12 02 00 00"},
        {"OperatingMode.NotificationMode.Transmission.Destination.ConnectionHoldTime",
         "03 03 49 13 01 00 00"},
    };
    ExpectRows(type45, rows);
}

// Joins "OperatingMode.", each mode and each remainder: a listed mode must be present with the
// shared constant, and an unlisted one absent, so for "EAS.TagType" the notification-mode name
// must not exist.
TEST(TableGh412, EachModeMarkGivesOneRowPerModeItNames) {
    const ParameterNamespace type45 = NamespaceOfType(45);
    const std::string modes[] = {"BufferedReadMode", "NotificationMode", "ScanMode"};
    struct Shared {
        std::string remainder;
        std::string constant;
        std::set<std::string> modes;
    };
    const Shared shared[] = {
        // The first and the last place of the modes' blocks 10 to 12, and the two-mode marks.
        {"Trigger.Enable_UnlimitTransponderValidTime",
         "03 03 10 00 01 00 01",
         {"BufferedReadMode", "NotificationMode", "ScanMode"}},
        {"Filter.TransponderValidTime",
         "03 03 12 00 02 00 00",
         {"BufferedReadMode", "NotificationMode", "ScanMode"}},
        {"DataSelector.Selector",
         "03 03 11 00 03 00 00",
         {"BufferedReadMode", "NotificationMode", "ScanMode"}},
        {"DataSelector.RSSI", "03 03 11 01 01 04 01", {"BufferedReadMode", "NotificationMode"}},
        {"EAS.TagType", "03 03 11 10 01 00 04", {"BufferedReadMode", "ScanMode"}},
        {"EAS.AlarmMode", "03 03 11 10 01 06 01", {"BufferedReadMode", "ScanMode"}},
    };
    for (const Shared& place : shared) {
        for (const std::string& mode : modes) {
            const std::string name = "OperatingMode." + mode + "." + place.remainder;
            if (place.modes.contains(mode)) {
                // ASSERT ends the test here, so the at() on the next line never throws for a
                // missing name.
                ASSERT_TRUE(type45.contains(name)) << name;
                EXPECT_EQ(type45.at(name), place.constant) << name;
            } else {
                EXPECT_FALSE(type45.contains(name)) << name;
            }
        }
    }
}

TEST(TableGh412, LockBitsFollowTheirRule) {
    const ParameterNamespace type45 = NamespaceOfType(45);
    // Each block's bit follows the rule: for block 0 the values are 8 + 0 = 8 and bit 0; for block
    // 21 they are 8 + 21 / 8 = 10 and 21 % 8 = 5, so blocks 0 to 7, 8 to 15 and 16 to 21 fall into
    // three consecutive bytes.
    for (int lockedBlock = 0; lockedBlock <= 21; ++lockedBlock) {
        const std::string name = "AccessProtection.Lock_CFG" + std::to_string(lockedBlock);
        ASSERT_TRUE(type45.contains(name)) << name;
        EXPECT_EQ(type45.at(name), TableConstant(0, 8 + lockedBlock / 8, 1, lockedBlock % 8, 1));
    }
    // Past block 21 only ranged names exist, so no single Lock_CFG22 may appear beside
    // Lock_CFG22_29.
    ExpectMissing(type45, {"AccessProtection.Lock_CFG30_39", "AccessProtection.Lock_CFG22"});
}

// Builds type 42 first and then type 45 into the same map: the count equals a fresh type 45's 178,
// so building replaces the earlier names instead of adding to them.
TEST(TableGh412, LacksTheNamesOfOtherLongRangeTypes) {
    ParameterNamespace parameterNamespace = NamespaceOfType(42);
    ASSERT_TRUE(parameterNamespace.contains("DigitalIO.Relay.No2.IdleMode"));
    BuildNamespaceForReaderType(parameterNamespace, 45);
    EXPECT_EQ(parameterNamespace.size(), 178u);
    ExpectMissing(parameterNamespace, {"DigitalIO.Relay.No2.IdleMode",
                                       "AirInterface.Multiplexer.HF.External.SwitchCondition"});
}

// Chunks are numbered from 1; with 178 rows, the first chunk takes 150 names and the second the
// remaining 28.
TEST(TableGh412, ChunksSplitAfterTheHundredAndFiftiethName) {
    const NamespaceTable& table = NamespaceTables::BuildNamespaceGh412;
    ASSERT_EQ(NamespaceChunkCount(table), 2u);
    const auto first = NamespaceChunk(table, 1);
    const auto second = NamespaceChunk(table, 2);
    EXPECT_EQ(first.front().name, "AccessProtection.Lock_CFG0");
    EXPECT_EQ(first.back().name, "OperatingMode.ScanMode.Trigger.Source.Input.No1.HoldTime");
    EXPECT_EQ(second.front().name, "Transponder.Anticollision.Enable");
    EXPECT_EQ(second.back().name, "Transponder.PersistenceReset.Antenna.No1.PersistenceResetTime");
    EXPECT_EQ(second.size(), 28u);
}

// Type 77 has 131 names: the 17 added rows below plus the 114 it keeps from type 45.
TEST(TableDk63, RowsTheTableChangesAgainstType45) {
    const ParameterNamespace type45 = NamespaceOfType(45);
    const ParameterNamespace type77 = NamespaceOfType(77);
    ASSERT_EQ(type77.size(), 131u);
    // The map is ordered by name, so begin and rbegin give the smallest and largest names, the
    // same two that open and close type 45's chunks.
    EXPECT_EQ(type77.begin()->first, "AccessProtection.Lock_CFG0");
    EXPECT_EQ(type77.rbegin()->first,
              "Transponder.PersistenceReset.Antenna.No1.PersistenceResetTime");

    constexpr ExpectedRow added[] = {
        {"AirInterface.Antenna.HF.Miscellaneous.Enable_TagDetect", "03 03 03 13 01 06 01"},
        {"DigitalIO.Signaler.Enable_StartupSignal", "03 03 02 03 01 07 01"},
        {"DigitalIO.Signaler.LED.Green.ActivationTime", "03 03 02 09 01 00 00"},
        {"DigitalIO.Signaler.LED.Green.ActiveFlashFrequency", "03 03 02 08 01 00 02"},
        {"DigitalIO.Signaler.LED.Green.ActiveState", "03 03 02 07 01 00 02"},
        {"DigitalIO.Signaler.LED.Green.IdleFlashFrequency", "03 03 02 04 01 00 02"},
        {"DigitalIO.Signaler.LED.Green.IdleState", "03 03 02 03 01 00 02"},
        {"DigitalIO.Signaler.LED.Red.ActivationTime", "03 03 02 10 01 00 00"},
        {"DigitalIO.Signaler.LED.Red.ActiveFlashFrequency", "03 03 02 08 01 02 02"},
        {"DigitalIO.Signaler.LED.Red.ActiveState", "03 03 02 07 01 02 02"},
        {"DigitalIO.Signaler.LED.Red.IdleFlashFrequency", "03 03 02 04 01 02 02"},
        {"DigitalIO.Signaler.LED.Red.IdleState", "03 03 02 03 01 02 02"},
        {"HostInterface.Miscellaneous.ProtocolSelection", "03 03 01 10 01 00 00"},
        {"Transponder.Driver.HF.ICode1", "03 03 03 01 01 00 01"},
        {"Transponder.HF.CustomerCommandOptions.Infineon.ReadWrite_Commands",
         "03 03 06 03 01 01 01"},
        {"Transponder.HF.ICode1.Anticollision.MaximalTimeslots", "03 03 05 00 01 04 04"},
        {"Transponder.HF.ICode1.Anticollision.MinimalTimeslots", "03 03 05 00 01 00 04"},
    };
    ExpectRows(type77, added);

    // Every other row is type 45's, at type 45's place.
    std::set<std::string> addedNames;
    // The names of the added rows, so the loop below can tell them from the rows kept from type
    // 45.
    for (const ExpectedRow& row : added) {
        addedNames.emplace(row.name);
    }
    int keptFromType45 = 0;
    // An added name must be absent from type 45; every other name must exist in type 45 with the
    // same constant, which proves no kept row moved.
    for (const auto& [name, constant] : type77) {
        if (addedNames.contains(name)) {
            EXPECT_FALSE(type45.contains(name)) << name;
            continue;
        }
        ASSERT_TRUE(type45.contains(name)) << name;
        EXPECT_EQ(type45.at(name), constant) << name;
        ++keptFromType45;
    }
    EXPECT_EQ(keptFromType45, 114);

    // What type 77 drops: the buffered-read mode, the triggers, the relay, the multiplexer and
    // some data-selector, LAN and transponder options.
    ExpectMissing(type77,
                  {"OperatingMode.BufferedReadMode.DataSelector.Selector",
                   "OperatingMode.ScanMode.Trigger.Enable",
                   "OperatingMode.NotificationMode.DataSelector.RSSI",
                   "OperatingMode.ScanMode.EAS.TagType", "DigitalIO.Relay.No1.IdleMode",
                   "AirInterface.Multiplexer.Enable", "AirInterface.Antenna.HF.No1.OutputPower",
                   "HostInterface.Interfaces", "HostInterface.LAN.Autonegotiation.Speed",
                   "Transponder.HF.CustomerCommandOptions.NXP.Disable",
                   "Transponder.HF.ISO_15693.SelectionMask.AFI4"});
}

TEST(TableDk63, NoBufferedReadNameAfterType45) {
    // Type 45 first leaves buffered-read names in the map; building type 77 over it must remove
    // every one of them.
    ParameterNamespace parameterNamespace = NamespaceOfType(45);
    BuildNamespaceForReaderType(parameterNamespace, 77);
    for (const auto& [name, constant] : parameterNamespace) {
        EXPECT_FALSE(name.starts_with("OperatingMode.BufferedReadMode.")) << name;
    }
    // The notification and scan modes still share their data selection.
    EXPECT_EQ(parameterNamespace.at("OperatingMode.NotificationMode.DataSource.BankNo"),
              parameterNamespace.at("OperatingMode.ScanMode.DataSource.BankNo"));
}

// For each table, every row counts either as a bit field by its width or as whole bytes by its
// byte count: for type 45, 107 bit fields plus 71 whole values give its 178 rows, and for type 77,
// 80 plus 51 give 131.
TEST(TablesGh412Dk63, WidthsBlocksAndPlacesAsDocumented) {
    struct Documented {
        const NamespaceTable& table;
        std::map<int, int> bitFieldWidths;
        std::map<int, int> wholeByteCounts;
        std::set<int> blocks;
        std::size_t places;
    };
    const Documented documented[] = {
        {NamespaceTables::BuildNamespaceGh412,
         {{1, 89}, {2, 11}, {3, 1}, {4, 5}, {5, 1}},
         {{1, 30}, {2, 31}, {3, 3}, {4, 5}, {24, 1}, {27, 1}},
         {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 15, 16, 17, 20, 22, 33, 40, 41, 49},
         141},
        {NamespaceTables::BuildNamespaceDk63,
         {{1, 57}, {2, 16}, {3, 1}, {4, 5}, {5, 1}},
         {{1, 26}, {2, 16}, {3, 2}, {4, 5}, {24, 1}, {27, 1}},
         {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 16, 20, 22, 33, 40, 41, 49},
         121},
    };
    for (const Documented& expected : documented) {
        SCOPED_TRACE(expected.table.builder);
        const TableShape shape = ShapeOf(expected.table.rows);
        EXPECT_EQ(shape.bitFieldWidths, expected.bitFieldWidths);
        EXPECT_EQ(shape.wholeByteCounts, expected.wholeByteCounts);
        EXPECT_EQ(shape.blocks, expected.blocks);
        // Places number fewer than rows, 141 against 178 and 121 against 131, because the modes'
        // names share constants; type 77 also uses no block 10, 15 or 17.
        EXPECT_EQ(shape.places.size(), expected.places);
    }
}

}  // namespace
