// The parameter tables of the UHF reader types 50 to 52, 54, 55, 91, 94, 101, 130, 131, 140,
// 351, 607 and 863: the figures of the whole UHF name set, notable rows per type, the names each
// pair of types shares or keeps to itself, and the chunk split of the long tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "namespace/namespace_dispatch.h"
#include "namespace/namespace_tables.h"
#include "tests/namespace/namespace_of_type.h"

namespace {

// One reader type of each UHF builder, 92 and 93 included.
constexpr std::uint32_t kUhfReaderTypes[] = {50,  54,  55,  91,  92,  93,  94,
                                             101, 130, 131, 140, 351, 607, 863};

// Sums the namespace sizes of the 14 types and collects, for each name, the set of distinct
// constants it has across them.
TEST(UhfFieldMaps, TheWholeUhfNameSetHasItsStatedShape) {
    std::size_t rows = 0;
    std::map<std::string, std::set<std::string>> constantsOfName;
    for (const std::uint32_t readerType : kUhfReaderTypes) {
        const ParameterNamespace parameterNamespace = NamespaceOfType(readerType);
        rows += parameterNamespace.size();
        for (const auto& [name, constant] : parameterNamespace) {
            constantsOfName[name].insert(constant);
        }
    }
    // 2342 counts a name once per type that has it. The 491 below counts each name once.
    EXPECT_EQ(rows, 2342u);
    EXPECT_EQ(constantsOfName.size(), 491u);

    std::map<std::size_t, int> namesByConstantCount;
    std::map<std::string, int> namesByGroup;
    for (const auto& [name, constants] : constantsOfName) {
        // The constant-count buckets add up to 411 + 74 + 5 + 1 = 491, every name.
        ++namesByConstantCount[constants.size()];
        // The group is the text before the first dot. A name without a dot would count as its own
        // group, since find returns npos and substr takes the whole name. The groups also add up
        // to 491.
        ++namesByGroup[name.substr(0, name.find('.'))];
    }
    EXPECT_EQ(namesByConstantCount,
              (std::map<std::size_t, int>{{1, 411}, {2, 74}, {3, 5}, {5, 1}}));
    // The only name with five different constants across the types.
    EXPECT_EQ(constantsOfName["AirInterface.Region.UHF.Regulation"].size(), 5u);
    EXPECT_EQ(namesByGroup, (std::map<std::string, int>{{"AccessProtection", 34},
                                                        {"AirInterface", 55},
                                                        {"Barcode", 1},
                                                        {"Clock", 3},
                                                        {"Device", 1},
                                                        {"DigitalIO", 66},
                                                        {"HostInterface", 77},
                                                        {"OperatingMode", 200},
                                                        {"PowerManagement", 1},
                                                        {"SystemTools", 4},
                                                        {"Transponder", 49}}));
}

TEST(UhfFieldMaps, NotableRows) {
    struct Row {
        std::uint32_t readerType;
        const char* name;
        const char* constant;
    };
    const Row rows[] = {
        // Alarm settling: a 14-bit time under a 2-bit mode in the same two bytes.
        {130, "OperatingMode.BufferedReadMode.Alarm.LED.SettlingTime", "03 03 08 01 02 00 14"},
        {130, "OperatingMode.BufferedReadMode.Alarm.LED.SettlingMode", "03 03 08 01 01 06 02"},
        {130, "HostInterface.LAN.Hostname.Name", "03 03 33 01 27 00 00"},
        {131, "DigitalIO.Output.No2.SettlingTime", "03 03 02 13 01 00 00"},
        {131, "AirInterface.Region.UHF.Regulation", "03 03 03 03 01 00 00"},
        // 64-byte blocks: a one-byte time limit, values up to the last data byte.
        {140, "AirInterface.TimeLimit", "03 03 01 08 01 00 00"},
        {140, "Barcode.TimeLimit", "03 03 01 09 01 00 00"},
        {140, "OperatingMode.ScanMode.Transmission.Destination.IPv4.Hostname",
         "03 03 09 07 59 00 00"},
        {140, "OperatingMode.ScanMode.Transmission.Destination.PortNumber", "03 03 09 60 02 00 00"},
        {140, "HostInterface.WLAN.Security.WPA2.Key", "03 03 07 00 62 00 00"},
        {140, "HostInterface.WLAN.Security.EAP.Enable_OKC", "03 03 08 61 01 00 01"},
        {140, "AirInterface.Region.UHF.Regulation", "03 03 03 00 01 00 00"},
        // The air interface in block 36 for type 54 and block 3 for type 55.
        {54, "AirInterface.Region.UHF.Regulation", "03 03 36 03 01 00 00"},
        {55, "AirInterface.Region.UHF.Regulation", "03 03 03 03 01 00 03"},
        {54, "AccessProtection.Lock_CFG30_35", "03 03 00 10 01 07 01"},
        {55, "AccessProtection.Lock_CFG30_39", "03 03 00 10 01 07 01"},
        {54, "AirInterface.Antenna.UHF.No2.OutputPower", "03 03 20 06 01 00 00"},
        {55, "AirInterface.Antenna.UHF.No2.OutputPower", "03 03 20 10 01 00 06"},
        {54, "AirInterface.Antenna.UHF.Miscellaneous.Type", "03 03 20 09 01 00 01"},
        {55, "AirInterface.Antenna.UHF.Miscellaneous.Type", "03 03 20 09 01 04 04"},
        {54, "AirInterface.Multiplexer.UHF.Internal.SelectedAntennas", "03 03 15 01 01 03 04"},
        {55, "AirInterface.Multiplexer.UHF.Internal.SelectedAntennas", "03 03 15 01 01 03 02"},
        {54, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {55, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        // 16-byte blocks for type 91, 32-byte blocks and network blocks above 63 for type 94.
        {91, "HostInterface.LAN.IPv4.IPAddress", "03 03 40 00 04 00 00"},
        {94, "HostInterface.LAN.IPv4.IPAddress", "03 03 66 00 04 00 00"},
        {91, "AirInterface.Region.UHF.EU.Channel.Morocco.ChannelNo1", "03 03 03 12 01 04 04"},
        {91, "DigitalIO.Relay.No2.IdleMode", "03 03 02 00 01 00 02"},
        {94, "DigitalIO.Relay.No2.IdleMode", "03 03 02 01 01 06 02"},
        {94, "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.Mask", "03 03 22 04 24 00 00"},
        {94, "HostInterface.WLAN.Security.WPA.Key", "03 03 76 01 63 00 00"},
        {94, "HostInterface.WLAN.Security.WPA2.Key", "03 03 79 01 63 00 00"},
        {94, "HostInterface.WLAN.Hostname.Name", "03 03 91 02 27 00 00"},
        {94, "SystemTools.Linux.ssh", "03 03 85 00 01 01 01"},
        {94, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        // One bit under type 351, the whole byte under type 607.
        {351, "OperatingMode.Mode", "03 03 01 13 01 00 01"},
        {607, "OperatingMode.Mode", "03 03 01 13 01 00 00"},
        {607, "OperatingMode.AccessMode.Transmission.Destination.IPv4.IPAddress",
         "03 03 49 07 04 00 00"},
        {607, "OperatingMode.NotificationMode.Transmission.Destination.IPv4.IPAddress",
         "03 03 49 07 04 00 00"},
        {351, "DigitalIO.Signaler.Buzzer.TagDetectState", "03 03 08 04 01 00 01"},
        {101, "AirInterface.Region.UHF.EU.Channel.Morocco.ChannelNo1", "03 03 03 12 01 04 04"},
        {101,
         "AirInterface.Region.UHF.EU.Channel.EN302208_4_ChannelPlan.PreferredChannels.ChannelNo1",
         "03 03 03 12 01 04 04"},
        {101, "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.Mask", "03 03 22 04 24 00 00"},
        {863, "DigitalIO.Signaler.Buzzer.TagDetectState", "03 03 08 04 01 00 01"},
        {863, "DigitalIO.Output.No2.SettlingTime", "03 03 02 13 01 00 00"},
        {863, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        // One table for three types, its air interface in block 36.
        {50, "AirInterface.Region.UHF.Regulation", "03 03 36 03 01 00 03"},
        {51, "AirInterface.Region.UHF.Regulation", "03 03 36 03 01 00 03"},
        {52, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {50, "AccessProtection.Lock_CFG30_35", "03 03 00 10 01 07 01"},
        {50, "OperatingMode.Mode", "03 03 01 13 01 00 01"},
    };
    // Each type's namespace is built once, on the first row that names it, and reused for its
    // later rows.
    std::map<std::uint32_t, ParameterNamespace> namespaces;
    for (const Row& row : rows) {
        if (!namespaces.contains(row.readerType)) {
            namespaces[row.readerType] = NamespaceOfType(row.readerType);
        }
        const ParameterNamespace& parameterNamespace = namespaces[row.readerType];
        const auto found = parameterNamespace.find(row.name);
        // ASSERT_NE ends the test at the first missing name before found is dereferenced.
        ASSERT_NE(found, parameterNamespace.end()) << row.readerType << " " << row.name;
        EXPECT_EQ(found->second, row.constant) << row.readerType << " " << row.name;
    }
}

// Each type is checked for names that other UHF types have.
TEST(UhfFieldMaps, NamesATypeLacksAreNotFound) {
    struct Missing {
        std::uint32_t readerType;
        std::vector<const char*> names;
    };
    const Missing missing[] = {
        {130,
         {"AirInterface.TimeLimit", "DigitalIO.Input.No2.Mode",
          "OperatingMode.BufferedReadMode.Trigger.Enable"}},
        {131, {"AirInterface.TimeLimit", "OperatingMode.BufferedReadMode.Alarm.Method"}},
        {140, {"AccessProtection.Lock_CFG13", "HostInterface.LAN.IPv4.IPAddress"}},
        {54,
         {"AccessProtection.Lock_CFG30_39",
          "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No2.Mask"}},
        {55, {"AccessProtection.Lock_CFG30_35", "HostInterface.LAN.Hostname.Name"}},
        {91, {"HostInterface.WLAN.Security.ServiceSetIdentifier.SSID", "SystemTools.Linux.ssh"}},
        {94, {"HostInterface.LAN.PortNumber", "AccessProtection.Lock_CFG30_39"}},
        {351,
         {"HostInterface.LAN.IPv4.IPAddress", "OperatingMode.BufferedReadMode.DataSelector.UID"}},
        {607, {"OperatingMode.ScanMode.Interface", "HostInterface.Serial.BusAddress"}},
        {101,
         {"DigitalIO.Signaler.Buzzer.TagDetectState",
          "DigitalIO.Relay.No2.ReadEventActivation.AntennaNo"}},
        {863,
         {"HostInterface.Serial.BusAddress",
          "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.Mask",
          "AirInterface.Region.UHF.EU.Channel.Morocco.ChannelNo1"}},
        {50, {"Transponder.Driver.HF.Drivers", "HostInterface.LAN.IPv4.IPAddress"}},
    };
    for (const Missing& type : missing) {
        const ParameterNamespace parameterNamespace = NamespaceOfType(type.readerType);
        // An empty namespace would pass every check below vacuously, so each type must first build
        // something.
        ASSERT_FALSE(parameterNamespace.empty()) << type.readerType;
        for (const char* name : type.names) {
            EXPECT_FALSE(parameterNamespace.contains(name)) << type.readerType << " " << name;
        }
    }
}

// In each entry, shared counts the names both types have, and sharedWithOneConstant counts those
// of them at the same place. For example, types 54 and 55 share 124 names, but 18 of those differ
// in place, while types 130 and 131 share all 95 names at equal places.
TEST(UhfFieldMaps, PairsOfTypesShareAndKeepTheirStatedNames) {
    struct Pair {
        std::uint32_t first;
        std::uint32_t second;
        std::size_t firstRows;
        std::size_t secondRows;
        int shared;
        int sharedWithOneConstant;
    };
    const Pair pairs[] = {
        {130, 131, 111, 111, 95, 95}, {54, 55, 159, 186, 124, 106},   {91, 94, 238, 308, 221, 200},
        {351, 607, 116, 163, 69, 68}, {101, 863, 136, 120, 111, 111},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(testing::Message() << pair.first << " and " << pair.second);
        const ParameterNamespace first = NamespaceOfType(pair.first);
        const ParameterNamespace second = NamespaceOfType(pair.second);
        EXPECT_EQ(first.size(), pair.firstRows);
        EXPECT_EQ(second.size(), pair.secondRows);
        int shared = 0;
        int sharedWithOneConstant = 0;
        for (const auto& [name, constant] : first) {
            const auto other = second.find(name);
            if (other != second.end()) {
                ++shared;
                // Adds 1 only when the shared name has the same constant in both types.
                sharedWithOneConstant += other->second == constant ? 1 : 0;
            }
        }
        EXPECT_EQ(shared, pair.shared);
        EXPECT_EQ(sharedWithOneConstant, pair.sharedWithOneConstant);
    }
    // Types 51 and 52 build exactly type 50's namespace, which is why kUhfReaderTypes lists only
    // 50.
    EXPECT_EQ(NamespaceOfType(51), NamespaceOfType(50));
    EXPECT_EQ(NamespaceOfType(52), NamespaceOfType(50));
}

// Every part except the last holds 150 rows. The row totals match namespace sizes checked
// elsewhere: 159, 186, 238, 308 and 163 are the sizes of types 54, 55, 91, 94 and 607.
TEST(UhfFieldMaps, LongTablesSplitIntoTheirStatedChunks) {
    struct Chunk {
        std::size_t rows;
        const char* firstName;
        const char* lastName;
    };
    struct Split {
        const NamespaceTable& table;
        std::vector<Chunk> chunks;
    };
    const Split splits[] = {
        {NamespaceTables::BuildNamespaceDkw63,
         {{150, "AccessProtection.Lock_CFG0", "Transponder.Driver.UHF.EPC_Class1Gen2"},
          {9, "Transponder.Miscellaneous.IdentifierInterpretationMode",
           "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.Negation"}}},
        {NamespaceTables::BuildNamespaceDkw71,
         {{150, "AccessProtection.Lock_CFG0", "OperatingMode.ScanMode.Filter.TransponderValidTime"},
          {36, "OperatingMode.ScanMode.Interface",
           "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No3.Negation"}}},
        {NamespaceTables::BuildNamespaceGhw412,
         {{150, "AccessProtection.Lock_CFG0",
           "OperatingMode.NotificationMode.Filter.Enable_Input2Event"},
          {88, "OperatingMode.NotificationMode.Filter.Enable_TimeoutEvent",
           "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No3.Negation"}}},
        {NamespaceTables::BuildNamespaceGhw430,
         {{150, "AccessProtection.Lock_CFG0",
           "OperatingMode.BufferedReadMode.DataSelector.Mode.ReadCompleteBank"},
          {150, "OperatingMode.BufferedReadMode.DataSelector.RSSI",
           "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No2.Mask"},
          {8, "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No2.MaskLength",
           "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No3.Negation"}}},
        {NamespaceTables::BuildNamespaceGhw45iPoe,
         {{150, "AccessProtection.Lock_CFG0",
           "OperatingMode.NotificationMode.Trigger.RFOffAfterRead"},
          {13, "OperatingMode.NotificationMode.Trigger.Source.Input.No1.HoldTime",
           "Transponder.UHF.EPC_Class1Gen2.Miscellaneous.WriteOption"}}},
    };
    for (const Split& split : splits) {
        SCOPED_TRACE(split.table.builder);
        // ASSERT here keeps the loop from asking for a part number the table does not have.
        ASSERT_EQ(NamespaceChunkCount(split.table), split.chunks.size());
        for (std::size_t part = 1; part <= split.chunks.size(); ++part) {
            const Chunk& expected = split.chunks[part - 1];
            const auto rows = NamespaceChunk(split.table, part);
            // The size is asserted before front() and back() are read, so an empty part is never
            // dereferenced.
            ASSERT_EQ(rows.size(), expected.rows) << "part " << part;
            EXPECT_EQ(rows.front().name, expected.firstName) << "part " << part;
            EXPECT_EQ(rows.back().name, expected.lastName) << "part " << part;
        }
    }
}

}  // namespace
