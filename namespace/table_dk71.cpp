// Parameter table of the HF reader type 75 ("RV VRX.DK71"), 16-byte configuration blocks. The
// reader keeps the layout of type 42 for what it has (serial, LAN and WLAN interfaces, two
// inputs, two outputs and one relay, the external multiplexer, three operating modes, ISO 15693
// and ICode UID/EPC), so its table is type 42's with the differences below.

#include "namespace/namespace_table_difference.h"
#include "namespace/namespace_tables.h"
#include "namespace/table_gh420_rows.h"

namespace NamespaceTables {
namespace {

// clang-format off
constexpr std::string_view kDk71RemovedNames[] = {
    "AccessProtection.Lock_CFG30_39",
    "AirInterface.Antenna.HF.Miscellaneous.Enable_DCPower",
    "AirInterface.Miscellaneous.HF.ICodeUID_ICodeEPC.ErrorHandling.WeakCollision",
    "AirInterface.Miscellaneous.HF.Modulation",
    "AirInterface.Miscellaneous.HF.ReceiverChannel",
    "AirInterface.Multiplexer.HF.External.Antenna.No2.ActiveTime",
    "AirInterface.Multiplexer.HF.External.Antenna.No3.ActiveTime",
    "AirInterface.Multiplexer.HF.External.Antenna.No4.ActiveTime",
    "AirInterface.Multiplexer.HF.External.Antenna.No5.ActiveTime",
    "AirInterface.Multiplexer.HF.External.Antenna.No6.ActiveTime",
    "AirInterface.Multiplexer.HF.External.Antenna.No7.ActiveTime",
    "AirInterface.Multiplexer.HF.External.Antenna.No8.ActiveTime",
    "DigitalIO.Input.No3.Mode",
    "DigitalIO.Input.No4.Mode",
    "DigitalIO.Miscellaneous.AFIAssignment",
    "DigitalIO.Output.No1.ReadEventActivation.AntennaNo",
    "DigitalIO.Relay.No1.ReadEventActivation.AntennaNo",
    "DigitalIO.Relay.No2.IdleFlashMode",
    "DigitalIO.Relay.No2.IdleMode",
    "DigitalIO.Relay.No2.ReadEventActivation.AntennaNo",
    "DigitalIO.Relay.No2.SettlingTime",
    "DigitalIO.Relay.No3.IdleFlashMode",
    "DigitalIO.Relay.No3.IdleMode",
    "DigitalIO.Relay.No3.ReadEventActivation.AntennaNo",
    "DigitalIO.Relay.No3.SettlingTime",
    "DigitalIO.Relay.No4.IdleFlashMode",
    "DigitalIO.Relay.No4.IdleMode",
    "DigitalIO.Relay.No4.ReadEventActivation.AntennaNo",
    "DigitalIO.Relay.No4.SettlingTime",
    "HostInterface.DataClock.Format",
    "HostInterface.Interfaces",
    "HostInterface.LAN.LocalHost.PortNumber",
    "HostInterface.Miscellaneous.ProtocolSelection",
    "OperatingMode.BufferedReadMode.DataSelector.Date",
    "OperatingMode.BufferedReadMode.DataSelector.EAS",
    "OperatingMode.BufferedReadMode.DataSelector.InputEvents",
    "OperatingMode.BufferedReadMode.EAS.AlarmMode",
    "OperatingMode.BufferedReadMode.EAS.TagType",
    "OperatingMode.BufferedReadMode.Filter.Enable_Input1Event",
    "OperatingMode.BufferedReadMode.Filter.Enable_Input2Event",
    "OperatingMode.BufferedReadMode.Filter.Enable_Input3Event",
    "OperatingMode.BufferedReadMode.Filter.Enable_Input4Event",
    "OperatingMode.BufferedReadMode.Filter.Enable_TimeoutEvent",
    "OperatingMode.BufferedReadMode.Filter.Enable_TriggerEvent",
    "OperatingMode.BufferedReadMode.Trigger.Source.Input.No3.HoldTime",
    "OperatingMode.BufferedReadMode.Trigger.Source.Input.No3.TriggerUse",
    "OperatingMode.BufferedReadMode.Trigger.Source.Input.No4.HoldTime",
    "OperatingMode.BufferedReadMode.Trigger.Source.Input.No4.TriggerUse",
    "OperatingMode.Miscellaneous.HF.ReaderSynchronization.Enable_Synchronization",
    "OperatingMode.Miscellaneous.HF.ReaderSynchronization.Is_Master",
    "OperatingMode.Miscellaneous.HF.ReaderSynchronization.RfOffCondition",
    "OperatingMode.Miscellaneous.HF.ReaderSynchronization.SwitchCondition",
    "OperatingMode.Miscellaneous.HF.ReaderSynchronization.SynchronizationTimeout",
    "OperatingMode.NotificationMode.DataSelector.Date",
    "OperatingMode.NotificationMode.DataSelector.EAS",
    "OperatingMode.NotificationMode.DataSelector.InputEvents",
    "OperatingMode.NotificationMode.EAS.AlarmMode",
    "OperatingMode.NotificationMode.EAS.TagType",
    "OperatingMode.NotificationMode.Filter.Enable_Input1Event",
    "OperatingMode.NotificationMode.Filter.Enable_Input2Event",
    "OperatingMode.NotificationMode.Filter.Enable_Input3Event",
    "OperatingMode.NotificationMode.Filter.Enable_Input4Event",
    "OperatingMode.NotificationMode.Filter.Enable_TimeoutEvent",
    "OperatingMode.NotificationMode.Filter.Enable_TriggerEvent",
    "OperatingMode.NotificationMode.GatePeopleCounter.Transmission.Destination.IPv4.IPAddress",
    "OperatingMode.NotificationMode.GatePeopleCounter.Transmission.Destination.PortNumber",
    "OperatingMode.NotificationMode.Transmission.DataSetsLimit",
    "OperatingMode.NotificationMode.Trigger.Source.Input.No3.HoldTime",
    "OperatingMode.NotificationMode.Trigger.Source.Input.No3.TriggerUse",
    "OperatingMode.NotificationMode.Trigger.Source.Input.No4.HoldTime",
    "OperatingMode.NotificationMode.Trigger.Source.Input.No4.TriggerUse",
    "OperatingMode.ScanMode.DataSelector.Date",
    "OperatingMode.ScanMode.DataSelector.EAS",
    "OperatingMode.ScanMode.DataSelector.InputEvents",
    "OperatingMode.ScanMode.EAS.AlarmMode",
    "OperatingMode.ScanMode.EAS.TagType",
    "OperatingMode.ScanMode.Trigger.Source.Input.No3.HoldTime",
    "OperatingMode.ScanMode.Trigger.Source.Input.No3.TriggerUse",
    "OperatingMode.ScanMode.Trigger.Source.Input.No4.HoldTime",
    "OperatingMode.ScanMode.Trigger.Source.Input.No4.TriggerUse",
    "PeripheralDevice.GatePeopleCounter.BusAddr1.Output.No1.ReadEventActivation.AntennaNo",
    "PeripheralDevice.GatePeopleCounter.BusAddr1.Output.No2.ReadEventActivation.AntennaNo",
    "PeripheralDevice.GatePeopleCounter.BusAddr1.Output.No3.ReadEventActivation.AntennaNo",
    "PeripheralDevice.GatePeopleCounter.BusAddr2.Output.No1.ReadEventActivation.AntennaNo",
    "PeripheralDevice.GatePeopleCounter.BusAddr2.Output.No2.ReadEventActivation.AntennaNo",
    "PeripheralDevice.GatePeopleCounter.BusAddr2.Output.No3.ReadEventActivation.AntennaNo",
    "PeripheralDevice.GatePeopleCounter.BusAddr3.Output.No1.ReadEventActivation.AntennaNo",
    "PeripheralDevice.GatePeopleCounter.BusAddr3.Output.No2.ReadEventActivation.AntennaNo",
    "PeripheralDevice.GatePeopleCounter.BusAddr3.Output.No3.ReadEventActivation.AntennaNo",
    "PeripheralDevice.GatePeopleCounter.Mode.EnableHBN",
    "PeripheralDevice.GatePeopleCounter.Mode.EnableIO",
    "PeripheralDevice.GatePeopleCounter.Mode.EnableNotifyCounter",
    "PeripheralDevice.Output.SettlingTime",
    "Transponder.Driver.HF.EPC_Class1Gen2",
    "Transponder.Driver.HF.ICode1",
    "Transponder.Driver.HF.Microchip_MCRF45x",
    "Transponder.HF.CustomerCommandOptions.EM_Microelectronic.StorageQuiet",
    "Transponder.HF.CustomerCommandOptions.Infineon.ReadWrite_Commands",
    "Transponder.HF.CustomerCommandOptions.NXP.FastReturnLink",
    "Transponder.HF.CustomerCommandOptions.NXP.InventoryReadBlock",
    "Transponder.HF.CustomerCommandOptions.NXP.InventoryReadPage",
    "Transponder.HF.CustomerCommandOptions.NXP.LongRangeCommand",
    "Transponder.HF.CustomerCommandOptions.STMicroelectronics.FastCommands",
    "Transponder.HF.CustomerCommandOptions.STMicroelectronics.InitiateInventory",
    "Transponder.HF.CustomerCommandOptions.Texas_Instruments.FastSID",
    "Transponder.HF.CustomerCommandOptions.Texas_Instruments.InventoryReadBlock",
    "Transponder.HF.EPC_Class1Gen2.Anticollision.Session",
    "Transponder.HF.ICode1.Anticollision.MaximalTimeslots",
    "Transponder.HF.ICode1.Anticollision.MinimalTimeslots",
    "Transponder.HF.ICode1.LinkRate.FastMode",
    "Transponder.HF.ICode1.Miscellaneous.EASLevel",
    "Transponder.HF.ICode1.SelectionMask.ApplicationIdentifier",
    "Transponder.HF.ICode1.SelectionMask.FamilyCode",
    "Transponder.HF.ISO_15693.LinkRate.DataCoding",
    "Transponder.HF.ISO_15693.Miscellaneous.CommandBreak",
    "Transponder.HF.ISO_15693.SelectionMask.AFI2",
    "Transponder.HF.ISO_15693.SelectionMask.AFI3",
    "Transponder.HF.ISO_15693.SelectionMask.AFI4",
};

// A six-bit output power, and the multiplexer's channel settings next to its first antenna.
constexpr NamespaceRow kDk71MovedRows[] = {
    {"AirInterface.Antenna.HF.No1.OutputPower", "03 03 03 02 01 00 06"},
    {"AirInterface.Multiplexer.HF.External.InputChannelMode", "03 03 15 04 01 00 00"},
    {"AirInterface.Multiplexer.HF.External.NoOfOutputChannels", "03 03 15 05 01 00 00"},
};

// What type 42 lacks: the receiver sensitivity, the multiplexer's switch condition, output 2
// (whose settling time is output 1's: the two outputs share one) and the ICode UID/EPC time
// slots.
constexpr NamespaceRow kDk71AddedRows[] = {
    {"AirInterface.Miscellaneous.HF.ReceiverSensitivity", "03 03 20 08 01 04 03"},
    {"AirInterface.Multiplexer.HF.External.SwitchCondition", "03 03 15 00 01 01 01"},
    {"DigitalIO.Output.No2.IdleFlashMode", "03 03 02 02 01 04 02"},
    {"DigitalIO.Output.No2.IdleMode", "03 03 02 00 01 04 02"},
    {"DigitalIO.Output.No2.SettlingTime", "03 03 02 08 02 00 00"},
    {"Transponder.HF.ICodeUID_ICodeEPC.Anticollision.MaximalTimeslots", "03 03 05 00 01 04 03"},
    {"Transponder.HF.ICodeUID_ICodeEPC.Anticollision.MinimalTimeslots", "03 03 05 00 01 00 03"},
};
// clang-format on

constexpr auto kDk71Rows =
    ApplyNamespaceDifference<174>(kGh420Rows, {kDk71RemovedNames, kDk71MovedRows, kDk71AddedRows});

}  // namespace

// Points at kDk71Rows, a constexpr array of static storage, so the span stays valid for the whole
// run; constinit makes any initialiser that would need start-up code a build error. The rows are
// kGh420Rows with each removed name skipped, each moved row replacing the base row of the same
// name in its sorted place, and the added rows merged in by name. With 118 removed and 7 added
// names, the stated 174 rows hold only if kGh420Rows has 285, else the build stops. At 174 rows
// the builder runs as Part1 with 150 rows and Part2 with 24.
constinit const NamespaceTable BuildNamespaceDk71{"BuildNamespaceDk71", kDk71Rows};

}  // namespace NamespaceTables
