// The parameter table of reader type 42: notable rows, the rules behind its places, its
// counts of rows by width and block, and its chunk split.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "namespace/namespace_dispatch.h"
#include "namespace/namespace_tables.h"
#include "tests/namespace/access_constant_fields.h"
#include "tests/namespace/table_shape.h"

namespace {

// Returns the type 42 table object itself rather than a built namespace, so the chunk and shape
// tests read its rows in table order.
const NamespaceTable& Gh420() {
    return NamespaceTables::BuildNamespaceGh420;
}

// Builds into a fresh, empty namespace, so the result holds only what type 42 adds.
ParameterNamespace NamespaceOfType42() {
    ParameterNamespace parameterNamespace;
    BuildNamespaceForReaderType(parameterNamespace, 42);
    return parameterNamespace;
}

// Builds the seven-field constant text for a place: block, byte offset, byte count, bit offset and
// bit count, each as two zero-padded decimal digits. For example, Constant(0, 10, 1, 5, 1) gives
// "03 03 00 10 01 05 01". A bit count of 0 marks a whole-byte value, the same split ShapeOf uses.
std::string Constant(int block, int byte, int count, int bitOffset, int bitCount) {
    char text[32];
    std::snprintf(text, sizeof text, "03 03 %02d %02d %02d %02d %02d", block, byte, count,
                  bitOffset, bitCount);
    return text;
}

TEST(TableGh420, NotableRows) {
    const ParameterNamespace parameterNamespace = NamespaceOfType42();
    // 285 names, which matches the 150 + 135 rows of the two chunks checked below, so each table
    // row yields its own name.
    ASSERT_EQ(parameterNamespace.size(), 285u);
    // The three Trigger.Enable rows carry one constant, so the three modes share that bit. The two
    // timeslot rows split one byte into its low and high four bits (offsets 0 and 4).
    const std::pair<const char*, const char*> rows[] = {
        {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {"HostInterface.Interfaces", "03 03 01 12 01 00 04"},
        {"Transponder.HF.ICode1.Anticollision.MinimalTimeslots", "03 03 05 00 01 00 04"},
        {"Transponder.HF.ICode1.Anticollision.MaximalTimeslots", "03 03 05 00 01 04 04"},
        {"PeripheralDevice.Output.SettlingTime", "03 03 08 01 02 00 14"},
        {"PeripheralDevice.GatePeopleCounter.Mode.EnableIO", "03 03 08 00 01 00 01"},
        {"PeripheralDevice.GatePeopleCounter.Mode.EnableHBN", "03 03 08 00 01 01 01"},
        {"PeripheralDevice.GatePeopleCounter.Mode.EnableNotifyCounter", "03 03 08 00 01 06 01"},
        {"Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.Mask", "03 03 22 01 19 00 00"},
        {"HostInterface.WLAN.Security.ServiceSetIdentifier.SSID", "03 03 44 02 12 00 00"},
        {"OperatingMode.BufferedReadMode.Trigger.Enable", "03 03 10 00 01 07 01"},
        {"OperatingMode.NotificationMode.Trigger.Enable", "03 03 10 00 01 07 01"},
        {"OperatingMode.ScanMode.Trigger.Enable", "03 03 10 00 01 07 01"},
    };
    // ASSERT_TRUE ends the test at the first absent name, so at() is never called on a name the
    // map lacks.
    for (const auto& [name, constant] : rows) {
        ASSERT_TRUE(parameterNamespace.contains(name)) << name;
        EXPECT_EQ(parameterNamespace.at(name), constant) << name;
    }
}

// Lookup is by exact name. A lower-case spelling, a trailing space, a trailing dot and a bare
// group prefix must all miss, as must names that belong to other long-range types.
TEST(TableGh420, LacksTheNamesOfOtherLongRangeTypes) {
    const ParameterNamespace parameterNamespace = NamespaceOfType42();
    for (const char* name : {"HostInterface.WLAN.Security.WPA.Key", "AccessProtection.Password.",
                             "airinterface.timelimit", "AirInterface.TimeLimit ", "AirInterface"}) {
        EXPECT_FALSE(parameterNamespace.contains(name)) << name;
    }
}

// NamespaceChunk counts parts from 1. The last name of part 1 and the first of part 2 pin where
// the boundary falls.
TEST(TableGh420, ChunksSplitAfterTheHundredAndFiftiethName) {
    ASSERT_EQ(NamespaceChunkCount(Gh420()), 2u);
    const auto first = NamespaceChunk(Gh420(), 1);
    const auto second = NamespaceChunk(Gh420(), 2);
    EXPECT_EQ(first.front().name, "AccessProtection.Lock_CFG0");
    EXPECT_EQ(first.back().name, "OperatingMode.NotificationMode.DataSelector.InputEvents");
    EXPECT_EQ(second.front().name,
              "OperatingMode.NotificationMode.DataSelector.Mode.Enable_AntennaPool");
    EXPECT_EQ(second.back().name, "Transponder.PersistenceReset.Antenna.No1.PersistenceResetTime");
    // 150 rows in part 1 plus 135 here gives 285.
    EXPECT_EQ(second.size(), 135u);
}

TEST(TableGh420, WidthsAndBlocksAsDocumented) {
    // The shape is taken from the table rows, not the namespace. The bit-field widths add up to
    // 170 rows (125+32+2+9+1+1) and the whole-byte lengths to 115 (52+48+3+9+1+1+1). Together that
    // is 285, so every row is counted exactly once.
    const TableShape shape = ShapeOf(Gh420().rows);
    EXPECT_EQ(shape.bitFieldWidths,
              (std::map<int, int>{{1, 125}, {2, 32}, {3, 2}, {4, 9}, {5, 1}, {14, 1}}));
    EXPECT_EQ(shape.wholeByteCounts,
              (std::map<int, int>{{1, 52}, {2, 48}, {3, 3}, {4, 9}, {12, 1}, {13, 1}, {19, 1}}));
    EXPECT_EQ(shape.blocks, (std::set<int>{0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 15,
                                           16, 17, 18, 20, 22, 40, 41, 42, 43, 44, 45, 46, 49}));
}

// Strips each mode prefix and groups the names by what follows it. Every remainder must map to one
// constant across the modes that have it. The count covers only remainders that at least two modes
// carry.
TEST(TableGh420, TheOperatingModesShareThirtyTwoPlaces) {
    const std::string modes[] = {"OperatingMode.BufferedReadMode.",
                                 "OperatingMode.NotificationMode.", "OperatingMode.ScanMode."};
    const ParameterNamespace parameterNamespace = NamespaceOfType42();
    std::map<std::string, std::set<std::string>> constantsByRemainder;
    std::map<std::string, int> modesByRemainder;
    // A name can match at most one mode prefix, because the three prefixes differ before their
    // final dot.
    for (const auto& [name, constant] : parameterNamespace) {
        for (const std::string& mode : modes) {
            if (name.starts_with(mode)) {
                const std::string remainder = name.substr(mode.size());
                constantsByRemainder[remainder].insert(constant);
                ++modesByRemainder[remainder];
            }
        }
    }
    int sharedByModes = 0;
    for (const auto& [remainder, count] : modesByRemainder) {
        // A remainder held by a single mode passes this check trivially. Only the count below
        // measures how much is shared.
        EXPECT_EQ(constantsByRemainder[remainder].size(), 1u) << remainder;
        // The bool adds 1 when two or three modes carry the remainder.
        sharedByModes += count >= 2;
    }
    EXPECT_EQ(sharedByModes, 32);
}

TEST(TableGh420, PlacesFollowTheirNumberingRules) {
    const ParameterNamespace parameterNamespace = NamespaceOfType42();
    auto expectAt = [&](const std::string& name, const std::string& constant) {
        ASSERT_TRUE(parameterNamespace.contains(name)) << name;
        EXPECT_EQ(parameterNamespace.at(name), constant) << name;
    };
    // The lock bits run eight to a byte from byte 8 of block 0. For example, n = 21 gives byte 8 +
    // 21/8 = 10 and bit 21 % 8 = 5.
    for (int lockedBlock = 0; lockedBlock <= 21; ++lockedBlock) {
        expectAt("AccessProtection.Lock_CFG" + std::to_string(lockedBlock),
                 Constant(0, 8 + lockedBlock / 8, 1, lockedBlock % 8, 1));
    }
    // Each input has a two-bit TriggerUse field in byte 1 of block 10, at bit 2·input − 2 (input 4
    // gives bit 6). Its two-byte HoldTime starts at byte 2·input, so the four hold times fill
    // bytes 2 to 9.
    for (int input = 1; input <= 4; ++input) {
        const std::string prefix =
            "OperatingMode.ScanMode.Trigger.Source.Input.No" + std::to_string(input) + ".";
        expectAt(prefix + "TriggerUse", Constant(10, 1, 1, 2 * input - 2, 2));
        expectAt(prefix + "HoldTime", Constant(10, 2 * input, 2, 0, 0));
    }
    // The nine antenna-number bytes of block 8 run consecutively at 3·bus + output − 1. Bus 1
    // output 1 gives byte 3, and bus 3 output 3 gives byte 11.
    for (int busAddress = 1; busAddress <= 3; ++busAddress) {
        for (int output = 1; output <= 3; ++output) {
            expectAt("PeripheralDevice.GatePeopleCounter.BusAddr" + std::to_string(busAddress) +
                         ".Output.No" + std::to_string(output) + ".ReadEventActivation.AntennaNo",
                     Constant(8, 3 * busAddress + output - 1, 1, 0, 0));
        }
    }
    // Each IdleFlashMode reuses the block, bit offset and bit count of its IdleMode, two bytes
    // further on. at() throws if the IdleMode name is absent, and gtest reports that as a failure.
    for (const std::string device :
         {"DigitalIO.Output.No1.", "DigitalIO.Relay.No1.", "DigitalIO.Relay.No2.",
          "DigitalIO.Relay.No3.", "DigitalIO.Relay.No4."}) {
        const auto idle = ParseTableConstant(parameterNamespace.at(device + "IdleMode"));
        ASSERT_TRUE(idle.has_value());
        expectAt(device + "IdleFlashMode",
                 Constant(idle->block, idle->byteOffset + 2, 1, idle->bitOffset, idle->bitCount));
    }
}

}  // namespace
