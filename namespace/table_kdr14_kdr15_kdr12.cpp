// Parameter tables of the desktop reader types 82 and 83 ("RV KDR14.xx-U", "RV KDR14.xx"),
// 85 ("RV KDR15.xx") and 110 ("RV KDR12.xx"), in 16-byte configuration blocks. Types 82
// and 83 have the full table; type 85 has it with outputs in place of the signal LEDs, the
// EMVco switch and its operating mode and scan interface elsewhere in block 1; type 110 has
// 20 of its rows.
//
// Block 2 of types 82 and 83 keeps one byte per kind of LED state (bits 0-1, 2-3 and 4-5 for
// LEDs 1 to 3) and a byte of its own for each delay or time: online states in byte 3, offline
// states in byte 8, the offline delay in byte 10, the tag-detect states in byte 11 (where the
// outputs of type 85 have them) and the tag-detect active time in byte 13, so that writing one
// of them never changes another.

#include "namespace/namespace_table_difference.h"
#include "namespace/namespace_tables.h"

namespace NamespaceTables {
namespace {

// clang-format off
constexpr NamespaceRow kKdr14Rows[] = {
    {"AccessProtection.Lock_CFG0", "03 03 15 04 01 00 02"},
    {"AccessProtection.Lock_CFG1", "03 03 15 04 01 02 02"},
    {"AccessProtection.Lock_CFG14", "03 03 15 07 01 04 02"},
    {"AccessProtection.Lock_CFG15", "03 03 15 07 01 06 02"},
    {"AccessProtection.Lock_CFG2", "03 03 15 04 01 04 02"},
    {"AccessProtection.Lock_CFG3", "03 03 15 04 01 06 02"},
    {"AccessProtection.Lock_CFG4", "03 03 15 05 01 00 02"},
    {"AccessProtection.Lock_CFG5", "03 03 15 05 01 02 02"},
    {"AccessProtection.Lock_CFG6", "03 03 15 05 01 04 02"},
    {"AccessProtection.Lock_CFG7", "03 03 15 05 01 06 02"},
    {"AccessProtection.Password", "03 03 15 00 04 00 00"},
    {"AirInterface.Antenna.HF.Miscellaneous.MinimumLevel", "03 03 03 06 01 00 04"},
    {"AirInterface.Antenna.HF.Miscellaneous.MinimumLevelMode", "03 03 03 06 01 07 01"},
    {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
    {"DigitalIO.Signaler.LED.No1.OfflineState", "03 03 02 08 01 00 02"},
    {"DigitalIO.Signaler.LED.No1.OnlineState", "03 03 02 03 01 00 02"},
    {"DigitalIO.Signaler.LED.No1.TagDetectState", "03 03 02 11 01 00 02"},
    {"DigitalIO.Signaler.LED.No2.OfflineState", "03 03 02 08 01 02 02"},
    {"DigitalIO.Signaler.LED.No2.OnlineState", "03 03 02 03 01 02 02"},
    {"DigitalIO.Signaler.LED.No2.TagDetectState", "03 03 02 11 01 02 02"},
    {"DigitalIO.Signaler.LED.No3.OfflineState", "03 03 02 08 01 04 02"},
    {"DigitalIO.Signaler.LED.No3.OnlineState", "03 03 02 03 01 04 02"},
    {"DigitalIO.Signaler.LED.No3.TagDetectState", "03 03 02 11 01 04 02"},
    {"DigitalIO.Signaler.OfflineDelay", "03 03 02 10 01 00 00"},
    {"DigitalIO.Signaler.TagDetectActiveTime", "03 03 02 13 01 00 00"},
    {"HostInterface.DataClock.Format", "03 03 01 13 01 02 03"},
    {"HostInterface.Serial.Baudrate", "03 03 01 02 01 00 00"},
    {"HostInterface.Serial.BusAddress", "03 03 01 00 01 00 00"},
    {"HostInterface.Serial.Databits", "03 03 01 03 01 02 01"},
    {"HostInterface.Serial.Parity", "03 03 01 03 01 00 02"},
    {"HostInterface.Serial.ProtocolStartSynchronizationTime", "03 03 01 05 01 00 00"},
    {"HostInterface.Serial.Stopbits", "03 03 01 03 01 03 01"},
    {"HostInterface.USB.Enable_UniformDeviceID", "03 03 01 04 01 01 01"},
    {"HostInterface.USB.HID_Delay", "03 03 01 11 01 00 00"},
    {"OperatingMode.HostMode.InventoryAbortCondition", "03 03 05 11 01 03 01"},
    {"OperatingMode.Mode", "03 03 01 13 01 00 01"},
    {"OperatingMode.ScanMode.DataFormat.BusAddressPrefix", "03 03 06 03 01 06 01"},
    {"OperatingMode.ScanMode.DataFormat.EndChar", "03 03 07 03 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.Format", "03 03 07 00 01 00 04"},
    {"OperatingMode.ScanMode.DataFormat.SeparationChar", "03 03 07 01 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UidInBcd", "03 03 06 03 01 02 01"},
    {"OperatingMode.ScanMode.DataFormat.UserEndChar1", "03 03 07 04 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserSeparationChar", "03 03 07 02 01 00 00"},
    {"OperatingMode.ScanMode.DataSelector.Data", "03 03 06 03 01 01 01"},
    {"OperatingMode.ScanMode.DataSelector.MifareAppID", "03 03 06 03 01 05 01"},
    {"OperatingMode.ScanMode.DataSelector.Mode.Enable_IndependentTransmission", "03 03 06 04 01 00 01"},
    {"OperatingMode.ScanMode.DataSelector.Selector", "03 03 06 03 01 00 00"},
    {"OperatingMode.ScanMode.DataSelector.UID", "03 03 06 03 01 00 01"},
    {"OperatingMode.ScanMode.DataSource.ByteOrderOfData", "03 03 06 03 01 07 01"},
    {"OperatingMode.ScanMode.DataSource.FirstByte", "03 03 06 13 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.FirstDataBlock", "03 03 06 11 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.Mifare.Classic.AppID", "03 03 06 08 02 00 00"},
    {"OperatingMode.ScanMode.DataSource.Mifare.Classic.KeyAddress", "03 03 06 10 01 00 04"},
    {"OperatingMode.ScanMode.DataSource.Mifare.Classic.KeyType", "03 03 06 10 01 07 01"},
    {"OperatingMode.ScanMode.DataSource.Mifare.DESFire.AppID", "03 03 10 00 03 00 00"},
    {"OperatingMode.ScanMode.DataSource.Mifare.DESFire.FileCommSettings", "03 03 10 06 01 00 02"},
    {"OperatingMode.ScanMode.DataSource.Mifare.DESFire.FileLength", "03 03 10 10 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.Mifare.DESFire.FileNumber", "03 03 10 05 01 00 05"},
    {"OperatingMode.ScanMode.DataSource.Mifare.DESFire.FileOffset", "03 03 10 07 03 00 00"},
    {"OperatingMode.ScanMode.DataSource.Mifare.DESFire.FileType", "03 03 10 06 01 06 02"},
    {"OperatingMode.ScanMode.DataSource.Mifare.DESFire.KeyNumber", "03 03 10 03 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.Mifare.DESFire.ReaderKeyIndex", "03 03 10 04 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.NoOfBytes", "03 03 06 12 01 00 00"},
    {"OperatingMode.ScanMode.Filter.ResponseMode", "03 03 05 11 01 00 01"},
    {"OperatingMode.ScanMode.Filter.TransponderValidTime", "03 03 06 06 02 00 00"},
    {"OperatingMode.ScanMode.Interface", "03 03 01 13 01 01 01"},
    {"Transponder.Anticollision.Enable", "03 03 05 11 01 02 01"},
    {"Transponder.Driver.HF.Drivers", "03 03 03 00 02 00 00"},
    {"Transponder.Driver.HF.ISO_14443.Drivers", "03 03 03 02 02 00 00"},
    {"Transponder.Driver.HF.ISO_14443.TypeA.MifareStandard", "03 03 03 03 01 00 01"},
    {"Transponder.Driver.HF.ISO_14443.TypeA.MifareUltraLight", "03 03 03 03 01 02 01"},
    {"Transponder.Driver.HF.ISO_14443.TypeA.Part4", "03 03 03 03 01 03 01"},
    {"Transponder.Driver.HF.ISO_14443.TypeA.my_d_Proximity_SLE55Rxx", "03 03 03 03 01 01 01"},
    {"Transponder.Driver.HF.ISO_14443_TypeA", "03 03 03 01 01 04 01"},
    {"Transponder.Driver.HF.ISO_14443_TypeB", "03 03 03 01 01 05 01"},
    {"Transponder.Driver.HF.Jewel", "03 03 03 00 01 00 01"},
    {"Transponder.Driver.HF.SR176", "03 03 03 00 01 02 01"},
    {"Transponder.Driver.HF.SRIxx", "03 03 03 00 01 03 01"},
    {"Transponder.Driver.HF.Selector", "03 03 03 00 01 07 01"},
    {"Transponder.Driver.HF.UserSequenced.No1", "03 03 11 00 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No10", "03 03 11 09 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No11", "03 03 11 10 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No12", "03 03 11 11 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No13", "03 03 11 12 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No14", "03 03 11 13 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No2", "03 03 11 01 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No3", "03 03 11 02 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No4", "03 03 11 03 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No5", "03 03 11 04 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No6", "03 03 11 05 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No7", "03 03 11 06 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No8", "03 03 11 07 01 00 00"},
    {"Transponder.Driver.HF.UserSequenced.No9", "03 03 11 08 01 00 00"},
    {"Transponder.HF.ISO_14443.Bitrate.Receive", "03 03 03 07 01 04 02"},
    {"Transponder.HF.ISO_14443.Bitrate.Transmit", "03 03 03 07 01 06 02"},
    {"Transponder.HF.ISO_14443.Miscellaneous.StartupTime", "03 03 03 12 01 00 00"},
    {"Transponder.HF.ISO_14443.Part4.Miscellaneous.ErrorRetry", "03 03 03 13 01 02 02"},
    {"Transponder.HF.ISO_14443.Part4.Miscellaneous.PowerLevelCheck", "03 03 03 13 01 01 01"},
    {"Transponder.HF.ISO_14443.TypeA.OptionalInventoryInfo", "03 03 03 13 01 04 01"},
    {"Transponder.HF.ISO_14443.TypeA.UID_Order", "03 03 03 13 01 07 01"},
    {"Transponder.HF.ISO_14443.TypeB.Miscellaneous.BitrateSelect", "03 03 03 13 01 00 01"},
    {"Transponder.HF.ISO_14443.TypeB.SelectionMask.AFI", "03 03 04 08 01 00 00"},
};

// Names that type 85 drops from the type 82/83 rows. Each of them is a row of kKdr14Rows, and the
// list keeps that table's byte-wise name order. The nine LED states, the offline delay and the
// tag-detect time are replaced by the output rows added below. DataClock.Format held bits 2-4 of
// block 1 byte 13, and the moved OperatingMode.Mode takes that whole byte. HID_Delay held block 1
// byte 11, where the moved scan interface goes. Keeping either row would leave two names writing
// the same bits.
constexpr std::string_view kKdr15Removed[] = {
    "DigitalIO.Signaler.LED.No1.OfflineState",
    "DigitalIO.Signaler.LED.No1.OnlineState",
    "DigitalIO.Signaler.LED.No1.TagDetectState",
    "DigitalIO.Signaler.LED.No2.OfflineState",
    "DigitalIO.Signaler.LED.No2.OnlineState",
    "DigitalIO.Signaler.LED.No2.TagDetectState",
    "DigitalIO.Signaler.LED.No3.OfflineState",
    "DigitalIO.Signaler.LED.No3.OnlineState",
    "DigitalIO.Signaler.LED.No3.TagDetectState",
    "DigitalIO.Signaler.OfflineDelay",
    "DigitalIO.Signaler.TagDetectActiveTime",
    "HostInterface.DataClock.Format",
    "HostInterface.USB.HID_Delay",
};
// These rows carry names that kKdr14Rows already holds, each with a new place for type 85. The
// header's block and byte numbers show the field layout: the third field is the block, the fourth
// the byte, the fifth the byte count, then the first bit and the bit count, with 00 00 meaning
// whole bytes. So the mode moves from bit 0 of block 1 byte 13 to the whole of that byte. The scan
// interface moves from bit 1 of byte 13 to bits 0-2 of byte 11.
constexpr NamespaceRow kKdr15Moved[] = {
    {"OperatingMode.Mode", "03 03 01 13 01 00 00"},
    {"OperatingMode.ScanMode.Interface", "03 03 01 11 01 00 03"},
};
// The output states keep the LED places: bytes 3, 8 and 11 of block 2, at bit pairs 0-1, 2-3 and
// 4-5. The output offline delay sits in byte 9 and the active time in byte 12, one byte before the
// LED delay in byte 10 and the LED time in byte 13. OperatingMode.EMVco is bit 0 of byte 0 in
// block 12, a block that no row of kKdr14Rows uses, so it overlaps nothing inherited.
constexpr NamespaceRow kKdr15Added[] = {
    // Outputs in place of the signal LEDs of block 2.
    {"DigitalIO.Output.No1.OfflineState", "03 03 02 08 01 00 02"},
    {"DigitalIO.Output.No1.OnlineState", "03 03 02 03 01 00 02"},
    {"DigitalIO.Output.No1.TagDetectState", "03 03 02 11 01 00 02"},
    {"DigitalIO.Output.No2.OfflineState", "03 03 02 08 01 02 02"},
    {"DigitalIO.Output.No2.OnlineState", "03 03 02 03 01 02 02"},
    {"DigitalIO.Output.No2.TagDetectState", "03 03 02 11 01 02 02"},
    {"DigitalIO.Output.No3.OfflineState", "03 03 02 08 01 04 02"},
    {"DigitalIO.Output.No3.OnlineState", "03 03 02 03 01 04 02"},
    {"DigitalIO.Output.No3.TagDetectState", "03 03 02 11 01 04 02"},
    {"DigitalIO.Output.OfflineDelay", "03 03 02 09 01 00 00"},
    {"DigitalIO.Output.TagDetectActiveTime", "03 03 02 12 01 00 00"},
    // The EMVco switch, and the operating mode and scan interface at their own places.
    {"OperatingMode.EMVco", "03 03 12 00 01 00 01"},
};
// Built at compile time from kKdr14Rows. The count 101 matches the result: 102 rows, less the 13
// removed, plus the 12 added. The 2 moved names already exist in the base table, so they leave the
// count unchanged. Any change to one of the three lists changes that total.
constexpr auto kKdr15Rows =
    ApplyNamespaceDifference<101>(kKdr14Rows, {kKdr15Removed, kKdr15Moved, kKdr15Added});

// Names of the 20 settings that type 110 has, in the same byte-wise order as kKdr14Rows. They
// cover the air interface limits, the serial line settings, the HF and ISO 14443 driver bits and
// ISO 14443 options. Each is a row of kKdr14Rows. None names a DigitalIO, OperatingMode,
// AccessProtection or USB setting.
constexpr std::string_view kKdr12Names[] = {
    "AirInterface.Antenna.HF.Miscellaneous.MinimumLevel",
    "AirInterface.Antenna.HF.Miscellaneous.MinimumLevelMode",
    "AirInterface.TimeLimit",
    "HostInterface.Serial.Baudrate",
    "HostInterface.Serial.BusAddress",
    "HostInterface.Serial.Databits",
    "HostInterface.Serial.Parity",
    "HostInterface.Serial.Stopbits",
    "Transponder.Driver.HF.Drivers",
    "Transponder.Driver.HF.ISO_14443.Drivers",
    "Transponder.Driver.HF.ISO_14443.TypeA.MifareStandard",
    "Transponder.Driver.HF.ISO_14443.TypeA.MifareUltraLight",
    "Transponder.Driver.HF.ISO_14443.TypeA.Part4",
    "Transponder.Driver.HF.ISO_14443_TypeA",
    "Transponder.Driver.HF.ISO_14443_TypeB",
    "Transponder.HF.ISO_14443.Part4.Miscellaneous.ErrorRetry",
    "Transponder.HF.ISO_14443.Part4.Miscellaneous.PowerLevelCheck",
    "Transponder.HF.ISO_14443.TypeA.UID_Order",
    "Transponder.HF.ISO_14443.TypeB.Miscellaneous.BitrateSelect",
    "Transponder.HF.ISO_14443.TypeB.SelectionMask.AFI",
};

// Takes the listed rows out of kKdr14Rows, so each setting of type 110 sits at the same block,
// byte and bits as on types 82 and 83. The size argument is the length of kKdr12Names, which is
// 20.
constexpr auto kKdr12Rows = SelectRows<std::size(kKdr12Names)>(kKdr14Rows, kKdr12Names);
// clang-format on

}  // namespace

// constinit makes the build fail unless this table is constant-initialized. It is therefore set up
// before any dynamic initializer, in this or another translation unit, can read it. The label
// string matches the variable's name.
constinit const NamespaceTable BuildNamespaceKdr14{"BuildNamespaceKdr14", kKdr14Rows};
// Registers the type 85 rows computed by ApplyNamespaceDifference above. Because of constinit,
// that computation must complete during constant evaluation.
constinit const NamespaceTable BuildNamespaceKdr15{"BuildNamespaceKdr15", kKdr15Rows};
// Registers the 20 rows selected for type 110, each at its type 82/83 place.
constinit const NamespaceTable BuildNamespaceKdr12{"BuildNamespaceKdr12", kKdr12Rows};

}  // namespace NamespaceTables
