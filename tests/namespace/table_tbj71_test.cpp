// The parameter table of reader type 64: notable rows, the places the buffered-read mode and
// the notification mode share, and the names it has in common with type 46.

#include <gtest/gtest.h>

#include <string>

#include "tests/namespace/table_spot_checks.h"

namespace {

TEST(TableTbj71, NotableRows) {
    const ParameterNamespace type64 = NamespaceOfType(64);
    // 124 names.
    ASSERT_EQ(type64.size(), 124u);
    // The Lock_CFG group bits fill bits 6 and 7 of byte 10, then bit 0 of byte 11. Both
    // SeekFunction.Password rows carry one constant.
    constexpr ExpectedRow rows[] = {
        {"AccessProtection.Lock_CFG0", "03 03 00 08 01 00 01"},
        {"AccessProtection.Lock_CFG21", "03 03 00 10 01 05 01"},
        {"AccessProtection.Lock_CFG22_29", "03 03 00 10 01 06 01"},
        {"AccessProtection.Lock_CFG30_39", "03 03 00 10 01 07 01"},
        {"AccessProtection.Lock_CFG40_49", "03 03 00 11 01 00 01"},
        {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {"AirInterface.RFPower", "03 03 03 02 01 00 06"},
        {"DigitalIO.Signaler.Buzzer.ActivationSources", "03 03 02 13 01 00 00"},
        {"Transponder.HF.ISO_18000_3M3.Anticollision.Session", "03 03 05 10 01 00 02"},
        {"OperatingMode.NotificationMode.DataSelector.Selector", "03 03 11 00 03 00 00"},
        {"OperatingMode.BufferedReadMode.SeekFunction.Password", "03 03 12 10 04 00 00"},
        {"OperatingMode.NotificationMode.SeekFunction.Password", "03 03 12 10 04 00 00"},
        {"PowerManagement.RFOnMode", "03 03 21 13 01 00 00"},
        {"HostInterface.WLAN.Hostname.Name", "03 03 33 01 27 00 00"},
        {"HostInterface.WLAN.Security.WPA2.Key", "03 03 35 01 63 00 00"},
        {"HostInterface.WLAN.NetworkType", "03 03 42 13 01 00 01"},
        {"HostInterface.WLAN.Security.ServiceSetIdentifier.SSID", "03 03 44 02 26 00 00"},
        {"OperatingMode.NotificationMode.Transmission.Destination.PortNumber",
         "03 03 49 11 02 00 00"},
    };
    ExpectRows(type64, rows);
    // NotificationMode has a DataSelector.Selector row but BufferedReadMode does not, which is
    // consistent with every buffered-read name having a notification twin.
    ExpectMissing(type64, {"OperatingMode.BufferedReadMode.DataSelector.Selector",
                           "HostInterface.Serial.Baudrate", "HostInterface.LAN.IPv4.IPAddress",
                           "OperatingMode.ScanMode.Interface"});
}

// There are 20 buffered-read names and 20 twins, so each of them has a NotificationMode twin. The
// helper checks that each pair shares its constant.
TEST(TableTbj71, EveryBufferedReadNameSharesItsPlaceWithTheNotificationMode) {
    const ParameterNamespace type64 = NamespaceOfType(64);
    int bufferedReadNames = 0;
    for (const auto& [name, constant] : type64) {
        // The bool from starts_with adds 1 for each buffered-read name.
        bufferedReadNames += name.starts_with("OperatingMode.BufferedReadMode.");
    }
    EXPECT_EQ(bufferedReadNames, 20);
    EXPECT_EQ(CountSharedModePlaces(type64, "BufferedReadMode", "NotificationMode"), 20);
}

// Only type 64's names are walked; each one type 46 also has must share the same constant.
TEST(TableTbj71, SharesSixtyThreeNamesWithType46AtTheSamePlaces) {
    const ParameterNamespace type46 = NamespaceOfType(46);
    // Not const: it is rebuilt as type 46 at the end.
    ParameterNamespace type64 = NamespaceOfType(64);
    int shared = 0;
    for (const auto& [name, constant] : type64) {
        if (type46.contains(name)) {
            EXPECT_EQ(type46.at(name), constant) << name;
            ++shared;
        }
    }
    EXPECT_EQ(shared, 63);
    // 142 − 63 = 79 names are only in type 46, and 124 − 63 = 61 are only in type 64.
    EXPECT_EQ(type46.size() - shared, 79u);
    EXPECT_EQ(type64.size() - shared, 61u);

    // The WLAN host name of type 64 lies where type 46 keeps its LAN host name.
    EXPECT_EQ(type64.at("HostInterface.WLAN.Hostname.Name"),
              type46.at("HostInterface.LAN.Hostname.Name"));

    // Setting type 46 after type 64 leaves none of the names only type 64 has.
    BuildNamespaceForReaderType(type64, 46);
    // Equality with a fresh type 46 build proves all 61 names only type 64 has were removed.
    EXPECT_EQ(type64, type46);
}

}  // namespace
