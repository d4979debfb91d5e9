// Parameter tables of one family of ISO 14443 readers in 16-byte configuration blocks:
// 89 ("RV KDR16.xx"), 113 ("RV KDR21.xx"), 111 ("RV KDR17.xx") and 112
// ("VORN doorWISE highEnd"). Where two of them hold a name they hold it at the same place, so
// type 89 has the full table, types 113 and 111 are built from it and type 112 from type 111.
// The rows of types 111 and 112 in blocks 16, 17, 40 and 41 lie past the 16 blocks that
// type 111 declares, but inside the configuration image.

#include "namespace/namespace_table_difference.h"
#include "namespace/namespace_tables.h"

namespace NamespaceTables {
namespace {

// clang-format off
constexpr NamespaceRow kKdr16Rows[] = {
    {"AccessProtection.CryptoMode", "03 03 01 04 01 00 01"},
    {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
    {"HostInterface.Serial.Baudrate", "03 03 01 02 01 00 00"},
    {"HostInterface.Serial.BusAddress", "03 03 01 00 01 00 00"},
    {"HostInterface.Serial.Databits", "03 03 01 03 01 02 01"},
    {"HostInterface.Serial.Parity", "03 03 01 03 01 00 02"},
    {"HostInterface.Serial.Stopbits", "03 03 01 03 01 03 01"},
    {"OperatingMode.EMVco", "03 03 12 00 01 00 01"},
    {"OperatingMode.HostMode.Filter.ResponseMode", "03 03 05 11 01 00 01"},
    {"OperatingMode.HostMode.InventoryAbortCondition", "03 03 05 11 01 03 01"},
    {"OperatingMode.Mode", "03 03 01 13 01 00 00"},
    {"OperatingMode.ScanMode.Filter.ResponseMode", "03 03 05 11 01 00 01"},
    {"OperatingMode.ScanMode.Interface", "03 03 01 11 01 00 03"},
    {"PowerManagement.Mode", "03 03 13 00 01 00 00"},
    {"PowerManagement.WakeUpPulse", "03 03 13 01 01 00 00"},
    {"Transponder.Anticollision.Enable", "03 03 05 11 01 02 01"},
    {"Transponder.Driver.HF.ISO_14443.Drivers", "03 03 03 02 02 00 00"},
    {"Transponder.Driver.HF.ISO_14443.TypeA.MifareStandard", "03 03 03 03 01 00 01"},
    {"Transponder.Driver.HF.ISO_14443.TypeA.MifareUltraLight", "03 03 03 03 01 02 01"},
    {"Transponder.Driver.HF.ISO_14443.TypeA.Part4", "03 03 03 03 01 03 01"},
    {"Transponder.Driver.HF.ISO_14443.TypeA.my_d_Proximity_SLE55Rxx", "03 03 03 03 01 01 01"},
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
    {"Transponder.HF.ISO_14443.TypeA.UID_Order", "03 03 03 13 01 07 01"},
    {"Transponder.HF.ISO_14443.TypeB.SelectionMask.AFI", "03 03 04 08 01 00 00"},
};

// Names that type 113 drops from the type 89 rows. In kKdr16Rows, the ScanMode and HostMode
// ResponseMode names share bit 0 of block 5 byte 11, so dropping the ScanMode one leaves that bit
// with a single name. The operating mode and scan interface go as well. So do the crypto mode, the
// wake-up pulse and the driver bit at block 3 byte 3 bit 1.
constexpr std::string_view kKdr21Removed[] = {
    "AccessProtection.CryptoMode",
    "OperatingMode.Mode",
    "OperatingMode.ScanMode.Filter.ResponseMode",
    "OperatingMode.ScanMode.Interface",
    "PowerManagement.WakeUpPulse",
    "Transponder.Driver.HF.ISO_14443.TypeA.my_d_Proximity_SLE55Rxx",
};
// Type 113's own rows. Output power is block 3 byte 8. The interface selection is block 1 byte 12,
// the same place type 111 gives it. EMV is block 12 byte 1, next to the OperatingMode.EMVco bit in
// byte 0.
constexpr NamespaceRow kKdr21Added[] = {
    {"AirInterface.Antenna.HF.No1.OutputPower", "03 03 03 08 01 00 00"},
    {"HostInterface.Interfaces", "03 03 01 12 01 00 00"},
    {"OperatingMode.EMV", "03 03 12 01 01 00 00"},
};
// 39 is the 42 type 89 rows, less 6, plus 3. The empty braces leave the moved list empty, since no
// row here changes its place.
constexpr auto kKdr21Rows =
    ApplyNamespaceDifference<39>(kKdr16Rows, {kKdr21Removed, {}, kKdr21Added});

// Type 111 drops only the two scan-mode names, so the host-mode response bit, the operating mode
// and both power management rows stay.
constexpr std::string_view kKdr17Removed[] = {
    "OperatingMode.ScanMode.Filter.ResponseMode",
    "OperatingMode.ScanMode.Interface",
};
// Block 16 byte 4 holds three single-bit settings: credit display at bit 0, payment
// acknowledgement at bit 1 and the multidrop device address at bit 2. In block 41, byte 4 carries
// the keepalive switch at bit 0 and the DHCP switch at bit 7. The four-byte subnet mask and
// gateway address take bytes 0-3 and 6-9, on either side of the one-byte retransmission count at
// byte 5.
constexpr NamespaceRow kKdr17Added[] = {
    // The LAN interface, the IrDA access password, the multidrop bus and payment.
    {"HostInterface.Interfaces", "03 03 01 12 01 00 00"},
    {"HostInterface.IrDA.AccessPassword.Enable", "03 03 16 11 01 00 01"},
    {"HostInterface.IrDA.AccessPassword.Password", "03 03 16 07 04 00 00"},
    {"HostInterface.LAN.IPv4.Enable_DHCP", "03 03 41 04 01 07 01"},
    {"HostInterface.LAN.IPv4.GatewayAddress", "03 03 41 06 04 00 00"},
    {"HostInterface.LAN.IPv4.IPAddress", "03 03 40 00 04 00 00"},
    {"HostInterface.LAN.IPv4.SubnetMask", "03 03 41 00 04 00 00"},
    {"HostInterface.LAN.Keepalive.Enable", "03 03 41 04 01 00 01"},
    {"HostInterface.LAN.Keepalive.IdleTime", "03 03 41 10 02 00 00"},
    {"HostInterface.LAN.Keepalive.IntervalTime", "03 03 41 12 02 00 00"},
    {"HostInterface.LAN.Keepalive.RetransmissionCount", "03 03 41 05 01 00 00"},
    {"HostInterface.LAN.PortNumber", "03 03 40 08 02 00 00"},
    {"HostInterface.MultiDropBus.DeviceAddress", "03 03 16 04 01 02 01"},
    {"HostInterface.MultiDropBus.TerminalID", "03 03 16 00 04 00 00"},
    {"OperatingMode.Payment.Interface", "03 03 16 12 01 00 00"},
    {"OperatingMode.Payment.girogo.AutomaticAccountReconciliation.TransactionLimit", "03 03 17 00 02 00 00"},
    {"OperatingMode.Payment.girogo.CreditDisplay", "03 03 16 04 01 00 01"},
    {"OperatingMode.Payment.girogo.Functions", "03 03 16 13 01 00 00"},
    {"OperatingMode.Payment.girogo.MerchantReferenceNo", "03 03 17 02 06 00 00"},
    {"OperatingMode.Payment.girogo.PaymentAck", "03 03 16 04 01 01 01"},
    {"OperatingMode.Payment.girogo.SmartCard.Enable", "03 03 16 06 01 00 01"},
};
// 61 is the 42 type 89 rows, less 2, plus 21.
constexpr auto kKdr17Rows =
    ApplyNamespaceDifference<61>(kKdr16Rows, {kKdr17Removed, {}, kKdr17Added});

// Names that type 112 drops from the type 111 rows. Three come from type 89: the operating mode
// and both power management rows. The rest were added for type 111. The keepalive switch, interval
// and retransmission count stay, while the idle time goes.
constexpr std::string_view kDoorWiseHighEndRemoved[] = {
    "HostInterface.Interfaces",
    "HostInterface.IrDA.AccessPassword.Enable",
    "HostInterface.IrDA.AccessPassword.Password",
    "HostInterface.LAN.Keepalive.IdleTime",
    "HostInterface.MultiDropBus.DeviceAddress",
    "OperatingMode.Mode",
    "OperatingMode.Payment.Interface",
    "OperatingMode.Payment.girogo.Functions",
    "OperatingMode.Payment.girogo.SmartCard.Enable",
    "PowerManagement.Mode",
    "PowerManagement.WakeUpPulse",
};
// Payment confirmation is bit 6 of block 16 byte 4, beside the credit display and acknowledgement
// bits that stay there. EMV takes the same place as on type 113.
constexpr NamespaceRow kDoorWiseHighEndAdded[] = {
    {"OperatingMode.EMV", "03 03 12 01 01 00 00"},
    {"OperatingMode.Payment.girogo.ConfirmPayment", "03 03 16 04 01 06 01"},
};
// 52 is the 61 type 111 rows, less 11, plus 2. Building on kKdr17Rows rather than kKdr16Rows
// carries over type 111's removal of the two scan-mode names.
constexpr auto kDoorWiseHighEndRows =
    ApplyNamespaceDifference<52>(kKdr17Rows, {kDoorWiseHighEndRemoved, {}, kDoorWiseHighEndAdded});
// clang-format on

}  // namespace

constinit const NamespaceTable BuildNamespaceKdr16{"BuildNamespaceKdr16", kKdr16Rows};
constinit const NamespaceTable BuildNamespaceKdr21{"BuildNamespaceKdr21", kKdr21Rows};
constinit const NamespaceTable BuildNamespaceKdr17{"BuildNamespaceKdr17", kKdr17Rows};
// As with the other three tables, the label string matches the variable's name.
constinit const NamespaceTable BuildNamespaceDoorWiseHighEnd{"BuildNamespaceDoorWiseHighEnd",
                                                             kDoorWiseHighEndRows};

}  // namespace NamespaceTables
