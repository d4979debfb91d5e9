// The parameter table of reader type 46: notable rows and the places the scan mode and the
// buffered-read mode share.

#include <gtest/gtest.h>

#include <string>

#include "tests/namespace/table_spot_checks.h"

namespace {

TEST(TableOem1, NotableRows) {
    const ParameterNamespace type46 = NamespaceOfType(46);
    // The Lock_CFG63 row below sits in byte 11, bit 3. The eight-per-byte rule tested for
    // Lock_CFG0 to 21 in the type 42 table would put it in byte 15, bit 7.
    ASSERT_EQ(type46.size(), 142u);
    // The scan and buffered-read Selector rows share one place, but only the buffered-read mode
    // has an RSSI row.
    constexpr ExpectedRow rows[] = {
        {"AccessProtection.Password", "03 03 00 00 04 00 00"},
        {"AccessProtection.Lock_CFG0", "03 03 00 08 01 00 01"},
        {"AccessProtection.Lock_CFG21", "03 03 00 10 01 05 01"},
        {"AccessProtection.Lock_CFG63", "03 03 00 11 01 03 01"},
        {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {"HostInterface.Interfaces", "03 03 01 12 01 00 00"},
        {"AirInterface.Antenna.HF.No1.OutputPower", "03 03 03 02 01 00 00"},
        {"AirInterface.Multiplexer.HF.External.Antenna.No6.ActiveTime", "03 03 17 00 02 00 00"},
        {"AirInterface.Multiplexer.HF.External.Antenna.No8.ActiveTime", "03 03 17 04 02 00 00"},
        {"OperatingMode.BufferedReadMode.DataSelector.Selector", "03 03 11 00 03 00 00"},
        {"OperatingMode.ScanMode.DataSelector.Selector", "03 03 11 00 03 00 00"},
        {"OperatingMode.BufferedReadMode.DataSelector.RSSI", "03 03 11 01 01 04 01"},
        {"OperatingMode.ScanMode.DataFormat.BusAddressPrefix", "03 03 11 02 01 00 01"},
        {"OperatingMode.ScanMode.DataFormat.NoOfUserHeaderChars", "03 03 13 13 01 04 04"},
        {"Transponder.HF.ISO_18000_3M3.SelectionMask.No1.Mask", "03 03 22 04 24 00 00"},
        {"HostInterface.LAN.Hostname.Name", "03 03 33 01 27 00 00"},
        {"HostInterface.LAN.Keepalive.IntervalTime", "03 03 41 12 02 00 00"},
    };
    // An ASSERT failing inside ExpectRows returns only from that helper, so ExpectMissing still
    // runs.
    ExpectRows(type46, rows);
    ExpectMissing(type46, {"AccessProtection.Lock_CFG30_39",
                           "AirInterface.Multiplexer.HF.External.Antenna.No1.ActiveTime",
                           "AirInterface.Multiplexer.HF.External.Antenna.No5.ActiveTime",
                           "OperatingMode.ScanMode.DataSelector.RSSI",
                           "OperatingMode.NotificationMode.DataSelector.UID"});
}

// Counts the scan-mode names that have a buffered-read twin. The helper also expects each of the
// 19 pairs to carry the same constant.
TEST(TableOem1, TheScanAndBufferedReadModesShareNineteenPlaces) {
    EXPECT_EQ(CountSharedModePlaces(NamespaceOfType(46), "ScanMode", "BufferedReadMode"), 19);
}

}  // namespace
