// Report blocks of the LAN pages 0x50 to 0x53 and the WLAN pages 0x54 to 0x57. The first
// byte of every page is the network's shared byte: bit 0 an IPv6 channel is present, bit 1
// an IPv4 channel; bits 2 and 3 switch them off; bits 4 and 5 take their addresses from DHCP.

#include "reader/reader_info_report.h"
#include "reader/report_text.h"

namespace {

// ReportAddress tests these bits by name, while ReportMac uses the same layout arithmetically.
constexpr std::uint8_t kIpv6Present = 0x01;
constexpr std::uint8_t kIpv4Present = 0x02;
constexpr std::uint8_t kIpv6Disabled = 0x04;
constexpr std::uint8_t kIpv4Disabled = 0x08;
constexpr std::uint8_t kIpv6Dhcp = 0x10;
constexpr std::uint8_t kIpv4Dhcp = 0x20;

}  // namespace

void QsdmVrxReport_ReaderInfo::ReportMac(std::string& text, std::uint8_t page, const char* network,
                                         bool lan, bool fromProtocolData) {
    const ReaderInfoPageData data = PageData(page, fromProtocolData);
    const std::uint8_t flags = data[0];
    // The network heading is written only for protocol data.
    if (fromProtocolData) {
        AppendFormatted(text, "%s-Information\n", network);
    }
    // The MAC line appears only when at least one channel is present.
    if ((flags & 0x03) != 0) {
        // Shifting the present bits left by 2 lines them up with their disable bits. Example:
        // flags 0x0A has IPv4 present (0x02), which shifts to 0x08, and 0x08 is set, so the
        // network reads as disabled.
        if ((flags & ((flags & 0x03) << 2)) != 0) {
            AppendFormatted(text, "\t%s disabled", network);
        } else {
            AppendFormatted(text, "\tMAC-Address:...........%02X:%02X:%02X:%02X:%02X:%02X", data[1],
                            data[2], data[3], data[4], data[5], data[6]);
        }
    }
    text += "\r\n";
    // Only LAN pages decode byte 7. Bit 0 means auto-negotiation is off, and only then are the
    // duplex (bit 1) and speed (bit 2) lines written.
    if (lan && (data[7] & 0x01) != 0) {
        text += "\tAuto-Negotiation:......Off\r\n";
        text += (data[7] & 0x02) != 0 ? "\tDuplexmode:............Full Duplex\r\n"
                                      : "\tDuplexmode:............Half Duplex\r\n";
        text += (data[7] & 0x04) != 0 ? "\tSpeed:.................100 Mbit\r\n"
                                      : "\tSpeed:.................10 Mbit\r\n";
    }
}

void QsdmVrxReport_ReaderInfo::ReportAddress(std::string& text, std::uint8_t page,
                                             const char* network, const char* what,
                                             bool fromProtocolData) {
    const ReaderInfoPageData data = PageData(page, fromProtocolData);
    const std::uint8_t flags = data[0];
    // The IPv4 address is in bytes 1 to 4 and the IPv6 address in bytes 5 to 20.
    const std::uint8_t* ipv4 = &data[1];
    const std::uint8_t* ipv6 = &data[5];
    if (fromProtocolData) {
        AppendFormatted(text, "%s-Information\n", network);
    }
    // A disabled channel takes precedence over DHCP, and DHCP takes precedence over the literal
    // address; IPv6 is checked the same way below.
    if ((flags & kIpv4Present) != 0) {
        if ((flags & kIpv4Disabled) != 0) {
            text += "\tIPv4-Channel disabled";
        } else if ((flags & kIpv4Dhcp) != 0) {
            AppendFormatted(text, "\tIPv4-%s:..[DHCP]..", what);
        } else {
            AppendFormatted(text, "\tIPv4-%s:..........%d.%d.%d.%d", what, ipv4[0], ipv4[1],
                            ipv4[2], ipv4[3]);
        }
    }
    if ((flags & kIpv6Present) != 0) {
        if ((flags & kIpv6Disabled) != 0) {
            text += "\tIPv6-Channel disabled";
        } else if ((flags & kIpv6Dhcp) != 0) {
            AppendFormatted(text, "\tIPv6-%s:..[DHCP]..", what);
        } else {
            AppendFormatted(text, "\tIPv6-%s:..........", what);
            // The address is printed as eight groups of two bytes each. Example: 0x20, 0x01 prints
            // as "2001".
            for (int group = 0; group < 8; ++group) {
                AppendFormatted(text, group == 0 ? "%02X%02X" : ":%02X%02X", ipv6[2 * group],
                                ipv6[2 * group + 1]);
            }
        }
    }
    text += "\r\n";
}

void QsdmVrxReport_ReaderInfo::ReportLanMac(std::string& text, bool fromProtocolData) {
    // Each wrapper below binds one page number, network name and label to ReportMac or
    // ReportAddress: 0x50–0x53 for LAN and 0x54–0x57 for WLAN.
    ReportMac(text, 0x50, "LAN", /*lan=*/true, fromProtocolData);
}
void QsdmVrxReport_ReaderInfo::ReportLanAddress(std::string& text, bool fromProtocolData) {
    ReportAddress(text, 0x51, "LAN", "Address", fromProtocolData);
}
void QsdmVrxReport_ReaderInfo::ReportLanNetmask(std::string& text, bool fromProtocolData) {
    ReportAddress(text, 0x52, "LAN", "Netmask", fromProtocolData);
}
void QsdmVrxReport_ReaderInfo::ReportLanGateway(std::string& text, bool fromProtocolData) {
    ReportAddress(text, 0x53, "LAN", "Gateway", fromProtocolData);
}
void QsdmVrxReport_ReaderInfo::ReportWlanMac(std::string& text, bool fromProtocolData) {
    ReportMac(text, 0x54, "WLAN", /*lan=*/false, fromProtocolData);
}
void QsdmVrxReport_ReaderInfo::ReportWlanAddress(std::string& text, bool fromProtocolData) {
    ReportAddress(text, 0x55, "WLAN", "Address", fromProtocolData);
}
void QsdmVrxReport_ReaderInfo::ReportWlanNetmask(std::string& text, bool fromProtocolData) {
    ReportAddress(text, 0x56, "WLAN", "Netmask", fromProtocolData);
}
void QsdmVrxReport_ReaderInfo::ReportWlanGateway(std::string& text, bool fromProtocolData) {
    ReportAddress(text, 0x57, "WLAN", "Gateway", fromProtocolData);
}
