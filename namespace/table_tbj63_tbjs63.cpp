// Parameter tables of the HF reader types 63 ("RV VRX.TBJ63", 96 rows) and 62
// ("RV VRX.TBJS63", 109 rows), both in 16-byte configuration blocks. Type 62 is the HF and UHF
// variant of type 63: its table is every row of type 63 plus the UHF driver, antenna, channel,
// selection-mask and session rows and one more data-selector bit, so it is written as those
// additions to type 63's rows.

#include "namespace/namespace_table_difference.h"
#include "namespace/namespace_tables.h"

namespace NamespaceTables {
namespace {

// clang-format off
constexpr NamespaceRow kTbj63Rows[] = {
    {"AccessProtection.Lock_CFG0", "03 03 00 08 01 00 01"},
    {"AccessProtection.Lock_CFG1", "03 03 00 08 01 01 01"},
    {"AccessProtection.Lock_CFG10", "03 03 00 09 01 02 01"},
    {"AccessProtection.Lock_CFG11", "03 03 00 09 01 03 01"},
    {"AccessProtection.Lock_CFG12", "03 03 00 09 01 04 01"},
    {"AccessProtection.Lock_CFG13", "03 03 00 09 01 05 01"},
    {"AccessProtection.Lock_CFG14", "03 03 00 09 01 06 01"},
    {"AccessProtection.Lock_CFG15", "03 03 00 09 01 07 01"},
    {"AccessProtection.Lock_CFG16", "03 03 00 10 01 00 01"},
    {"AccessProtection.Lock_CFG17", "03 03 00 10 01 01 01"},
    {"AccessProtection.Lock_CFG18", "03 03 00 10 01 02 01"},
    {"AccessProtection.Lock_CFG19", "03 03 00 10 01 03 01"},
    {"AccessProtection.Lock_CFG2", "03 03 00 08 01 02 01"},
    {"AccessProtection.Lock_CFG20", "03 03 00 10 01 04 01"},
    {"AccessProtection.Lock_CFG21", "03 03 00 10 01 05 01"},
    {"AccessProtection.Lock_CFG22_29", "03 03 00 10 01 06 01"},
    {"AccessProtection.Lock_CFG3", "03 03 00 08 01 03 01"},
    {"AccessProtection.Lock_CFG30_35", "03 03 00 10 01 07 01"},
    {"AccessProtection.Lock_CFG36", "03 03 00 11 01 04 01"},
    {"AccessProtection.Lock_CFG37", "03 03 00 11 01 05 01"},
    {"AccessProtection.Lock_CFG38", "03 03 00 11 01 06 01"},
    {"AccessProtection.Lock_CFG39", "03 03 00 11 01 07 01"},
    {"AccessProtection.Lock_CFG4", "03 03 00 08 01 04 01"},
    {"AccessProtection.Lock_CFG40_49", "03 03 00 11 01 00 01"},
    {"AccessProtection.Lock_CFG5", "03 03 00 08 01 05 01"},
    {"AccessProtection.Lock_CFG50_59", "03 03 00 11 01 01 01"},
    {"AccessProtection.Lock_CFG6", "03 03 00 08 01 06 01"},
    {"AccessProtection.Lock_CFG60_62", "03 03 00 11 01 02 01"},
    {"AccessProtection.Lock_CFG63", "03 03 00 11 01 03 01"},
    {"AccessProtection.Lock_CFG7", "03 03 00 08 01 07 01"},
    {"AccessProtection.Lock_CFG8", "03 03 00 09 01 00 01"},
    {"AccessProtection.Lock_CFG9", "03 03 00 09 01 01 01"},
    {"AccessProtection.Password", "03 03 00 00 04 00 00"},
    {"AirInterface.Miscellaneous.HF.Modulation", "03 03 20 00 01 00 00"},
    {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
    {"DigitalIO.Signaler.Buzzer.ActivationTime", "03 03 02 11 01 00 00"},
    {"DigitalIO.Signaler.Buzzer.ActiveFlashFrequency", "03 03 02 08 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.ActiveState", "03 03 02 07 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.IdleFlashFrequency", "03 03 02 04 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.IdleState", "03 03 02 03 01 04 02"},
    {"DigitalIO.Signaler.Enable_StartupSignal", "03 03 02 03 01 07 01"},
    {"DigitalIO.Signaler.LED.Blue.ActivationTime", "03 03 02 10 01 00 00"},
    {"DigitalIO.Signaler.LED.Blue.ActiveFlashFrequency", "03 03 02 08 01 02 02"},
    {"DigitalIO.Signaler.LED.Blue.ActiveState", "03 03 02 07 01 02 02"},
    {"DigitalIO.Signaler.LED.Blue.IdleFlashFrequency", "03 03 02 04 01 02 02"},
    {"DigitalIO.Signaler.LED.Blue.IdleState", "03 03 02 03 01 02 02"},
    {"DigitalIO.Signaler.LED.Green.ActivationTime", "03 03 02 09 01 00 00"},
    {"DigitalIO.Signaler.LED.Green.ActiveFlashFrequency", "03 03 02 08 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.ActiveState", "03 03 02 07 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.IdleFlashFrequency", "03 03 02 04 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.IdleState", "03 03 02 03 01 00 02"},
    {"HostInterface.Bluetooth.Key", "03 03 48 06 04 00 00"},
    {"HostInterface.Bluetooth.NameSuffix", "03 03 48 02 04 00 00"},
    {"HostInterface.Bluetooth.PowerOnTime", "03 03 48 13 01 00 00"},
    {"HostInterface.Interfaces", "03 03 01 12 01 00 00"},
    {"HostInterface.Serial.Baudrate", "03 03 01 02 01 00 00"},
    {"HostInterface.Serial.BusAddress", "03 03 01 00 01 00 00"},
    {"HostInterface.Serial.Databits", "03 03 01 03 01 02 01"},
    {"HostInterface.Serial.Parity", "03 03 01 03 01 00 02"},
    {"HostInterface.Serial.Stopbits", "03 03 01 03 01 03 01"},
    {"OperatingMode.Mode", "03 03 01 13 01 00 01"},
    {"OperatingMode.ScanMode.DataFormat.BusAddressPrefix", "03 03 11 02 01 00 01"},
    {"OperatingMode.ScanMode.DataFormat.EndChar", "03 03 13 03 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.Format", "03 03 13 00 01 00 04"},
    {"OperatingMode.ScanMode.DataFormat.NoOfUserEndChars", "03 03 13 13 01 00 04"},
    {"OperatingMode.ScanMode.DataFormat.NoOfUserHeaderChars", "03 03 13 13 01 04 04"},
    {"OperatingMode.ScanMode.DataFormat.SeparationChar", "03 03 13 01 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserEndChar1", "03 03 13 04 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserEndChar2", "03 03 13 05 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserEndChar3", "03 03 13 06 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserHeaderChar1", "03 03 13 08 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserHeaderChar2", "03 03 13 09 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserHeaderChar3", "03 03 13 10 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserHeaderChar4", "03 03 13 11 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserSeparationChar", "03 03 13 02 01 00 00"},
    {"OperatingMode.ScanMode.DataSelector.Data", "03 03 11 00 01 01 01"},
    {"OperatingMode.ScanMode.DataSelector.Selector", "03 03 11 00 03 00 00"},
    {"OperatingMode.ScanMode.DataSelector.UID", "03 03 11 00 01 00 01"},
    {"OperatingMode.ScanMode.DataSource.BankNo", "03 03 11 03 01 00 02"},
    {"OperatingMode.ScanMode.DataSource.ByteOrderOfData", "03 03 11 00 01 03 01"},
    {"OperatingMode.ScanMode.DataSource.FirstByte", "03 03 11 11 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.FirstDataBlock", "03 03 11 04 02 00 00"},
    {"OperatingMode.ScanMode.DataSource.NoOfBytes", "03 03 11 12 02 00 00"},
    {"OperatingMode.ScanMode.Filter.TransponderValidTime", "03 03 12 00 02 00 00"},
    {"OperatingMode.ScanMode.Interface", "03 03 01 11 01 00 03"},
    {"OperatingMode.ScanMode.Trigger.Mode", "03 03 10 00 01 01 02"},
    {"Transponder.Driver.Enable_HF", "03 03 01 09 01 00 01"},
    {"Transponder.Driver.HF.Drivers", "03 03 03 00 02 00 00"},
    {"Transponder.Driver.HF.ISO_15693", "03 03 03 01 01 03 01"},
    {"Transponder.HF.ISO_15693.Anticollision.NoOfTimeslots", "03 03 04 04 01 04 01"},
    {"Transponder.HF.ISO_15693.Miscellaneous.ReadOption.BlockSize", "03 03 04 13 01 00 05"},
    {"Transponder.HF.ISO_15693.Miscellaneous.ReadOption.BlockSizeSelection", "03 03 04 13 01 05 01"},
    {"Transponder.HF.ISO_15693.Miscellaneous.ReadOption.ReadMode", "03 03 04 13 01 06 02"},
    {"Transponder.HF.ISO_15693.Miscellaneous.WriteOption", "03 03 04 06 01 02 02"},
    {"Transponder.HF.ISO_15693.SelectionMask.AFI1", "03 03 04 05 01 00 00"},
    {"Transponder.HF.ISO_15693.SelectionMask.Enable_AFI", "03 03 04 04 01 05 01"},
};

// These are the rows that type 62 has and type 63 lacks. No name here occurs in kTbj63Rows, and
// the RSSI row is the one extra data-selector bit. Like kTbj63Rows, the rows are ordered by the
// bytes of their names, so Lock_CFG10 comes before Lock_CFG2 and MaskLength comes after Mask. The
// 109 passed to ApplyNamespaceDifference below is type 63's 96 rows plus these 13, so adding or
// dropping a row on either side means that figure no longer matches. Enable_UHF differs from type
// 63's Enable_HF row only in its sixth field.
constexpr NamespaceRow kTbjs63AddedRows[] = {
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
// clang-format on

constexpr auto kTbjs63Rows =
    ApplyNamespaceDifference<109>(kTbj63Rows, {.addedRows = kTbjs63AddedRows});

}  // namespace

// Binds type 63's table under the same name as the variable. Under constinit the compiler rejects
// any initializer that is not a constant expression, so the table is filled in before any dynamic
// initialization. Start-up code in other translation units therefore finds it ready. The rows
// array is in the unnamed namespace, so other files cannot name it and reach it through this
// object.
constinit const NamespaceTable BuildNamespaceTbj63{"BuildNamespaceTbj63", kTbj63Rows};
// kTbjs63Rows is a constexpr variable, so the merge of the added rows into type 63's rows is done
// during compilation and none of it runs at start-up. Both tables in this file are built from the
// same kTbj63Rows. Editing one of its rows changes types 63 and 62 together, while a row meant for
// type 62 alone belongs in kTbjs63AddedRows.
constinit const NamespaceTable BuildNamespaceTbjs63{"BuildNamespaceTbjs63", kTbjs63Rows};

}  // namespace NamespaceTables
