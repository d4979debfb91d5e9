// Invariants that every parameter table of the dispatch must keep, checked for each table.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "namespace/namespace_dispatch.h"
#include "namespace/parameter_names.h"
#include "tests/namespace/access_constant_fields.h"
#include "tests/namespace/builder_facts.h"
#include "tests/namespace/name_components.h"

// Shows a table by its builder's name in test output.
void PrintTo(const NamespaceTable& table, std::ostream* os) {
    *os << table.builder;
}

namespace {

constexpr int kConfigurationImageBytes = 4096;

// Long values that start in one block and run on into the following ones.
const std::set<std::string_view> kValuesRunningOverBlocks = {
    "Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.Mask",
    "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.Mask",
    "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No2.Mask",
    "Transponder.UHF.EPC_Class1Gen2.SelectionMask.No3.Mask",
    // Reader types 44, 54, 91, 94, 101, 130, 131, 140, 607 and 863: host names, WLAN keys of
    // 63 bytes.
    "HostInterface.LAN.Hostname.Name",
    "HostInterface.WLAN.Security.WPA.Key",
    "HostInterface.WLAN.Security.WPA2.Key",
    "OperatingMode.ScanMode.Transmission.Destination.IPv4.Hostname",
    // HF reader types 45, 46, 62, 63, 64 and 77: host names, the ISO 18000-3 mode 3 selection
    // mask, and type 64's WPA2 key and SSID.
    "HostInterface.LAN.Hostname.Name",
    "HostInterface.WLAN.Hostname.Name",
    "HostInterface.WLAN.Security.ServiceSetIdentifier.SSID",
    "HostInterface.WLAN.Security.WPA2.Key",
    "Transponder.HF.ISO_18000_3M3.SelectionMask.No1.Mask",
};

// Bit fields that span more than one byte (name, constant).
const std::set<std::pair<std::string_view, std::string_view>> kBitFieldsOverTwoBytes = {
    {"PeripheralDevice.Output.SettlingTime", "03 03 08 01 02 00 14"},
    // Reader type 130: the alarm's 14-bit settling times under their 2-bit settling modes.
    {"OperatingMode.BufferedReadMode.Alarm.Buzzer.SettlingTime", "03 03 08 03 02 00 14"},
    {"OperatingMode.BufferedReadMode.Alarm.LED.SettlingTime", "03 03 08 01 02 00 14"},
    {"OperatingMode.NotificationMode.Alarm.Buzzer.SettlingTime", "03 03 08 03 02 00 14"},
    {"OperatingMode.NotificationMode.Alarm.LED.SettlingTime", "03 03 08 01 02 00 14"},
};

// Whole values that also hold bits which other names address singly.
const std::set<std::string_view> kValuesHoldingNamedBits = {
    "OperatingMode.BufferedReadMode.DataSelector.Selector",
    "OperatingMode.NotificationMode.DataSelector.Selector",
    "OperatingMode.ScanMode.DataSelector.Selector",
    "Transponder.Driver.HF.Drivers",
    "Transponder.Driver.UHF.Drivers",
    "HostInterface.Interfaces",
    // Reader types 44 and 94: the serial frame byte holds parity, data bits and stop bits.
    "HostInterface.Serial.Frame",
    // Desktop and access reader types 80 to 89, 100, 102, 103 and 110 to 114: the ISO 14443
    // driver word holds the type A driver bits.
    "Transponder.Driver.HF.ISO_14443.Drivers",
};

// Pairs of names (either order) that address overlapping bits on purpose although they are
// neither twins of a shared place nor a whole value and its bits: aliases of one place, and
// places laid over another.
const std::set<std::pair<std::string_view, std::string_view>> kPlannedOverlaps = {
    // Reader types 91 and 101: Morocco's one channel is the EU plan's first preferred channel.
    {"AirInterface.Region.UHF.EU.Channel.EN302208_4_ChannelPlan.PreferredChannels.ChannelNo1",
     "AirInterface.Region.UHF.EU.Channel.Morocco.ChannelNo1"},
    // Reader type 140: the reader keeps the port number in the host name's 54th and 55th bytes.
    {"OperatingMode.ScanMode.Transmission.Destination.IPv4.Hostname",
     "OperatingMode.ScanMode.Transmission.Destination.PortNumber"},
    // Reader type 607: the access mode transmits through the notification mode's settings.
    {"OperatingMode.AccessMode.Transmission.Destination.ConnectionHoldTime",
     "OperatingMode.NotificationMode.Transmission.Destination.ConnectionHoldTime"},
    {"OperatingMode.AccessMode.Transmission.Destination.IPv4.IPAddress",
     "OperatingMode.NotificationMode.Transmission.Destination.IPv4.IPAddress"},
    {"OperatingMode.AccessMode.Transmission.Destination.PortNumber",
     "OperatingMode.NotificationMode.Transmission.Destination.PortNumber"},
    {"OperatingMode.AccessMode.Transmission.KeepAlive.Enable",
     "OperatingMode.NotificationMode.Transmission.KeepAlive.Enable"},
    {"OperatingMode.AccessMode.Transmission.KeepAlive.IntervalTime",
     "OperatingMode.NotificationMode.Transmission.KeepAlive.IntervalTime"},
    // Reader type 41: ICode1 and ICode UID/EPC transponders take their time slots from one
    // setting.
    {"Transponder.HF.ICode1.Anticollision.MinimalTimeslots",
     "Transponder.HF.ICodeUID_ICodeEPC.Anticollision.MinimalTimeslots"},
    {"Transponder.HF.ICode1.Anticollision.MaximalTimeslots",
     "Transponder.HF.ICodeUID_ICodeEPC.Anticollision.MaximalTimeslots"},
    // Reader type 43: the LED controllers at bus addresses 11 to 17 name the read-event antennas
    // of the people counters' outputs, one controller per byte.
    {"PeripheralDevice.LedController.BusAddr11.Output.No1.ReadEventActivation.AntennaNo",
     "PeripheralDevice.GatePeopleCounter.BusAddr1.Output.No1.ReadEventActivation.AntennaNo"},
    {"PeripheralDevice.LedController.BusAddr12.Output.No1.ReadEventActivation.AntennaNo",
     "PeripheralDevice.GatePeopleCounter.BusAddr1.Output.No2.ReadEventActivation.AntennaNo"},
    {"PeripheralDevice.LedController.BusAddr13.Output.No1.ReadEventActivation.AntennaNo",
     "PeripheralDevice.GatePeopleCounter.BusAddr1.Output.No3.ReadEventActivation.AntennaNo"},
    {"PeripheralDevice.LedController.BusAddr14.Output.No1.ReadEventActivation.AntennaNo",
     "PeripheralDevice.GatePeopleCounter.BusAddr2.Output.No1.ReadEventActivation.AntennaNo"},
    {"PeripheralDevice.LedController.BusAddr15.Output.No1.ReadEventActivation.AntennaNo",
     "PeripheralDevice.GatePeopleCounter.BusAddr2.Output.No2.ReadEventActivation.AntennaNo"},
    {"PeripheralDevice.LedController.BusAddr16.Output.No1.ReadEventActivation.AntennaNo",
     "PeripheralDevice.GatePeopleCounter.BusAddr2.Output.No3.ReadEventActivation.AntennaNo"},
    {"PeripheralDevice.LedController.BusAddr17.Output.No1.ReadEventActivation.AntennaNo",
     "PeripheralDevice.GatePeopleCounter.BusAddr3.Output.No1.ReadEventActivation.AntennaNo"},
    // Reader types 60, 61, 71 to 74, 76 and 78: the blue LED's names address the red LED's bits.
    {"DigitalIO.Signaler.LED.Blue.ActivationTime", "DigitalIO.Signaler.LED.Red.ActivationTime"},
    {"DigitalIO.Signaler.LED.Blue.ActiveFlashFrequency",
     "DigitalIO.Signaler.LED.Red.ActiveFlashFrequency"},
    {"DigitalIO.Signaler.LED.Blue.ActiveState", "DigitalIO.Signaler.LED.Red.ActiveState"},
    {"DigitalIO.Signaler.LED.Blue.IdleFlashFrequency",
     "DigitalIO.Signaler.LED.Red.IdleFlashFrequency"},
    {"DigitalIO.Signaler.LED.Blue.IdleState", "DigitalIO.Signaler.LED.Red.IdleState"},
    // Reader type 75: the two outputs share one settling time.
    {"DigitalIO.Output.No1.SettlingTime", "DigitalIO.Output.No2.SettlingTime"},
    // Reader type 89: the one response-mode bit serves the host mode and the scan mode.
    {"OperatingMode.HostMode.Filter.ResponseMode", "OperatingMode.ScanMode.Filter.ResponseMode"},
    // Reader type 100: the access mode's input-event filter is the notification mode's input
    // message setting, and its active and denied times are one byte for all three LED colours.
    {"OperatingMode.AccessMode.Filter.Enable_InputEvent",
     "OperatingMode.NotificationMode.InputMessage"},
    {"DigitalIO.Signaler.LED.Blue.AccessMode.AccessActiveTime",
     "DigitalIO.Signaler.LED.Green.AccessMode.AccessActiveTime"},
    {"DigitalIO.Signaler.LED.Blue.AccessMode.AccessActiveTime",
     "DigitalIO.Signaler.LED.Red.AccessMode.AccessActiveTime"},
    {"DigitalIO.Signaler.LED.Green.AccessMode.AccessActiveTime",
     "DigitalIO.Signaler.LED.Red.AccessMode.AccessActiveTime"},
    {"DigitalIO.Signaler.LED.Blue.AccessMode.AccessDeniedActiveTime",
     "DigitalIO.Signaler.LED.Green.AccessMode.AccessDeniedActiveTime"},
    {"DigitalIO.Signaler.LED.Blue.AccessMode.AccessDeniedActiveTime",
     "DigitalIO.Signaler.LED.Red.AccessMode.AccessDeniedActiveTime"},
    {"DigitalIO.Signaler.LED.Green.AccessMode.AccessDeniedActiveTime",
     "DigitalIO.Signaler.LED.Red.AccessMode.AccessDeniedActiveTime"},
};

// Name prefixes under which a reader type names the same places twice: a name under the first
// may overlap the name with the same rest under the second.
const std::vector<std::pair<std::string_view, std::string_view>> kPlannedOverlapPrefixes = {
    // Reader type 100: the access mode reads its data selection, data source, filter and
    // transmission settings from the very places of the notification mode.
    {"OperatingMode.AccessMode.", "OperatingMode.NotificationMode."},
};

bool IsPlannedOverlap(std::string_view first, std::string_view second) {
    auto sameRestUnder = [](std::string_view a, std::string_view b, const auto& prefixes) {
        return a.starts_with(prefixes.first) && b.starts_with(prefixes.second) &&
               a.substr(prefixes.first.size()) == b.substr(prefixes.second.size());
    };
    return kPlannedOverlaps.contains({first, second}) ||
           kPlannedOverlaps.contains({second, first}) ||
           std::ranges::any_of(kPlannedOverlapPrefixes, [&](const auto& prefixes) {
               return sameRestUnder(first, second, prefixes) ||
                      sameRestUnder(second, first, prefixes);
           });
}

// Names that may share one place when they differ only in these components: the three
// operating modes keep common settings in one place, and the FCC and Korea channel plans too.
const std::vector<std::set<std::string_view>> kSharedPlaceComponents = {
    {"BufferedReadMode", "NotificationMode", "ScanMode"},
    {"FCC", "Korea"},
};

std::string SharedPlaceKey(std::string_view name) {
    std::string key;
    for (std::string_view component : NameComponents(name)) {
        for (const auto& group : kSharedPlaceComponents) {
            if (group.contains(component)) {
                component = *group.begin();
            }
        }
        key.append(component).push_back('.');
    }
    return key;
}

bool Contains(const std::map<int, std::uint8_t>& outer, const std::map<int, std::uint8_t>& inner) {
    return std::ranges::all_of(inner, [&](const auto& byte) {
        const auto found = outer.find(byte.first);
        return found != outer.end() && (found->second & byte.second) == byte.second;
    });
}

std::vector<NamespaceTable> TablesOfTheDispatch() {
    std::vector<NamespaceTable> tables;
    for (const NamespaceDispatchEntry& entry : NamespaceDispatch()) {
        if (std::ranges::find(tables, entry.table->builder, &NamespaceTable::builder) ==
            tables.end()) {
            tables.push_back(*entry.table);
        }
    }
    return tables;
}

class NamespaceTableInvariants : public testing::TestWithParam<NamespaceTable> {
protected:
    void SetUp() override {
        ASSERT_FALSE(table().rows.empty()) << table().builder << " has no rows";
        facts_ = FindBuilderFacts(table().builder);
        ASSERT_NE(facts_, nullptr) << table().builder;
    }

