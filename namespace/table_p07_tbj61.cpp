// Parameter tables of one family of HF readers in 16-byte configuration blocks: reader types
// 31 ("RV VRX.P07") and 33 ("RV VRX.P07.P3"), and the group of eight 60, 61, 71 to 74, 76 and
// 78 ("RV VRX.TBJ62", "RV VRX.TBJ61", "RV VRX.DK61", "RV VRX.DK62" and their "-U" variants).
// Both tables hold the family's common rows at the same places plus rows of their own.
//
// Every type of a group gets the same rows whatever its block count: type 33 has 8 blocks and
// types 71 to 74 have 16, yet their tables reach blocks 8 and 9, and 16 and 48.

#include "namespace/namespace_table_difference.h"
#include "namespace/namespace_tables.h"

namespace NamespaceTables {
namespace {

// clang-format off
constexpr NamespaceRow kP07Tbj61CommonRows[] = {
    {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
    {"DigitalIO.Signaler.Enable_StartupSignal", "03 03 02 03 01 07 01"},
    {"DigitalIO.Signaler.LED.Green.ActivationTime", "03 03 02 09 01 00 00"},
    {"DigitalIO.Signaler.LED.Green.ActiveFlashFrequency", "03 03 02 08 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.ActiveState", "03 03 02 07 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.IdleFlashFrequency", "03 03 02 04 01 00 02"},
    {"DigitalIO.Signaler.LED.Green.IdleState", "03 03 02 03 01 00 02"},
    {"DigitalIO.Signaler.LED.Red.ActivationTime", "03 03 02 10 01 00 00"},
    {"DigitalIO.Signaler.LED.Red.ActiveFlashFrequency", "03 03 02 08 01 02 02"},
    {"DigitalIO.Signaler.LED.Red.ActiveState", "03 03 02 07 01 02 02"},
    {"DigitalIO.Signaler.LED.Red.IdleFlashFrequency", "03 03 02 04 01 02 02"},
    {"DigitalIO.Signaler.LED.Red.IdleState", "03 03 02 03 01 02 02"},
    {"HostInterface.Serial.Baudrate", "03 03 01 02 01 00 00"},
    {"HostInterface.Serial.BusAddress", "03 03 01 00 01 00 00"},
    {"HostInterface.Serial.Databits", "03 03 01 03 01 02 01"},
    {"HostInterface.Serial.Parity", "03 03 01 03 01 00 02"},
    {"HostInterface.Serial.Stopbits", "03 03 01 03 01 03 01"},
    {"OperatingMode.Mode", "03 03 01 13 01 00 01"},
    {"OperatingMode.ScanMode.DataFormat.BusAddressPrefix", "03 03 06 03 01 06 01"},
    {"OperatingMode.ScanMode.DataFormat.EndChar", "03 03 07 03 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.Format", "03 03 07 00 01 00 04"},
    {"OperatingMode.ScanMode.DataFormat.NoOfUserEndChars", "03 03 07 13 01 00 04"},
    {"OperatingMode.ScanMode.DataFormat.NoOfUserHeaderChars", "03 03 07 13 01 04 04"},
    {"OperatingMode.ScanMode.DataFormat.SeparationChar", "03 03 07 01 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserEndChar1", "03 03 07 04 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserEndChar2", "03 03 07 05 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserEndChar3", "03 03 07 06 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserHeaderChar1", "03 03 07 08 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserHeaderChar2", "03 03 07 09 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserHeaderChar3", "03 03 07 10 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserHeaderChar4", "03 03 07 11 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserSeparationChar", "03 03 07 02 01 00 00"},
    {"OperatingMode.ScanMode.DataSelector.Data", "03 03 06 03 01 01 01"},
    {"OperatingMode.ScanMode.DataSelector.Selector", "03 03 06 03 01 00 00"},
    {"OperatingMode.ScanMode.DataSelector.UID", "03 03 06 03 01 00 01"},
    {"OperatingMode.ScanMode.DataSource.ByteOrderOfData", "03 03 06 03 01 07 01"},
    {"OperatingMode.ScanMode.DataSource.FirstByte", "03 03 06 13 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.FirstDataBlock", "03 03 06 11 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.NoOfBytes", "03 03 06 12 01 00 00"},
    {"OperatingMode.ScanMode.Filter.ResponseMode", "03 03 05 11 01 00 01"},
    {"OperatingMode.ScanMode.Filter.TransponderValidTime", "03 03 06 06 02 00 00"},
    {"Transponder.Driver.HF.Drivers", "03 03 03 00 02 00 00"},
    {"Transponder.Driver.HF.ICode1", "03 03 03 01 01 00 01"},
    {"Transponder.Driver.HF.ICodeEPC", "03 03 03 01 01 06 01"},
    {"Transponder.Driver.HF.ICodeUID", "03 03 03 01 01 07 01"},
    {"Transponder.Driver.HF.ISO_15693", "03 03 03 01 01 03 01"},
    {"Transponder.HF.ICode1.SelectionMask.ApplicationIdentifier", "03 03 04 02 01 00 00"},
    {"Transponder.HF.ICode1.SelectionMask.FamilyCode", "03 03 04 01 01 00 00"},
    {"Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.Mask", "03 03 08 01 19 00 00"},
    {"Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.MaskLength", "03 03 08 00 01 00 00"},
    {"Transponder.HF.ISO_15693.Anticollision.NoOfTimeslots", "03 03 04 04 01 04 01"},
    {"Transponder.HF.ISO_15693.Miscellaneous.ReadOption.BlockSize", "03 03 04 13 01 00 05"},
    {"Transponder.HF.ISO_15693.Miscellaneous.ReadOption.BlockSizeSelection", "03 03 04 13 01 05 01"},
    {"Transponder.HF.ISO_15693.Miscellaneous.ReadOption.ReadMode", "03 03 04 13 01 06 02"},
    {"Transponder.HF.ISO_15693.Miscellaneous.WriteOption", "03 03 04 06 01 02 02"},
    {"Transponder.HF.ISO_15693.SelectionMask.AFI1", "03 03 04 05 01 00 00"},
    {"Transponder.HF.ISO_15693.SelectionMask.Enable_AFI", "03 03 04 04 01 05 01"},
};

// Types 31 and 33 also have the data-clock interface and ISO 18000-3 mode 3 transponders.
constexpr NamespaceRow kP07OwnRows[] = {
    {"HostInterface.DataClock.Format", "03 03 01 13 01 02 03"},
    {"OperatingMode.ScanMode.DataSource.BankNo", "03 03 06 10 01 00 02"},
    {"OperatingMode.ScanMode.Interface", "03 03 01 13 01 01 01"},
    {"Transponder.Anticollision.Enable", "03 03 05 11 01 02 01"},
    {"Transponder.Driver.HF.ISO_18000_3M3", "03 03 03 00 01 01 01"},
    {"Transponder.Miscellaneous.IdentifierInterpretationMode", "03 03 04 12 01 00 00"},
};

// The group of eight also has access protection, a blue LED (whose names address the red LED's
// bits) and a buzzer, Bluetooth and further transponder options.
constexpr NamespaceRow kTbj61OwnRows[] = {
    {"AccessProtection.Lock_CFG0", "03 03 00 08 01 00 01"},
    {"AccessProtection.Lock_CFG1", "03 03 00 08 01 01 01"},
    {"AccessProtection.Lock_CFG10", "03 03 00 09 01 02 01"},
    {"AccessProtection.Lock_CFG16", "03 03 00 10 01 00 01"},
    {"AccessProtection.Lock_CFG2", "03 03 00 08 01 02 01"},
    {"AccessProtection.Lock_CFG3", "03 03 00 08 01 03 01"},
    {"AccessProtection.Lock_CFG4", "03 03 00 08 01 04 01"},
    {"AccessProtection.Lock_CFG48", "03 03 00 10 01 04 01"},
    {"AccessProtection.Lock_CFG5", "03 03 00 08 01 05 01"},
    {"AccessProtection.Lock_CFG6", "03 03 00 08 01 06 01"},
    {"AccessProtection.Lock_CFG63", "03 03 00 10 01 06 01"},
    {"AccessProtection.Lock_CFG7", "03 03 00 08 01 07 01"},
    {"AccessProtection.Lock_CFG8", "03 03 00 09 01 00 01"},
    {"AccessProtection.Lock_CFG9", "03 03 00 09 01 01 01"},
    {"AccessProtection.Password", "03 03 00 04 04 00 00"},
    {"AirInterface.Antenna.HF.No1.PowerOnTime", "03 03 10 02 02 00 00"},
    {"DigitalIO.Signaler.Buzzer.ActivationTime", "03 03 02 11 01 00 00"},
    {"DigitalIO.Signaler.Buzzer.ActiveFlashFrequency", "03 03 02 08 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.ActiveState", "03 03 02 07 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.IdleFlashFrequency", "03 03 02 04 01 04 02"},
    {"DigitalIO.Signaler.Buzzer.IdleState", "03 03 02 03 01 04 02"},
    {"DigitalIO.Signaler.LED.Blue.ActivationTime", "03 03 02 10 01 00 00"},
    {"DigitalIO.Signaler.LED.Blue.ActiveFlashFrequency", "03 03 02 08 01 02 02"},
    {"DigitalIO.Signaler.LED.Blue.ActiveState", "03 03 02 07 01 02 02"},
    {"DigitalIO.Signaler.LED.Blue.IdleFlashFrequency", "03 03 02 04 01 02 02"},
    {"DigitalIO.Signaler.LED.Blue.IdleState", "03 03 02 03 01 02 02"},
    {"HostInterface.Bluetooth.Key", "03 03 48 06 04 00 00"},
    {"HostInterface.Bluetooth.NameSuffix", "03 03 48 02 04 00 00"},
    {"HostInterface.Bluetooth.PowerOnTime", "03 03 48 13 01 00 00"},
    {"HostInterface.Interfaces", "03 03 01 12 01 00 00"},
    {"OperatingMode.ScanMode.Trigger.Enable", "03 03 06 00 01 07 01"},
    {"OperatingMode.ScanMode.Trigger.Mode", "03 03 06 00 01 00 03"},
    {"Transponder.HF.CustomerCommandOptions.Fujitsu.FastCommands", "03 03 16 02 01 01 02"},
    {"Transponder.HF.CustomerCommandOptions.Fujitsu.FastInventory", "03 03 16 02 01 00 01"},
    {"Transponder.HF.CustomerCommandOptions.Infineon.ReadWrite_Commands", "03 03 04 07 01 00 01"},
    {"Transponder.HF.CustomerCommandOptions.STMicroelectronics.FastCommands", "03 03 16 07 01 01 02"},
    {"Transponder.HF.CustomerCommandOptions.STMicroelectronics.InitiateInventory", "03 03 16 07 01 00 01"},
    {"Transponder.HF.ICode1.Anticollision.Timeslots", "03 03 05 00 01 00 00"},
    {"Transponder.HF.ICode1.Miscellaneous.MemoryMapping", "03 03 04 00 01 07 01"},
};
// clang-format on

constexpr auto kP07Rows =
    ApplyNamespaceDifference<63>(kP07Tbj61CommonRows, {.addedRows = kP07OwnRows});
// 96 is the 57 common rows plus the 39 of kTbj61OwnRows; likewise 63 is 57 plus 6 for types 31 and
// 33. The designated initializer sets only the added list. The lock rows are single bits of block
// 0. CFG0 to CFG10 lie at byte 8 + n/8, bit n%8, so CFG9 is byte 9 bit 1. CFG16, CFG48 and CFG63
// take bits 0, 4 and 6 of byte 10, and the password fills bytes 4-7.
constexpr auto kTbj61Rows =
    ApplyNamespaceDifference<96>(kP07Tbj61CommonRows, {.addedRows = kTbj61OwnRows});

}  // namespace

// Types 31 and 33 get the common rows plus their own six. Block 1 byte 13 then holds the operating
// mode at bit 0, the scan interface at bit 1 and the data-clock format at bits 2-4. The bank
// number takes bits 0-1 of block 6 byte 10. The one-byte data selector row covers all of block 6
// byte 3, whose bits 0, 1, 6 and 7 are also named singly, so a write to the selector rewrites
// those bits too.
constinit const NamespaceTable BuildNamespaceP07{"BuildNamespaceP07", kP07Rows};
// The group of eight names the red LED's block 2 places twice, as Red and as Blue, so a write
// under either name changes the same bits. Examples are the activation time in byte 10 and the
// active state at bits 2-3 of byte 7. The buzzer uses bits 4-5 of the same state and frequency
// bytes, and byte 11 for its time. The HostInterface.Bluetooth rows sit in block 48 and the
// customer command options in block 16.
constinit const NamespaceTable BuildNamespaceTbj61{"BuildNamespaceTbj61", kTbj61Rows};

}  // namespace NamespaceTables
