// The parameter tables of reader types 62 and 63: type 62 is type 63 with its UHF rows and one
// more data-selector bit; notable rows of both.

#include <gtest/gtest.h>

#include "tests/namespace/table_spot_checks.h"

namespace {

TEST(TablesTbj63Tbjs63, NotableRows) {
    // Lock_CFG30_35 and Lock_CFG36 are group lock bits at byte 10 bit 7 and byte 11 bit 4. The
    // shown rows place no single Lock_CFG above 21 on the eight-per-byte rule.
    constexpr ExpectedRow rowsOfBoth[] = {
        {"AccessProtection.Lock_CFG0", "03 03 00 08 01 00 01"},
        {"AccessProtection.Lock_CFG21", "03 03 00 10 01 05 01"},
        {"AccessProtection.Lock_CFG30_35", "03 03 00 10 01 07 01"},
        {"AccessProtection.Lock_CFG60_62", "03 03 00 11 01 02 01"},
        {"AccessProtection.Lock_CFG36", "03 03 00 11 01 04 01"},
        {"AccessProtection.Lock_CFG39", "03 03 00 11 01 07 01"},
        {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {"OperatingMode.Mode", "03 03 01 13 01 00 01"},
        {"DigitalIO.Signaler.Buzzer.IdleState", "03 03 02 03 01 04 02"},
        {"DigitalIO.Signaler.Buzzer.ActivationTime", "03 03 02 11 01 00 00"},
        {"OperatingMode.ScanMode.Trigger.Mode", "03 03 10 00 01 01 02"},
        {"AirInterface.Miscellaneous.HF.Modulation", "03 03 20 00 01 00 00"},
        {"HostInterface.Bluetooth.PowerOnTime", "03 03 48 13 01 00 00"},
    };
    const ParameterNamespace type62 = NamespaceOfType(62);
    const ParameterNamespace type63 = NamespaceOfType(63);
    // 109 − 96 = 13, which is the number of rows the next test lists as type 62's own.
    ASSERT_EQ(type62.size(), 109u);
    ASSERT_EQ(type63.size(), 96u);
    ExpectRows(type62, rowsOfBoth);
    ExpectRows(type63, rowsOfBoth);
}

// Each extra row is first checked as absent from type 63, so emplace always inserts. Map equality
// then proves type 62 is exactly type 63 plus these 13 rows.
TEST(TablesTbj63Tbjs63, Type62IsType63WithThirteenRowsMore) {
    constexpr ExpectedRow rowsOfType62[] = {
        {"AirInterface.Antenna.UHF.No1.OutputPower", "03 03 36 02 01 00 00"},
        {"AirInterface.Region.UHF.FCC.Channel.LowerChannel", "03 03 36 09 01 00 06"},
        {"AirInterface.Region.UHF.FCC.Channel.UpperChannel", "03 03 36 08 01 00 06"},
        {"OperatingMode.ScanMode.DataSelector.RSSI", "03 03 11 01 01 04 01"},
        {"Transponder.Driver.Enable_UHF", "03 03 01 09 01 01 01"},
        {"Transponder.Driver.UHF.Drivers", "03 03 36 00 02 00 00"},
        {"Transponder.Driver.UHF.EPC_Class1Gen2", "03 03 36 01 01 04 01"},
        {"Transponder.Miscellaneous.IdentifierInterpretationMode", "03 03 37 12 01 00 00"},
        {"Transponder.UHF.EPC_Class1Gen2.Anticollision.Session", "03 03 38 10 01 00 02"},
        {"Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.BankNo", "03 03 22 01 01 00 02"},
        {"Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.FirstBit", "03 03 22 02 02 00 00"},
        {"Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.Mask", "03 03 22 04 24 00 00"},
        {"Transponder.UHF.EPC_Class1Gen2.SelectionMask.No1.MaskLength", "03 03 22 00 01 00 00"},
    };
    // Not const: type62 is rebuilt as type 63 below.
    ParameterNamespace type62 = NamespaceOfType(62);
    ExpectRows(type62, rowsOfType62);

    // Not const: the 13 rows are added to it.
    ParameterNamespace type63 = NamespaceOfType(63);
    for (const ExpectedRow& row : rowsOfType62) {
        EXPECT_FALSE(type63.contains(std::string(row.name))) << row.name;
        type63.emplace(row.name, row.accessConstant);
    }
    EXPECT_EQ(type63, type62);

    // Either type set after the other leaves none of the other's rows.
    BuildNamespaceForReaderType(type62, 63);
    // Rebuilding must remove all 13 extra rows, leaving the same map a fresh type 63 build gives.
    EXPECT_EQ(type62, NamespaceOfType(63));
}

}  // namespace