    const NamespaceTable& table() const { return GetParam(); }
    int blockSize() const { return facts_->blockSize; }

    const BuilderFacts* facts_ = nullptr;
};

TEST_P(NamespaceTableInvariants, HoldsTheStatedNumberOfRows) {
    EXPECT_EQ(table().rows.size(), facts_->rows);
}

TEST_P(NamespaceTableInvariants, NamesAscendUniquelyAndAreParameterNameConstants) {
    const auto constants = QsdmParameterNameConstants::AllParameterNames();
    std::string_view previous;
    for (const NamespaceRow& row : table().rows) {
        EXPECT_LT(previous, row.name) << "out of order or twice: " << row.name;
        EXPECT_TRUE(std::ranges::binary_search(constants, row.name))
            << "not a parameter-name constant: " << row.name;
        previous = row.name;
    }
}

TEST_P(NamespaceTableInvariants, ConstantsAddressDataBytesOfThePermanentConfiguration) {
    for (const NamespaceRow& row : table().rows) {
        SCOPED_TRACE(testing::Message() << row.name << " \"" << row.accessConstant << "\"");
        const auto constant = ParseTableConstant(row.accessConstant);
        ASSERT_TRUE(constant.has_value());
        EXPECT_EQ(constant->family, 3);
        EXPECT_EQ(constant->memory, 3);
        EXPECT_LT(constant->byteOffset, blockSize() - 2);
        EXPECT_GE(constant->byteCount, 1);
        EXPECT_LE(constant->bitOffset, 7);
        if (constant->bitCount == 0) {
            EXPECT_EQ(constant->bitOffset, 0);
        }
    }
}

TEST_P(NamespaceTableInvariants, BitFieldsStayInsideOneByte) {
    for (const NamespaceRow& row : table().rows) {
        const auto constant = ParseTableConstant(row.accessConstant);
        ASSERT_TRUE(constant.has_value()) << row.name;
        if (constant->bitCount == 0) {
            continue;
        }
        const int lastBit = constant->bitOffset + constant->bitCount - 1;
        EXPECT_LE(constant->byteCount, 4) << row.name;
        EXPECT_LT(lastBit, 8 * constant->byteCount) << row.name;
        if (!kBitFieldsOverTwoBytes.contains({row.name, row.accessConstant})) {
            EXPECT_EQ(constant->bitOffset / 8, lastBit / 8) << row.name << " spans bytes";
        }
    }
}

TEST_P(NamespaceTableInvariants, ValuesStayInTheirBlockUnlessTheyAreLongValuesRunningOn) {
    const int dataBytesPerBlock = blockSize() - 2;
    for (const NamespaceRow& row : table().rows) {
        const auto constant = ParseTableConstant(row.accessConstant);
        ASSERT_TRUE(constant.has_value()) << row.name;
        const bool endsInItsBlock = constant->byteOffset + constant->byteCount <= dataBytesPerBlock;
        if (kValuesRunningOverBlocks.contains(row.name)) {
            // The 32-bit access never skips closing bytes, so only longer values may run on.
            EXPECT_GT(constant->byteCount, 4) << row.name;
        } else {
            EXPECT_TRUE(endsInItsBlock) << row.name << " runs over the end of its block";
        }
        const auto covered = CoveredBits(*constant, blockSize());
        ASSERT_FALSE(covered.empty()) << row.name;
        EXPECT_LT(covered.rbegin()->first, kConfigurationImageBytes) << row.name;
    }
}

TEST_P(NamespaceTableInvariants, NamesShareBitsOnlyWherePlannedSo) {
    struct Place {
        const NamespaceRow* row;
        std::map<int, std::uint8_t> bits;
    };
    std::vector<Place> places;
    for (const NamespaceRow& row : table().rows) {
        const auto constant = ParseTableConstant(row.accessConstant);
        ASSERT_TRUE(constant.has_value()) << row.name;
        places.push_back({&row, CoveredBits(*constant, blockSize())});
    }
    for (std::size_t first = 0; first < places.size(); ++first) {
        for (std::size_t second = first + 1; second < places.size(); ++second) {
            const Place& a = places[first];
            const Place& b = places[second];
            const bool overlap = std::ranges::any_of(a.bits, [&](const auto& byte) {
                const auto found = b.bits.find(byte.first);
                return found != b.bits.end() && (found->second & byte.second) != 0;
            });
            if (!overlap) {
                continue;
            }
            const bool sharedPlace = a.row->accessConstant == b.row->accessConstant &&
                                     SharedPlaceKey(a.row->name) == SharedPlaceKey(b.row->name);
            const bool heldByWholeValue =
                (kValuesHoldingNamedBits.contains(a.row->name) && Contains(a.bits, b.bits)) ||
                (kValuesHoldingNamedBits.contains(b.row->name) && Contains(b.bits, a.bits));
            EXPECT_TRUE(sharedPlace || heldByWholeValue ||
                        IsPlannedOverlap(a.row->name, b.row->name))
                << a.row->name << " \"" << a.row->accessConstant << "\" overlaps " << b.row->name
                << " \"" << b.row->accessConstant << "\"";
        }
    }
}

TEST_P(NamespaceTableInvariants, FillingLeavesExactlyTheRowsWhateverWasThere) {
    ParameterNamespace parameterNamespace{{"Stale.Entry", "03 03 00 00 01 00 00"},
                                          {std::string(table().rows.front().name), "stale"}};
    FillNamespace(parameterNamespace, table());
    ASSERT_EQ(parameterNamespace.size(), table().rows.size());
    for (const NamespaceRow& row : table().rows) {
        const auto found = parameterNamespace.find(row.name);
        ASSERT_NE(found, parameterNamespace.end()) << row.name;
        EXPECT_EQ(found->second, row.accessConstant) << row.name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuilder, NamespaceTableInvariants,
                         testing::ValuesIn(TablesOfTheDispatch()),
                         [](const testing::TestParamInfo<NamespaceTable>& info) {
                             return std::string(info.param.builder);
                         });

}  // namespace
