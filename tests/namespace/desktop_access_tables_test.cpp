// The parameter tables of the desktop and access reader types: notable rows and names each
// type lacks, the widths and blocks of each table, how the related tables agree with one
// another, the access-mode aliases of type 100 and its chunk split.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "namespace/namespace_dispatch.h"
#include "namespace/namespace_tables.h"
#include "tests/namespace/namespace_of_type.h"
#include "tests/namespace/table_shape.h"

namespace {

// Each row gives a type, a parameter name and its access constant: seven two-digit fields for
// family, memory, block, byte offset, byte count, bit offset and bit count. For example, "03 03 15
// 00 04 00 00" for the password of type 83 is a whole 4-byte value at block 15 byte 0. A bit count
// of 00 means a whole value rather than a bit field.
TEST(DesktopAccessTables, NotableRows) {
    struct Row {
        std::uint32_t readerType;
        const char* name;
        const char* constant;
    };
    const Row rows[] = {
        {80, "DigitalIO.Signaler.LED.Red.IdleState", "03 03 02 03 01 02 02"},
        {120, "AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {88, "OperatingMode.Mode", "03 03 01 13 01 00 01"},
        {81, "HostInterface.DataClock.Format", "03 03 01 13 01 02 03"},
        {80, "DigitalIO.Signaler.OfflineDelay", "03 03 02 09 01 00 00"},
        {80, "OperatingMode.ScanMode.DataSelector.Selector", "03 03 06 03 01 00 00"},
        {82, "AccessProtection.Lock_CFG2", "03 03 15 04 01 04 02"},
        {83, "AccessProtection.Password", "03 03 15 00 04 00 00"},
        {82, "OperatingMode.Mode", "03 03 01 13 01 00 01"},
        {83, "Transponder.Driver.HF.UserSequenced.No10", "03 03 11 09 01 00 00"},
        {82, "DigitalIO.Signaler.OfflineDelay", "03 03 02 10 01 00 00"},
        {82, "DigitalIO.Signaler.LED.No1.TagDetectState", "03 03 02 11 01 00 02"},
        {83, "DigitalIO.Signaler.LED.No3.TagDetectState", "03 03 02 11 01 04 02"},
        {85, "OperatingMode.Mode", "03 03 01 13 01 00 00"},
        {85, "OperatingMode.ScanMode.Interface", "03 03 01 11 01 00 03"},
        {85, "DigitalIO.Output.TagDetectActiveTime", "03 03 02 12 01 00 00"},
        {85, "DigitalIO.Output.No1.TagDetectState", "03 03 02 11 01 00 02"},
        {85, "OperatingMode.EMVco", "03 03 12 00 01 00 01"},
        {110, "Transponder.HF.ISO_14443.TypeB.SelectionMask.AFI", "03 03 04 08 01 00 00"},
        {102, "DigitalIO.Signaler.LED.Yellow.TagDetectState", "03 03 02 11 01 02 02"},
        {86, "Transponder.PersistenceReset.Antenna.No1.PersistenceResetTime",
         "03 03 16 02 02 00 00"},
        {103, "Transponder.HF.ISO_15693.Miscellaneous.ReadOption.ReadMode", "03 03 04 13 01 06 02"},
        {89, "OperatingMode.ScanMode.Interface", "03 03 01 11 01 00 03"},
        {89, "AccessProtection.CryptoMode", "03 03 01 04 01 00 01"},
        {113, "AirInterface.Antenna.HF.No1.OutputPower", "03 03 03 08 01 00 00"},
        {111, "HostInterface.LAN.IPv4.IPAddress", "03 03 40 00 04 00 00"},
        {111, "OperatingMode.Payment.girogo.MerchantReferenceNo", "03 03 17 02 06 00 00"},
        {111, "HostInterface.MultiDropBus.DeviceAddress", "03 03 16 04 01 02 01"},
        {112, "OperatingMode.Payment.girogo.ConfirmPayment", "03 03 16 04 01 06 01"},
        {112, "HostInterface.LAN.Keepalive.Enable", "03 03 41 04 01 00 01"},
        {84, "AccessProtection.CryptoMode", "03 03 00 13 01 00 01"},
        {84, "OperatingMode.NotificationMode.InputMessage", "03 03 02 05 01 06 02"},
        {100, "OperatingMode.AccessMode.Filter.Enable_InputEvent", "03 03 02 05 01 06 02"},
        {100, "DigitalIO.Signaler.LED.Red.AccessMode.AccessActiveTime", "03 03 14 08 01 00 00"},
        {100, "OperatingMode.NotificationMode.DataSource.Mifare.DESFire.FileNumber",
         "03 03 10 05 01 00 05"},
        {100, "Clock.NetworkTimeProtocol.TriggerTime", "03 03 47 02 01 00 00"},
        {100, "OperatingMode.Mode", "03 03 01 13 01 00 00"},
        {114, "AccessProtection.Lock_CFG15", "03 03 15 07 01 06 02"},
        {114, "AccessProtection.Lock_CFG13", "03 03 15 07 01 02 02"},
        {114, "Transponder.Driver.HF.UserSequenced.No14", "03 03 11 13 01 00 00"},
        {114, "HostInterface.DataClock.Format", "03 03 01 11 01 03 03"},
        {114, "AirInterface.Multiplexer.EnableAntennas", "03 03 17 01 01 03 02"},
        {114, "OperatingMode.ScanMode.DataSource.Mifare.PLUS.SecurityLevel3.ReaderKeyIndex",
         "03 03 09 02 01 00 04"},
        {87, "Transponder.HF.ISO_14443.Bitrate.Receive", "03 03 03 07 01 04 02"},
        {87, "OperatingMode.EMVco", "03 03 06 00 01 00 01"},
        {87, "DigitalIO.Signaler.LED.No5.OnlineState", "03 03 02 02 01 00 02"},
        {87, "DigitalIO.Signaler.LED.No4.OnlineState", "03 03 02 03 01 06 02"},
        {87, "DigitalIO.Signaler.LED.No6.OfflineState", "03 03 02 07 01 02 02"},
        {115, "Transponder.HF.ISO_14443.Bitrate.Receive", "03 03 01 11 01 04 02"},
        {115, "OperatingMode.HostMode.Filter.ResponseMode", "03 03 01 05 01 00 01"},
    };
    // Each reader type's namespace is built once and reused by all its rows.
    std::map<std::uint32_t, ParameterNamespace> namespaces;
    for (const Row& row : rows) {
        // Checks with contains first, because operator[] would otherwise insert an empty namespace
        // before the assignment.
        if (!namespaces.contains(row.readerType)) {
            namespaces[row.readerType] = NamespaceOfType(row.readerType);
        }
        const ParameterNamespace& parameterNamespace = namespaces[row.readerType];
        // ASSERT stops the row before at() is called on a missing name, which would throw.
        ASSERT_TRUE(parameterNamespace.contains(row.name)) << row.readerType << " " << row.name;
        EXPECT_EQ(parameterNamespace.at(row.name), row.constant)
            << row.readerType << " " << row.name;
    }
}

// Names that belong to other reader types must be absent from these types' tables.
TEST(DesktopAccessTables, NamesOfOtherTablesAreMissing) {
    const std::pair<std::uint32_t, const char*> missing[] = {
        {120, "AccessProtection.Password"},
        {85, "DigitalIO.Signaler.TagDetectActiveTime"},
        {85, "HostInterface.USB.HID_Delay"},
        {85, "HostInterface.DataClock.Format"},
        {110, "OperatingMode.ScanMode.Interface"},
        {110, "AccessProtection.Password"},
        {103, "HostInterface.Serial.ProtocolStartSynchronizationTime"},
        {113, "OperatingMode.ScanMode.Interface"},
        {113, "AccessProtection.CryptoMode"},
        {112, "HostInterface.IrDA.AccessPassword.Password"},
        {112, "PowerManagement.Mode"},
        {111, "OperatingMode.ScanMode.Filter.ResponseMode"},
        {84, "HostInterface.Serial.Baudrate"},
        {100, "HostInterface.Serial.Baudrate"},
        {84, "OperatingMode.AccessMode.Mode"},
        {114, "DigitalIO.Signaler.OfflineDelay"},
        {114, "OperatingMode.NotificationMode.InputMessage"},
        {115, "HostInterface.Serial.Baudrate"},
        {115, "OperatingMode.Mode"},
        {115, "Transponder.Driver.HF.ISO_14443.Drivers"},
        {87, "OperatingMode.Mode"},
    };
    for (const auto& [readerType, name] : missing) {
        EXPECT_FALSE(NamespaceOfType(readerType).contains(name)) << readerType << " " << name;
    }
}

// Each table is summarised by how many bit fields it has of each width, how many whole values it
// has of each byte count, and which blocks it uses. The counts add up to the rows in the builder
// facts. For example, KdrP07 has 33+24+1+3+1 = 62 bit fields and 13+5 = 18 whole values, which
// makes 80 rows.
TEST(DesktopAccessTables, WidthsAndBlocksAsDocumented) {
    struct Shape {
        const NamespaceTable& table;
        // Bit width to the number of rows with that width.
        std::map<int, int> bitFieldsByWidth;
        // Byte count to the number of whole-value rows with that many bytes.
        std::map<int, int> wholeValuesByBytes;
        // Each block at least one row of the table uses.
        std::set<int> blocks;
    };
    using namespace NamespaceTables;
    const Shape shapes[] = {
        {BuildNamespaceKdrP07,
         {{1, 33}, {2, 24}, {3, 1}, {4, 3}, {5, 1}},
         {{1, 13}, {2, 5}},
         {1, 2, 3, 4, 5, 6, 7}},
        {BuildNamespaceKdr14,
         {{1, 31}, {2, 25}, {3, 1}, {4, 3}, {5, 1}},
         {{1, 33}, {2, 5}, {3, 2}, {4, 1}},
         {1, 2, 3, 4, 5, 6, 7, 10, 11, 15}},
        {BuildNamespaceKdr15,
         {{1, 30}, {2, 25}, {3, 1}, {4, 3}, {5, 1}},
         {{1, 33}, {2, 5}, {3, 2}, {4, 1}},
         {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 15}},
        {BuildNamespaceKdr12, {{1, 11}, {2, 2}, {4, 1}}, {{1, 3}, {2, 3}}, {1, 3, 4}},
        {BuildNamespaceKdr13, {{1, 17}, {2, 18}, {5, 1}}, {{1, 6}, {2, 4}}, {1, 2, 3, 4, 5, 16}},
        {BuildNamespaceKdr16,
         {{1, 14}, {2, 4}, {3, 1}},
         {{1, 21}, {2, 2}},
         {1, 3, 4, 5, 11, 12, 13}},
        {BuildNamespaceKdr21, {{1, 11}, {2, 4}}, {{1, 22}, {2, 2}}, {1, 3, 4, 5, 11, 12, 13}},
        {BuildNamespaceKdr17,
         {{1, 20}, {2, 4}},
         {{1, 25}, {2, 6}, {4, 5}, {6, 1}},
         {1, 3, 4, 5, 11, 12, 13, 16, 17, 40, 41}},
        {BuildNamespaceDoorWiseHighEnd,
         {{1, 18}, {2, 4}},
         {{1, 20}, {2, 5}, {4, 4}, {6, 1}},
         {1, 3, 4, 5, 11, 12, 16, 17, 40, 41}},
        {BuildNamespaceKdr18,
         {{1, 37}, {2, 23}, {4, 1}, {5, 2}},
         {{1, 21}, {2, 14}, {3, 2}, {4, 4}},
         {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 15, 16, 40, 41, 49}},
        {BuildNamespacePyl18,
         {{1, 55}, {2, 38}, {4, 2}, {5, 3}},
         {{1, 50}, {2, 25}, {3, 4}, {4, 6}},
         {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 14, 15, 16, 40, 41, 47, 49}},
        {BuildNamespaceKdr24,
         {{1, 40}, {2, 34}, {3, 2}, {4, 7}, {5, 2}},
         {{1, 50}, {2, 7}, {3, 2}, {4, 1}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 17}},
        {BuildNamespaceKdr19, {{1, 19}, {2, 27}, {5, 1}}, {{1, 7}, {2, 4}}, {1, 2, 3, 4, 5, 6, 16}},
        {BuildNamespaceKdr23, {{1, 7}, {2, 3}}, {{1, 1}, {2, 1}}, {1, 5}},
    };
    // ShapeOf reduces the table's rows to the same three fields for comparison.
    for (const Shape& shape : shapes) {
        // The builder name labels any failure with the table it belongs to.
        SCOPED_TRACE(shape.table.builder);
        const TableShape actual = ShapeOf(shape.table.rows);
        EXPECT_EQ(actual.bitFieldWidths, shape.bitFieldsByWidth);
        EXPECT_EQ(actual.wholeByteCounts, shape.wholeValuesByBytes);
        EXPECT_EQ(actual.blocks, shape.blocks);
    }
}

// What two tables hold in common: names in both, and those of them at different places.
struct Comparison {
    // Names found in both tables.
    int shared = 0;
    // Shared names whose constant text differs.
    std::set<std::string> placedDifferently;
};

// Walks the first type's names and looks each up in the second. The intersection and the differing
// names come out the same whichever type is given first.
Comparison Compare(std::uint32_t firstType, std::uint32_t secondType) {
    const ParameterNamespace first = NamespaceOfType(firstType);
    const ParameterNamespace second = NamespaceOfType(secondType);
    Comparison comparison;
    for (const auto& [name, constant] : first) {
        const auto other = second.find(name);
        if (other != second.end()) {
            ++comparison.shared;
            if (other->second != constant) {
                comparison.placedDifferently.insert(name);
            }
        }
    }
    return comparison;
}

// For example, types 80 and 82 share 51 names, and only OfflineDelay moves: byte 9 of block 2 for
// type 80, byte 10 for type 82. An empty set means every shared name sits at the same place in
// both tables.
TEST(DesktopAccessTables, RelatedTablesAgreeWhereTheyShareNames) {
    struct Relation {
        std::uint32_t firstType;
        std::uint32_t secondType;
        int shared;
        std::set<std::string> placedDifferently;
    };
    // For types 82 and 85, OperatingMode.Mode differs only in bit count, 01 against 00, so for
    // type 85 it is a whole byte.
    const Relation relations[] = {
        {80, 82, 51, {"DigitalIO.Signaler.OfflineDelay"}},
        {82, 85, 89, {"OperatingMode.Mode", "OperatingMode.ScanMode.Interface"}},
        {110, 82, 20, {}},
        {110, 85, 20, {}},
        {86, 84, 38, {"OperatingMode.Mode"}},
        {86, 87, 33, {}},
        {84, 100, 104, {}},
        {113, 89, 36, {}},
        {111, 89, 40, {}},
        {112, 111, 50, {}},
        {113, 112, 36, {}},
    };
    for (const Relation& relation : relations) {
        SCOPED_TRACE(testing::Message() << relation.firstType << " and " << relation.secondType);
        const Comparison comparison = Compare(relation.firstType, relation.secondType);
        EXPECT_EQ(comparison.shared, relation.shared);
        EXPECT_EQ(comparison.placedDifferently, relation.placedDifferently);
    }
}

// Every AccessMode name whose suffix also appears under NotificationMode must carry the same
// constant, and there are exactly 39 such pairs.
TEST(DesktopAccessTables, TheAccessModeOfType100NamesNotificationPlacesASecondTime) {
    const std::string accessMode = "OperatingMode.AccessMode.";
    const std::string notificationMode = "OperatingMode.NotificationMode.";
    const ParameterNamespace parameterNamespace = NamespaceOfType(100);
    int twins = 0;
    for (const auto& [name, constant] : parameterNamespace) {
        if (!name.starts_with(accessMode)) {
            continue;
        }
        // Builds the twin's name by swapping the access-mode prefix for the notification-mode
        // prefix and keeping the rest.
        const auto twin =
            parameterNamespace.find(notificationMode + name.substr(accessMode.size()));
        if (twin != parameterNamespace.end()) {
            EXPECT_EQ(twin->second, constant) << name;
            ++twins;
        }
    }
    EXPECT_EQ(twins, 39);
    // One pair with different suffixes also shares a place: both constants are "03 03 02 05 01 06
    // 02".
    EXPECT_EQ(parameterNamespace.at("OperatingMode.AccessMode.Filter.Enable_InputEvent"),
              parameterNamespace.at("OperatingMode.NotificationMode.InputMessage"));
}

// Table Pyl18 has 183 rows. With 33 in the second chunk, the first chunk holds 150.
TEST(DesktopAccessTables, Type100ChunksSplitAfterTheHundredAndFiftiethName) {
    const NamespaceTable& pyl18 = NamespaceTables::BuildNamespacePyl18;
    ASSERT_EQ(NamespaceChunkCount(pyl18), 2u);
    // Chunks are numbered from 1.
    const auto first = NamespaceChunk(pyl18, 1);
    const auto second = NamespaceChunk(pyl18, 2);
    // Each chunk begins and ends with the names the assertions give, and the split falls between
    // the IPv4 address and the port number of the notification destination.
    EXPECT_EQ(first.front().name, "AccessProtection.CryptoMode");
    EXPECT_EQ(first.back().name,
              "OperatingMode.NotificationMode.Transmission.Destination.IPv4.IPAddress");
    EXPECT_EQ(second.front().name,
              "OperatingMode.NotificationMode.Transmission.Destination.PortNumber");
    EXPECT_EQ(second.back().name, "Transponder.PersistenceReset.Antenna.No1.PersistenceResetTime");
    EXPECT_EQ(second.size(), 33u);
}

// Building for a new reader type replaces the rows already in the namespace rather than adding to
// them.
TEST(DesktopAccessTables, SettingTheOtherTypeOfAFamilyReplacesTheRows) {
    ParameterNamespace parameterNamespace;
    BuildNamespaceForReaderType(parameterNamespace, 111);
    BuildNamespaceForReaderType(parameterNamespace, 112);
    // 52 is the row count of the type-112 table, so none of the 61 rows of type 111 remain,
    // including its Keepalive.IdleTime row.
    EXPECT_EQ(parameterNamespace.size(), 52u);
    EXPECT_FALSE(parameterNamespace.contains("HostInterface.LAN.Keepalive.IdleTime"));
    BuildNamespaceForReaderType(parameterNamespace, 111);
    // Going back to 111 restores its 61 rows and drops 112's payment row.
    EXPECT_EQ(parameterNamespace.size(), 61u);
    EXPECT_TRUE(parameterNamespace.contains("HostInterface.LAN.Keepalive.IdleTime"));
    EXPECT_FALSE(parameterNamespace.contains("OperatingMode.Payment.girogo.ConfirmPayment"));

    BuildNamespaceForReaderType(parameterNamespace, 100);
    BuildNamespaceForReaderType(parameterNamespace, 84);
    // 104 is the row count of the type-84 table, and a Clock name left over from type 100 is gone.
    EXPECT_EQ(parameterNamespace.size(), 104u);
    EXPECT_FALSE(parameterNamespace.contains("Clock.NetworkTimeProtocol.Mode"));
}

}  // namespace
