// Parameter table of the HF long-range reader type 41 ("RV VRX.GH42"): 95 rows in 16-byte
// configuration blocks, laid out unlike the other long-range types (serial interface and time
// limit in block 2, digital I/O in block 1, separate buffered-read and scan-mode settings in
// blocks 11 and 12).
//
// Two names take free places rather than overlap other values: the scan mode's separation
// character has byte 10 of block 12 to itself, where byte 1 already holds the scan interface
// and the data-clock format, and the transponder identification source has bit 7 of byte 3 of
// block 11, beside the seven bits of the identification block number.

#include "namespace/namespace_tables.h"

namespace NamespaceTables {
namespace {

// clang-format off
constexpr NamespaceRow kGh42Rows[] = {
    {"AccessProtection.Password", "03 03 00 00 04 00 00"},
    {"AirInterface.Antenna.HF.No1.OutputPower", "03 03 03 02 01 00 00"},
    {"AirInterface.Miscellaneous.HF.ASK_Modulation.ErrorHandling.WeakCollision", "03 03 04 07 01 00 00"},
    {"AirInterface.Miscellaneous.HF.ISO_15693.Modulation", "03 03 08 04 01 01 01"},
    {"AirInterface.Miscellaneous.HF.ISO_15693.SubCarrier", "03 03 08 04 01 02 01"},
    {"AirInterface.Miscellaneous.HF.Modulation", "03 03 05 06 01 00 00"},
    {"AirInterface.Miscellaneous.HF.ReceiverChannel", "03 03 03 04 01 00 00"},
    {"AirInterface.Multiplexer.Enable", "03 03 15 00 01 00 01"},
    {"AirInterface.Multiplexer.HF.External.Antenna.No1.ActiveTime", "03 03 15 02 02 00 00"},
    {"AirInterface.Multiplexer.HF.External.InputChannelMode", "03 03 15 04 01 00 00"},
    {"AirInterface.Multiplexer.HF.External.NoOfOutputChannels", "03 03 15 05 01 00 00"},
    {"AirInterface.Multiplexer.HF.External.SwitchCondition", "03 03 15 00 01 01 01"},
    {"AirInterface.TimeLimit", "03 03 02 06 02 00 00"},
    {"DigitalIO.Input.No1.Mode", "03 03 01 04 01 00 01"},
    {"DigitalIO.Input.No2.Mode", "03 03 01 04 01 01 01"},
    {"DigitalIO.Output.No1.IdleFlashMode", "03 03 01 02 01 02 02"},
    {"DigitalIO.Output.No1.IdleMode", "03 03 01 00 01 02 02"},
    {"DigitalIO.Output.No2.IdleFlashMode", "03 03 01 02 01 04 02"},
    {"DigitalIO.Output.No2.IdleMode", "03 03 01 00 01 04 02"},
    {"DigitalIO.Output.No2.SettlingTime", "03 03 01 08 02 00 00"},
    {"DigitalIO.Relay.No1.IdleFlashMode", "03 03 01 02 01 06 02"},
    {"DigitalIO.Relay.No1.IdleMode", "03 03 01 00 01 06 02"},
    {"DigitalIO.Relay.No1.SettlingTime", "03 03 01 06 02 00 00"},
    {"HostInterface.DataClock.Format", "03 03 12 01 01 02 03"},
    {"HostInterface.Serial.Baudrate", "03 03 02 02 01 00 00"},
    {"HostInterface.Serial.BusAddress", "03 03 02 00 01 00 00"},
    {"HostInterface.Serial.Databits", "03 03 02 03 01 02 01"},
    {"HostInterface.Serial.FlashloaderBaudrate", "03 03 02 04 01 00 00"},
    {"HostInterface.Serial.Parity", "03 03 02 03 01 00 02"},
    {"HostInterface.Serial.Stopbits", "03 03 02 03 01 03 01"},
    {"OperatingMode.BufferedReadMode.DataSelector.AntennaNo", "03 03 11 00 01 04 01"},
    {"OperatingMode.BufferedReadMode.DataSelector.Data", "03 03 11 00 01 01 01"},
    {"OperatingMode.BufferedReadMode.DataSelector.EAS", "03 03 11 00 01 02 01"},
    {"OperatingMode.BufferedReadMode.DataSelector.Mode.Enable_AntennaPool", "03 03 10 13 01 07 01"},
    {"OperatingMode.BufferedReadMode.DataSelector.Time", "03 03 11 00 01 05 01"},
    {"OperatingMode.BufferedReadMode.DataSelector.UID", "03 03 11 00 01 00 01"},
    {"OperatingMode.BufferedReadMode.DataSource.ByteOrderOfData", "03 03 11 00 01 07 01"},
    {"OperatingMode.BufferedReadMode.DataSource.FirstDataBlock", "03 03 11 01 01 00 00"},
    {"OperatingMode.BufferedReadMode.DataSource.NoOfDataBlocks", "03 03 11 02 01 00 06"},
    {"OperatingMode.BufferedReadMode.EAS.AlarmMode", "03 03 10 13 01 06 01"},
    {"OperatingMode.BufferedReadMode.Filter.TransponderValidTime", "03 03 11 04 02 00 00"},
    {"OperatingMode.BufferedReadMode.Miscellaneous.NoRfReset", "03 03 10 13 01 03 01"},
    {"OperatingMode.HostMode.Filter.ResponseMode", "03 03 13 11 01 00 01"},
    {"OperatingMode.Miscellaneous.HF.ReaderSynchronization.Enable_Synchronization", "03 03 11 07 01 00 01"},
    {"OperatingMode.Miscellaneous.HF.ReaderSynchronization.Is_Master", "03 03 11 07 01 02 01"},
    {"OperatingMode.Miscellaneous.HF.ReaderSynchronization.RfOffCondition", "03 03 11 07 01 07 01"},
    {"OperatingMode.Miscellaneous.HF.ReaderSynchronization.SwitchCondition", "03 03 11 07 01 06 01"},
    {"OperatingMode.Miscellaneous.HF.ReaderSynchronization.SynchronizationTimeout", "03 03 11 08 02 00 00"},
    {"OperatingMode.Miscellaneous.TransponderIdentification.DataBlockNo", "03 03 11 03 01 00 07"},
    {"OperatingMode.Miscellaneous.TransponderIdentification.Source", "03 03 11 03 01 07 01"},
    {"OperatingMode.Mode", "03 03 10 00 01 00 02"},
    {"OperatingMode.ScanMode.DataFormat.BusAddressPrefix", "03 03 12 03 01 06 01"},
    {"OperatingMode.ScanMode.DataFormat.EndChar", "03 03 12 12 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.Format", "03 03 12 09 01 00 04"},
    {"OperatingMode.ScanMode.DataFormat.SeparationChar", "03 03 12 10 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserEndChar", "03 03 12 13 01 00 00"},
    {"OperatingMode.ScanMode.DataFormat.UserSeparationChar", "03 03 12 11 01 00 00"},
    {"OperatingMode.ScanMode.DataSelector.AntennaNo", "03 03 12 03 01 04 01"},
    {"OperatingMode.ScanMode.DataSelector.Data", "03 03 12 03 01 01 01"},
    {"OperatingMode.ScanMode.DataSelector.Time", "03 03 12 03 01 05 01"},
    {"OperatingMode.ScanMode.DataSelector.UID", "03 03 12 03 01 00 01"},
    {"OperatingMode.ScanMode.DataSource.ByteOrderOfData", "03 03 12 03 01 07 01"},
    {"OperatingMode.ScanMode.DataSource.FirstByte", "03 03 12 08 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.FirstDataBlock", "03 03 12 04 01 00 00"},
    {"OperatingMode.ScanMode.DataSource.NoOfBytes", "03 03 12 05 01 00 00"},
    {"OperatingMode.ScanMode.Filter.TransponderValidTime", "03 03 12 06 02 00 00"},
    {"OperatingMode.ScanMode.Interface", "03 03 12 01 01 01 01"},
    {"OperatingMode.ScanMode.Trigger.Enable", "03 03 12 00 01 07 01"},
    {"OperatingMode.ScanMode.Trigger.Mode", "03 03 12 00 01 00 03"},
    {"Transponder.Anticollision.Enable", "03 03 10 00 01 02 01"},
    {"Transponder.Driver.HF.Drivers", "03 03 03 00 02 00 00"},
    {"Transponder.Driver.HF.ICode1", "03 03 03 01 01 00 01"},
    {"Transponder.Driver.HF.ICodeEPC", "03 03 03 01 01 06 01"},
    {"Transponder.Driver.HF.ICodeUID", "03 03 03 01 01 07 01"},
    {"Transponder.Driver.HF.ISO_15693", "03 03 03 01 01 03 01"},
    {"Transponder.Driver.HF.Tagit_HF", "03 03 03 01 01 01 01"},
    {"Transponder.HF.ICode1.Anticollision.MaximalTimeslots", "03 03 13 00 01 04 03"},
    {"Transponder.HF.ICode1.Anticollision.MinimalTimeslots", "03 03 13 00 01 00 03"},
    {"Transponder.HF.ICode1.LinkRate.FastMode", "03 03 08 00 01 00 01"},
    {"Transponder.HF.ICode1.Miscellaneous.EASLevel", "03 03 03 03 01 00 00"},
    {"Transponder.HF.ICode1.Miscellaneous.MemoryMapping", "03 03 08 00 01 07 01"},
    {"Transponder.HF.ICode1.SelectionMask.ApplicationIdentifier", "03 03 08 02 01 00 00"},
    {"Transponder.HF.ICode1.SelectionMask.FamilyCode", "03 03 08 01 01 00 00"},
    {"Transponder.HF.ICodeUID_ICodeEPC.Anticollision.MaximalTimeslots", "03 03 13 00 01 04 03"},
    {"Transponder.HF.ICodeUID_ICodeEPC.Anticollision.MinimalTimeslots", "03 03 13 00 01 00 03"},
    {"Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.Mask", "03 03 06 01 19 00 00"},
    {"Transponder.HF.ICodeUID_ICodeEPC.SelectionMask.MaskLength", "03 03 06 00 01 00 00"},
    {"Transponder.HF.ISO_15693.Anticollision.NoOfTimeslots", "03 03 08 04 01 04 01"},
    {"Transponder.HF.ISO_15693.LinkRate.DataCoding", "03 03 08 04 01 00 01"},
    {"Transponder.HF.ISO_15693.LinkRate.DataRate", "03 03 08 04 01 03 01"},
    {"Transponder.HF.ISO_15693.Miscellaneous.CommandBreak", "03 03 08 07 01 00 02"},
    {"Transponder.HF.ISO_15693.Miscellaneous.ReadOption.BlockSize", "03 03 08 13 01 00 00"},
    {"Transponder.HF.ISO_15693.Miscellaneous.WriteOption", "03 03 08 06 01 02 02"},
    {"Transponder.HF.ISO_15693.SelectionMask.AFI1", "03 03 08 05 01 00 00"},
    {"Transponder.HF.ISO_15693.SelectionMask.Enable_AFI", "03 03 08 04 01 05 01"},
};
// clang-format on

}  // namespace

// The span takes its length from kGh42Rows, which holds fewer than kNamespaceChunkRows rows, so
// the builder fills it in one chunk and a Part2 routine inserts nothing. Nothing in this
// initialiser checks the order, so a new row must be put in its ascending byte-wise place by hand.
// As the two free places named above show, the third and fourth fields give block and byte and the
// last two the first bit and bit count: DataBlockNo takes bits 0 to 6 and Source bit 7 of byte 3
// of block 11. The ICode1 and ICodeUID_ICodeEPC time-slot rows carry identical constants.
constinit const NamespaceTable BuildNamespaceGh42{"BuildNamespaceGh42", kGh42Rows};

}  // namespace NamespaceTables
