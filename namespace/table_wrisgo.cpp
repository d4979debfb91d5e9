// Parameter table of the UHF reader type 140 ("RV WrisGo compact"), in 64-byte
// configuration blocks. The destination host name of the scan mode runs on into the next block
// and covers the destination port number, which the reader keeps in its 54th and 55th bytes.

#include "namespace/namespace_tables.h"

namespace NamespaceTables {
namespace {

// clang-format off
constexpr NamespaceRow kWrisGoRows[] = {
    {"AccessProtection.Lock_CFG0", "03 03 00 08 01 00 01"},
    {"AccessProtection.Lock_CFG1", "03 03 00 08 01 01 01"},
    {"AccessProtection.Lock_CFG10", "03 03 00 09 01 02 01"},
    {"AccessProtection.Lock_CFG11", "03 03 00 09 01 03 01"},
    {"AccessProtection.Lock_CFG12", "03 03 00 09 01 04 01"},
    {"AccessProtection.Lock_CFG2", "03 03 00 08 01 02 01"},
    {"AccessProtection.Lock_CFG3", "03 03 00 08 01 03 01"},
    {"AccessProtection.Lock_CFG4", "03 03 00 08 01 04 01"},
    {"AccessProtection.Lock_CFG5", "03 03 00 08 01 05 01"},
    {"AccessProtection.Lock_CFG6", "03 03 00 08 01 06 01"},
    {"AccessProtection.Lock_CFG7", "03 03 00 08 01 07 01"},
    {"AccessProtection.Lock_CFG8", "03 03 00 09 01 00 01"},
    {"AccessProtection.Lock_CFG9", "03 03 00 09 01 01 01"},
    {"AccessProtection.Password", "03 03 00 00 04 00 00"},
    {"AirInterface.Antenna.UHF.No1.OutputPower", "03 03 03 06 01 00 00"},
    {"AirInterface.Antenna.UHF.No1.RSSIFilter", "03 03 03 07 01 00 00"},
    {"AirInterface.Region.UHF.Regulation", "03 03 03 00 01 00 00"},
    {"AirInterface.TimeLimit", "03 03 01 08 01 00 00"},
    {"Barcode.TimeLimit", "03 03 01 09 01 00 00"},
    {"Device.Identifier.ScannerID", "03 03 12 00 30 00 00"},
    {"DigitalIO.Button.Left.Enable_PowerOff", "03 03 11 02 01 00 01"},
    {"DigitalIO.Button.Left.Function", "03 03 11 03 01 00 06"},
    {"DigitalIO.Button.Right.Enable_PowerOff", "03 03 11 04 01 00 01"},
    {"DigitalIO.Button.Right.Function", "03 03 11 05 01 00 06"},
    {"DigitalIO.Button.Trigger.Enable_UnlockTrigger", "03 03 11 01 01 00 01"},
    {"DigitalIO.Signaler.Buzzer.ActivationSources", "03 03 01 13 01 00 00"},
    {"DigitalIO.Signaler.Vibrator.ActivationSources", "03 03 01 14 01 00 00"},
    {"HostInterface.Bluetooth.DeviceAddress", "03 03 04 00 06 00 00"},
    {"HostInterface.Bluetooth.DeviceName", "03 03 04 30 32 00 00"},
    {"HostInterface.Bluetooth.PIN", "03 03 04 06 16 00 00"},
    {"HostInterface.WLAN.FrequencyBand", "03 03 05 00 01 00 00"},
    {"HostInterface.WLAN.IPv4.DNS1", "03 03 05 20 04 00 00"},
    {"HostInterface.WLAN.IPv4.DNS2", "03 03 05 24 04 00 00"},
    {"HostInterface.WLAN.IPv4.Enable_DHCP", "03 03 05 05 01 00 01"},
    {"HostInterface.WLAN.IPv4.GatewayAddress", "03 03 05 16 04 00 00"},
    {"HostInterface.WLAN.IPv4.IPAddress", "03 03 05 06 04 00 00"},
    {"HostInterface.WLAN.IPv4.PortNumber", "03 03 05 10 02 00 00"},
    {"HostInterface.WLAN.IPv4.SubnetMask", "03 03 05 12 04 00 00"},
    {"HostInterface.WLAN.Security.EAP.Enable_OKC", "03 03 08 61 01 00 01"},
    {"HostInterface.WLAN.Security.EAP.InnerMethod", "03 03 08 01 01 00 00"},
    {"HostInterface.WLAN.Security.EAP.Method", "03 03 08 00 01 00 00"},
    {"HostInterface.WLAN.Security.EAP.UserID", "03 03 08 02 17 00 00"},
    {"HostInterface.WLAN.Security.EAP.UserPassword", "03 03 08 19 17 00 00"},
    {"HostInterface.WLAN.Security.ServiceSetIdentifier.SSID", "03 03 06 00 33 00 00"},
    {"HostInterface.WLAN.Security.WPA2.Key", "03 03 07 00 62 00 00"},
    {"OperatingMode.ScanMode.DataSelector.IDD", "03 03 02 37 01 00 01"},
    {"OperatingMode.ScanMode.DataSelector.InputEvents", "03 03 02 38 01 00 01"},
    {"OperatingMode.ScanMode.DataSelector.ScannerID", "03 03 02 38 01 02 01"},
    {"OperatingMode.ScanMode.DataSelector.Selector", "03 03 02 37 03 00 00"},
    {"OperatingMode.ScanMode.DataSource.Engine", "03 03 01 10 02 00 00"},
    {"OperatingMode.ScanMode.Interface", "03 03 01 12 01 00 00"},
    {"OperatingMode.ScanMode.Transmission.Destination.IPv4.Hostname", "03 03 09 07 59 00 00"},
    {"OperatingMode.ScanMode.Transmission.Destination.IPv4.IPAddress", "03 03 09 03 04 00 00"},
    {"OperatingMode.ScanMode.Transmission.Destination.Mode", "03 03 09 01 01 00 00"},
    {"OperatingMode.ScanMode.Transmission.Destination.PortNumber", "03 03 09 60 02 00 00"},
    {"OperatingMode.ScanMode.Transmission.Timeout", "03 03 09 00 01 00 00"},
    {"PowerManagement.PowerOnTime", "03 03 01 02 02 00 00"},
};
// clang-format on

}  // namespace

// Binds type 140's table under the variable's own name, with constant initialization enforced by
// constinit, so start-up code elsewhere finds it filled. Unlike types 63 and 62, these rows are
// written out in full rather than derived from another table. They keep the byte order of their
// names, with Lock_CFG10 to Lock_CFG12 ahead of Lock_CFG2. The Hostname and PortNumber rows
// overlap, so a change to either row has to take the other into account. InputEvents and ScannerID
// differ only in their sixth field.
constinit const NamespaceTable BuildNamespaceWrisGo{"BuildNamespaceWrisGo", kWrisGoRows};

}  // namespace NamespaceTables
