// Parameter table of the desktop reader types 80 ("RV KDR.P07"), 81 ("RV KDR.07"),
// 88 ("RV KDR.09-USB") and 120 ("RV SVE.COM"): 80 rows in blocks 1 to 7 of 16-byte
// configuration blocks, within the eight blocks of type 120 too. The signalers of block 2
// keep one byte per setting, with the green LED at bits 0-1, the red LED at bits 2-3 and the
// buzzer at bits 4-5.

#include "namespace/namespace_tables.h"

namespace NamespaceTables {
namespace {

// clang-format off
constexpr NamespaceRow kKdrP07Rows[] = {
    {"AirInterface.Antenna.HF.Miscellaneous.MinimumLevel", "03 03 03 06 01 00 04"},
    {"AirInterface.Antenna.HF.Miscellaneous.MinimumLevelMode", "03 03 03 06 01 07 01"},
    {"AirInterface.Miscellaneous.HF.ISO_15693.Modulation", "03 03 04 04 01 01 01"},
    {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
    {"DigitalIO.Signaler.Buzzer.IdleFlashFrequency", "03 03 02 04 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.IdleState", "03 03 02 03 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.InputFlashFrequency", "03 03 02 06 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.OfflineFlashFrequency", "03 03 02 08 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.OfflineState", "03 03 02 07 01 04 02"},
    {"DigitalIO.Signaler.EventSource.Input1", "03 03 02 05 01 00 02"},
    {"DigitalIO.Signaler.EventSource.Input2", "03 03 02 05 01 02 02"},
    {"DigitalIO.Signaler.EventSource.Input3", "03 03 02 05 01 04 02"},
    {"DigitalIO.Signaler.EventSource.OfflineDetect", "03 03 02 01 01 05 01"},
    {"DigitalIO.Signaler.EventSource.StartupSignal", "03 03 02 01 01 07 01"},
    {"DigitalIO.Signaler.EventSource.TagDetect", "03 03 02 01 01 06 01"},
    {"DigitalIO.Signaler.LED.Green.IdleFlashFrequency", "03 03 02 04 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.IdleState", "03 03 02 03 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.InputFlashFrequency", "03 03 02 06 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.OfflineFlashFrequency", "03 03 02 08 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.OfflineState", "03 03 02 07 01 00 02"},
    {"DigitalIO.Signaler.LED.Red.IdleFlashFrequency", "03 03 02 04 01 02 02"},
    {"DigitalIO.Signaler.LED.Red.IdleState", "03 03 02 03 01 02 02"},
    {"DigitalIO.Signaler.LED.Red.InputFlashFrequency", "03 03 02 06 01 02 02"},
    {"DigitalIO.Signaler.LED.Red.OfflineFlashFrequency", "03 03 02 08 01 02 02"},
    {"DigitalIO.Signaler.LED.Red.OfflineState", "03 03 02 07 01 02 02"},
    {"DigitalIO.Signaler.OfflineDelay", "03 03 02 09 01 00 00"},
    {"HostInterface.DataClock.Format", "03 03 01 13 01 02 03"},
    {"HostInterface.Serial.Baudrate", "03 03 01 02 01 00 00"},
    {"HostInterface.Serial.BusAddress", "03 03 01 00 01 00 00"},
    {"HostInterface.Serial.Databits", "03 03 01 03 01 02 01"},
    {"HostInterface.Serial.Parity", "03 03 01 03 01 00 02"},
    {"HostInterface.Serial.ProtocolStartSynchronizationTime", "03 03 01 05 01 00 00"},
    {"HostInterface.Serial.Stopbits", "03 03 01 03 01 03 01"},
    {"OperatingMode.HostMode.InventoryAbortCondition", "03 03 05 11 01 03 01"},
    {"OperatingMode.Mode", "03 03 01 13 01 00 01"},
    {"OperatingMode.NotificationMode.InputMessage", "03 03 02 05 01 06 02"},
    {"OperatingMode.ScanMode.DataFormat.BusAddressPrefix", "03 03 06 03 01 06 01"},
    {"OperatingMode.ScanMode.DataFormat.EndChar", "03 03 07 03 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.Format", "03 03 07 00 01 00 04"},
    {"OperatingMode.ScanMode.DataFormat.UidInBcd", "03 03 06 03 01 02 01"},
    {"OperatingMode.ScanMode.DataFormat.UserEndChar1", "03 03 07 04 01 00 00"},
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
    {"Transponder.Driver.HF.ISO_15693", "03 03 03 01 01 03 01"},
    {"Transponder.Driver.HF.Jewel", "03 03 03 00 01 00 01"},
    {"Transponder.HF.ISO_14443.Bitrate.Receive", "03 03 03 07 01 04 02"},
    {"Transponder.HF.ISO_14443.Bitrate.Transmit", "03 03 03 07 01 06 02"},
    {"Transponder.HF.ISO_14443.Miscellaneous.StartupTime", "03 03 03 12 01 00 00"},
    {"Transponder.HF.ISO_14443.Part4.Miscellaneous.ErrorRetry", "03 03 03 13 01 02 02"},
    {"Transponder.HF.ISO_14443.Part4.Miscellaneous.PowerLevelCheck", "03 03 03 13 01 01 01"},
    {"Transponder.HF.ISO_14443.TypeA.OptionalInventoryInfo", "03 03 03 13 01 04 01"},
    {"Transponder.HF.ISO_14443.TypeB.Miscellaneous.BitrateSelect", "03 03 03 13 01 00 01"},
    {"Transponder.HF.ISO_14443.TypeB.SelectionMask.AFI", "03 03 04 08 01 00 00"},
    {"Transponder.HF.ISO_15693.Anticollision.NoOfTimeslots", "03 03 04 04 01 04 01"},
    {"Transponder.HF.ISO_15693.Miscellaneous.ReadOption.BlockSize", "03 03 04 13 01 00 05"},
    {"Transponder.HF.ISO_15693.Miscellaneous.WriteOption", "03 03 04 06 01 02 02"},
    {"Transponder.HF.ISO_15693.SelectionMask.AFI1", "03 03 04 05 01 00 00"},
    {"Transponder.HF.ISO_15693.SelectionMask.Enable_AFI", "03 03 04 04 01 05 01"},
};
// clang-format on

}  // namespace

// Registers the rows as written, with no difference applied. Several rows share one byte at
// different bits. Block 2 byte 1 has the offline-detect, tag-detect and startup-signal sources at
// bits 5, 6 and 7. Block 2 byte 5 has the three input sources at bit pairs 0-1, 2-3 and 4-5, and
// the notification input message at bits 6-7. The two-byte HF driver row spans block 3 bytes 0 and
// 1, covering single driver bits such as ISO 14443 type A at bit 4 of byte 1.
constinit const NamespaceTable BuildNamespaceKdrP07{"BuildNamespaceKdrP07", kKdrP07Rows};

}  // namespace NamespaceTables
