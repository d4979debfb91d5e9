// The parameter tables of the HF reader types 41, 43, 44, 75, 31/33 and the group of eight
// (60, 61, 71 to 74, 76, 78): notable rows, sizes and chunk splits, widths and blocks by table,
// and how each table built on a sister table relates to it.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "namespace/namespace_dispatch.h"
#include "namespace/namespace_tables.h"
#include "tests/namespace/table_shape.h"

namespace {

// Starts from a default-constructed namespace, so the result holds only what the builder for
// readerType puts in; tests that need a fresh map per type call this rather than reusing one.
ParameterNamespace NamespaceOfType(std::uint32_t readerType) {
    ParameterNamespace parameterNamespace;
    BuildNamespaceForReaderType(parameterNamespace, readerType);
    return parameterNamespace;
}

constexpr std::uint32_t kGroupOfEight[] = {60, 61, 71, 72, 73, 74, 76, 78};

// Compares each constant as an exact string, so a different place, width or spacing in the table
// fails here just as a missing name does.
TEST(HfReaderTables, NotableRows) {
    // One expected row: the reader type whose namespace is built, a parameter name, and the
    // constant that name must map to.
    struct Row {
        std::uint32_t readerType;
        const char* name;
        const char* constant;
    };
    const Row rows[] = {
        // Type 41: serial interface and time limit in block 2, the two free places chosen for
        // the separation character and the identification source, the widest row.
        {41, "AirInterface.TimeLimit", "03 03 02 06 02 00 00"},
        {41, "DigitalIO.Output.No2.SettlingTime", "03 03 01 08 02 00 00"},
        {41, "OperatingMode.ScanMode.DataFormat.SeparationChar", "03 03 12 10 01 00 00"},
        {41, "OperatingMode.Miscellaneous.TransponderIdentification.Source",
         "03 03 11 03 01 07 01"},
        {41, "OperatingMode.Miscellaneous.TransponderIdentification.DataBlockNo",
         "03 03 11 03 01 00 07"},
        {41, "OperatingMode.Mode", "03 03 10 00 01 00 02"},
        {41, "Transponder.HF.ICodeUID_ICodeEPC.Anticollision.MinimalTimeslots",
         "03 03 13 00 01 00 03"},
        {41, "Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.Mask", "03 03 06 01 19 00 00"},
        // Type 44: the 32-byte blocks from block 66 on, beyond the 87 blocks up to 91.
        {44, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {44, "AccessProtection.Lock_CFG64_86", "03 03 00 11 01 00 01"},
        {44, "HostInterface.Enable_Discovery", "03 03 01 12 01 07 01"},
        {44, "PeripheralDevice.Output.SettlingTime", "03 03 08 01 02 00 14"},
        {44, "PeripheralDevice.Output.SettlingMode", "03 03 08 01 01 06 02"},
        {44, "Transponder.HF.ISO_18000_3M3.SelectionMask.No1.Mask", "03 03 22 04 24 00 00"},
        {44, "HostInterface.LAN.IPv4.PortNumber", "03 03 66 20 02 00 00"},
        {44, "HostInterface.WLAN.Security.ServiceSetIdentifier.SSID", "03 03 74 02 28 00 00"},
        {44, "HostInterface.WLAN.Security.WPA.Key", "03 03 76 01 63 00 00"},
        {44, "HostInterface.WLAN.Security.WPA2.Key", "03 03 79 01 63 00 00"},
        {44, "OperatingMode.NotificationMode.Transmission.Destination.ConnectionHoldTime",
         "03 03 83 22 01 00 00"},
        {44, "HostInterface.LAN.Hostname.Name", "03 03 90 02 27 00 00"},
        {44, "HostInterface.WLAN.Hostname.Name", "03 03 91 02 27 00 00"},
        {44, "OperatingMode.ScanMode.EAS.AlarmMode", "03 03 11 10 01 06 01"},
        // Type 43: its own places and rows.
        {43, "HostInterface.LAN.Hostname.Name", "03 03 90 01 27 00 00"},
        {43, "HostInterface.LAN.Hostname.Enable", "03 03 69 00 01 04 01"},
        {43, "OperatingMode.BufferedReadMode.EAS.AlarmMode", "03 03 11 10 01 06 02"},
        {43, "PeripheralDevice.GatePeopleCounter.Mode.EnableHBN", "03 03 08 00 01 01 02"},
        {43, "PeripheralDevice.LedController.BusAddr11.Output.No1.ReadEventActivation.AntennaNo",
         "03 03 08 03 01 00 00"},
        {43, "PeripheralDevice.LedController.BusAddr17.Output.No1.ReadEventActivation.AntennaNo",
         "03 03 08 09 01 00 00"},
        {43, "PeripheralDevice.LedController.AlarmColor", "03 03 08 13 01 05 03"},
        {43, "OperatingMode.ScanMode.DataSelector.Direction", "03 03 11 01 01 05 01"},
        {43, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        // Type 75: type 42's layout with a six-bit output power and its own multiplexer bytes.
        {75, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {75, "AirInterface.Antenna.HF.No1.OutputPower", "03 03 03 02 01 00 06"},
        {75, "AirInterface.Multiplexer.HF.External.InputChannelMode", "03 03 15 04 01 00 00"},
        {75, "DigitalIO.Output.No1.SettlingTime", "03 03 02 08 02 00 00"},
        {75, "DigitalIO.Output.No2.SettlingTime", "03 03 02 08 02 00 00"},
        {75, "AirInterface.Miscellaneous.HF.ReceiverSensitivity", "03 03 20 08 01 04 03"},
        {75, "HostInterface.WLAN.Security.WEP.KeyLength", "03 03 44 00 01 00 02"},
        {75, "OperatingMode.NotificationMode.Transmission.NotifyTrigger", "03 03 49 00 01 00 02"},
        // Types 31 and 33, and the group of eight: the family's common places.
        {31, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {31, "OperatingMode.Mode", "03 03 01 13 01 00 01"},
        {31, "HostInterface.DataClock.Format", "03 03 01 13 01 02 03"},
        {33, "OperatingMode.ScanMode.DataSelector.Selector", "03 03 06 03 01 00 00"},
        {33, "OperatingMode.ScanMode.DataSource.FirstDataBlock", "03 03 06 11 01 00 00"},
        {33, "OperatingMode.ScanMode.DataFormat.UserHeaderChar4", "03 03 07 11 01 00 00"},
        {33, "Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.Mask", "03 03 08 01 19 00 00"},
        {60, "AccessProtection.Password", "03 03 00 04 04 00 00"},
        {60, "DigitalIO.Signaler.Enable_StartupSignal", "03 03 02 03 01 07 01"},
        {61, "DigitalIO.Signaler.LED.Green.ActivationTime", "03 03 02 09 01 00 00"},
        {71, "DigitalIO.Signaler.LED.Red.IdleFlashFrequency", "03 03 02 04 01 02 02"},
        {74, "DigitalIO.Signaler.LED.Blue.IdleFlashFrequency", "03 03 02 04 01 02 02"},
        {76, "HostInterface.Bluetooth.PowerOnTime", "03 03 48 13 01 00 00"},
        {78, "OperatingMode.ScanMode.DataFormat.UserEndChar3", "03 03 07 06 01 00 00"},
    };
    // Caches one namespace per reader type, so a type listed on many rows is built once; contains
    // on std::map needs C++20.
    std::map<std::uint32_t, ParameterNamespace> namespaces;
    for (const Row& row : rows) {
        if (!namespaces.contains(row.readerType)) {
            namespaces[row.readerType] = NamespaceOfType(row.readerType);
        }
        const ParameterNamespace& parameterNamespace = namespaces.at(row.readerType);
        const auto found = parameterNamespace.find(row.name);
        // ASSERT ends the test at the first missing name, because found->second on the next line
        // would dereference end(); the streamed type and name tell which row failed.
        ASSERT_NE(found, parameterNamespace.end()) << row.readerType << " " << row.name;
        // EXPECT keeps checking the remaining rows after a wrong constant, so one run reports
        // every mismatch.
        EXPECT_EQ(found->second, row.constant) << row.readerType << " " << row.name;
    }
}

TEST(HfReaderTables, SizesFirstAndLastNamesAndChunks) {
    // chunkStarts defaults to empty, meaning the table is a single chunk. Type 44 has 317 rows and
    // lists two starts, so it needs three chunks; with 150-row chunks that is 150 + 150 + 17, and
    // type 43 splits 274 as 150 + 124.
    struct Expected {
        std::uint32_t readerType;
        std::size_t rows;
        const char* first;
        const char* last;
        // The first name of every chunk after the first.
        std::vector<const char*> chunkStarts = {};
    };
    const Expected tables[] = {
        {41, 95, "AccessProtection.Password", "Transponder.HF.ISO_15693.SelectionMask.Enable_AFI"},
        {44,
         317,
         "AccessProtection.Lock_CFG0",
         "Transponder.PersistenceReset.Antenna.No1.PersistenceResetTime",
         {"OperatingMode.BufferedReadMode.EAS.AlarmMode",
          "Transponder.HF.ISO_15693.LinkRate.DataCoding"}},
        {43,
         274,
         "AccessProtection.Lock_CFG0",
         "Transponder.PersistenceReset.Antenna.No1.PersistenceResetTime",
         {"OperatingMode.NotificationMode.Filter.Enable_Input1Event"}},
        {75,
         174,
         "AccessProtection.Lock_CFG0",
         "Transponder.PersistenceReset.Antenna.No1.PersistenceResetTime",
         {"OperatingMode.ScanMode.Trigger.Enable_UnlimitTransponderValidTime"}},
        {31, 63, "AirInterface.TimeLimit",
         "Transponder.Miscellaneous.IdentifierInterpretationMode"},
        {33, 63, "AirInterface.TimeLimit",
         "Transponder.Miscellaneous.IdentifierInterpretationMode"},
        {60, 96, "AccessProtection.Lock_CFG0", "Transponder.HF.ISO_15693.SelectionMask.Enable_AFI"},
        {78, 96, "AccessProtection.Lock_CFG0", "Transponder.HF.ISO_15693.SelectionMask.Enable_AFI"},
    };
    for (const Expected& expected : tables) {
        // Adds the reader type to every failure message raised inside this loop iteration.
        SCOPED_TRACE(expected.readerType);
        const NamespaceTable* table = FindNamespaceTable(expected.readerType);
        // ASSERT, not EXPECT, because every following line dereferences table.
        ASSERT_NE(table, nullptr);
        // Asserting the size first guarantees rows is non-empty for the nonzero counts listed, so
        // front() and back() below are valid.
        ASSERT_EQ(table->rows.size(), expected.rows);
        EXPECT_EQ(table->rows.front().name, expected.first);
        EXPECT_EQ(table->rows.back().name, expected.last);
        // ASSERT keeps chunkStarts[part - 2] in range for every part the loop visits.
        ASSERT_EQ(NamespaceChunkCount(*table), expected.chunkStarts.size() + 1);
        // Parts are numbered from 1, and part 1 begins with the table's first row, which the check
        // on front() already covers, so the loop starts at part 2 and reads chunkStarts from index
        // 0.
        for (std::size_t part = 2; part <= NamespaceChunkCount(*table); ++part) {
            EXPECT_EQ(NamespaceChunk(*table, part).front().name, expected.chunkStarts[part - 2]);
        }
        // Inserting keeps only the first value of a repeated name, so a namespace as large as the
        // row count shows the table holds no duplicate names.
        const ParameterNamespace parameterNamespace = NamespaceOfType(expected.readerType);
        EXPECT_EQ(parameterNamespace.size(), expected.rows);
    }
}

// The counts by width and the blocks that rows begin in, as the reader family documents its
// configuration memory: a row transcribed with a wrong width or block changes them.
TEST(HfReaderTables, WidthsAndBlocksAsDocumented) {
    // Holds the table by reference, so each array entry binds directly to the table object in
    // NamespaceTables.
    struct Expected {
        const NamespaceTable& table;
        // For BuildNamespaceGh42 the width counts total 43 + 10 + 6 + 1 + 1 + 1 = 62 rows and the
        // byte counts 23 + 8 + 1 + 1 = 33 rows, 95 in all.
        std::map<int, int> bitFieldWidths;
        std::map<int, int> wholeByteCounts;
        // Every block at least one row of the table begins in, compared as a whole set, so a stray
        // or missing block fails.
        std::set<int> blocks;
        // Where the family documents it: how many places the names share out.
        std::optional<std::size_t> distinctPlaces;
    };
    using namespace NamespaceTables;
    const Expected tables[] = {
        {BuildNamespaceGh42,
         {{1, 43}, {2, 10}, {3, 6}, {4, 1}, {6, 1}, {7, 1}},
         {{1, 23}, {2, 8}, {4, 1}, {19, 1}},
         {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 15},
         93},
        {BuildNamespaceGh425A,
         {{1, 143}, {2, 33}, {3, 2}, {4, 6}, {5, 1}, {14, 1}},
         {{1, 61}, {2, 49}, {3, 3}, {4, 11}, {13, 1}, {24, 1}, {27, 2}, {28, 1}, {63, 2}},
         {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 15, 16, 17, 18, 20, 22,
          66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 79, 82, 83, 84, 85, 86, 90, 91},
         std::nullopt},
        {BuildNamespaceGh425B,
         {{1, 123}, {2, 31}, {3, 3}, {4, 8}, {5, 1}, {14, 1}},
         {{1, 57}, {2, 41}, {3, 3}, {4, 5}, {27, 1}},
         {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13,
          15, 16, 17, 18, 20, 66, 67, 68, 69, 82, 83, 90},
         210},
        {BuildNamespaceDk71,
         {{1, 75}, {2, 18}, {3, 4}, {4, 3}, {5, 1}, {6, 1}},
         {{1, 26}, {2, 32}, {3, 3}, {4, 8}, {12, 1}, {13, 1}, {19, 1}},
         {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 15, 16, 20, 22, 40, 41, 42, 43, 44, 45, 49},
         140},
        {BuildNamespaceP07,
         {{1, 19}, {2, 12}, {3, 1}, {4, 3}, {5, 1}},
         {{1, 23}, {2, 3}, {19, 1}},
         {1, 2, 3, 4, 5, 6, 7, 8},
         63},
        {BuildNamespaceTbj61,
         {{1, 35}, {2, 21}, {3, 1}, {4, 3}, {5, 1}},
         {{1, 27}, {2, 4}, {4, 3}, {19, 1}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 16, 48},
         91},
    };
    for (const Expected& expected : tables) {
        // Labels failures with the table's builder name, since several tables are checked in one
        // loop.
        SCOPED_TRACE(expected.table.builder);
        const TableShape shape = ShapeOf(expected.table.rows);
        EXPECT_EQ(shape.bitFieldWidths, expected.bitFieldWidths);
        EXPECT_EQ(shape.wholeByteCounts, expected.wholeByteCounts);
        EXPECT_EQ(shape.blocks, expected.blocks);
        // BuildNamespaceGh425A carries std::nullopt, so its number of places is not compared.
        if (expected.distinctPlaces.has_value()) {
            EXPECT_EQ(shape.places.size(), *expected.distinctPlaces);
        }
    }
}

// A table built on a sister table: the names both hold keep the sister's place except those
// the difference moves, and each table has its own names besides.
TEST(HfReaderTables, SisterTablesDifferOnlyWhereDocumented) {
    // Compares the namespace of derivedType with that of baseType, name by name. For 43 on 44: 243
    // same + 10 moved + 21 only-derived = 274 names in type 43, and 243 + 10 + 64 = 317 in type
    // 44.
    struct Expected {
        std::uint32_t derivedType;
        std::uint32_t baseType;
        // Names both namespaces hold but with different constants; compared as an exact set, so an
        // unexpected move fails as well as a missing one.
        std::set<std::string> movedNames;
        // Names both namespaces map to the same constant.
        std::size_t samePlace;
        std::size_t onlyDerived;
        // Names only the base holds; derived below rather than counted directly.
        std::size_t onlyBase;
    };
    const Expected pairs[] = {
        {43,
         44,
         {"HostInterface.LAN.Autonegotiation.Disable", "HostInterface.LAN.Autonegotiation.Duplex",
          "HostInterface.LAN.Autonegotiation.Speed", "HostInterface.LAN.Hostname.Enable",
          "HostInterface.LAN.Hostname.Length", "HostInterface.LAN.Hostname.Name",
          "OperatingMode.BufferedReadMode.EAS.AlarmMode",
          "OperatingMode.NotificationMode.EAS.AlarmMode", "OperatingMode.ScanMode.EAS.AlarmMode",
          "PeripheralDevice.GatePeopleCounter.Mode.EnableHBN"},
         243,
         21,
         64},
        {75,
         42,
         {"AirInterface.Antenna.HF.No1.OutputPower",
          "AirInterface.Multiplexer.HF.External.InputChannelMode",
          "AirInterface.Multiplexer.HF.External.NoOfOutputChannels"},
         164,
         7,
         118},
        {31, 60, {}, 57, 6, 39},
    };
    for (const Expected& expected : pairs) {
        SCOPED_TRACE(testing::Message() << expected.derivedType << " on " << expected.baseType);
        // Both namespaces are built fresh, so neither carries rows from the other pair or an
        // earlier iteration.
        const ParameterNamespace derived = NamespaceOfType(expected.derivedType);
        const ParameterNamespace base = NamespaceOfType(expected.baseType);
        std::set<std::string> moved;
        std::size_t samePlace = 0;
        std::size_t onlyDerived = 0;
        // Each derived name lands in exactly one of three bins: absent from base, same constant,
        // or moved.
        for (const auto& [name, constant] : derived) {
            const auto inBase = base.find(name);
            if (inBase == base.end()) {
                ++onlyDerived;
            } else if (inBase->second == constant) {
                ++samePlace;
            } else {
                moved.insert(name);
            }
        }
        EXPECT_EQ(moved, expected.movedNames);
        EXPECT_EQ(samePlace, expected.samePlace);
        EXPECT_EQ(onlyDerived, expected.onlyDerived);
        // Every shared name was counted once as same or moved, so subtracting both from the base
        // size leaves the base-only names. For 75 on 42: 285 - 164 - 3 = 118.
        EXPECT_EQ(base.size() - samePlace - moved.size(), expected.onlyBase);
    }
}

// Builds a second reader type over the namespace of a first, then checks that the result matches
// the second type alone and that the listed name is no longer present.
TEST(HfReaderTables, NamesOfTheSisterTableAreGoneAfterASwitch) {
    struct Switch {
        std::uint32_t from;
        std::uint32_t to;
        const char* goneName;
    };
    const Switch switches[] = {
        {45, 41, "OperatingMode.NotificationMode.Trigger.Enable"},
        {42, 41, "HostInterface.Interfaces"},
        {42, 44, "DigitalIO.Relay.No4.IdleMode"},
        {44, 43, "HostInterface.Enable_WLAN"},
        {44, 43, "SystemTools.Linux.ssh"},
        {77, 75, "HostInterface.LAN.Hostname.Name"},
        {31, 60, "Transponder.Driver.HF.ISO_18000_3M3"},
        {60, 31, "AccessProtection.Password"},
    };
    for (const Switch& change : switches) {
        SCOPED_TRACE(testing::Message() << change.from << " to " << change.to);
        ParameterNamespace parameterNamespace;
        BuildNamespaceForReaderType(parameterNamespace, change.from);
        // Same map, not a fresh one: the check is on what the second build leaves of the first.
        BuildNamespaceForReaderType(parameterNamespace, change.to);
        // Size alone could match with some rows swapped in from the earlier type, so the name
        // check on the next line is needed as well. Each to type here has a table, so the pointer
        // is dereferenced unchecked.
        EXPECT_EQ(parameterNamespace.size(), FindNamespaceTable(change.to)->rows.size());
        EXPECT_FALSE(parameterNamespace.contains(change.goneName)) << change.goneName;
    }
}

}  // namespace
