// The report as a whole: which pages it prints, in which order, from which source.

#include "reader/reader_info_report.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "datamodel/error_codes.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsdm_vrx_reader.h"

namespace {

using PageReport = void (QsdmVrxReport_ReaderInfo::*)(std::string&, bool);

// Ties a page number to the member that prints its block, called through a pointer to member so
// that one loop serves every page.
struct PageEntry {
    std::uint8_t page;
    PageReport report;
};

using R = QsdmVrxReport_ReaderInfo;

// In the order of the report.
constexpr PageEntry kControllerPages[] = {
    {0x00, &R::ReportRfcFirmware},
    {0x01, &R::ReportAccFirmware},
    {0x02, &R::ReportUsbFirmware},
    {0x03, &R::ReportFpgaFirmware},
    {0x04, &R::ReportFirmwareFunctions},
    {0x05, &R::ReportRfcBootloader},
    {0x06, &R::ReportKeyboardController},
    {0x07, &R::ReportIoUnit},
    {0x08, &R::ReportTransponderTypes},
    {0x09, &R::ReportWlanModule},
    {0x0A, &R::ReportBluetoothFirmware},
    {0x0B, &R::ReportBarcodeFirmware},
    {0x10, &R::ReportHardwareInfo},
    {0x11, &R::ReportSamInfo},
    {0x12, &R::ReportRfcCpuInfo},
    {0x15, &R::ReportRfStack},
    {0x16, &R::ReportIdtStack},
    {0x40, &R::ReportConfigReadPermissions},
    {0x41, &R::ReportConfigWritePermissions},
};
// The MAC page must stay first, because ReportAll picks it out by position and shows it even when
// the addresses are hidden.
constexpr PageEntry kLanPages[] = {
    {0x50, &R::ReportLanMac},
    {0x51, &R::ReportLanAddress},
    {0x52, &R::ReportLanNetmask},
    {0x53, &R::ReportLanGateway},
};
constexpr PageEntry kWlanPages[] = {
    {0x54, &R::ReportWlanMac},
    {0x55, &R::ReportWlanAddress},
    {0x56, &R::ReportWlanNetmask},
    {0x57, &R::ReportWlanGateway},
};
constexpr PageEntry kDevicePages[] = {
    {0x60, &R::ReportInputOutput},
    {0x61, &R::ReportPeripheralDevices},
    {0x80, &R::ReportDeviceInfo},
    {0x81, &R::ReportScannerId},
};

// A network's channel (IPv6 in bit 0, IPv4 in bit 1) that is present but switched off (bits
// 2 and 3) hides the network's addresses.
bool PresentChannelDisabled(std::uint8_t flags) {
    // (flags & 3) << 2 moves each present bit onto its disabled bit. For example, 0x0A (IPv4
    // present, bit 3 set) gives 0x08 and hides the addresses, while 0x06 gives 0, because bit 2
    // pairs with bit 0, which is clear.
    return (flags & ((flags & 3) << 2)) != 0;
}

}  // namespace

int QsdmVrxReport_ReaderInfo::ReportPage(std::uint8_t page, std::string& text) {
    if (reader_ == nullptr) {
        return kQsdmErrNullPointer;
    }
    // 0xFF prints the whole report from the record, not from the protocol data, and returns 0 even
    // when no page was read.
    if (page == 0xFF) {
        ReportAll(text);
        return kQsdmOk;
    }
    // An unread page, or a page that the record does not keep, appends nothing and still returns
    // 0.
    if (!reader_->GetReaderInfo().WasRead(page)) {
        return kQsdmOk;
    }
    // Page numbers are unique across the four groups, so at most one block is printed, although
    // every group is searched.
    for (const auto& group :
         {std::span<const PageEntry>(kControllerPages), std::span<const PageEntry>(kLanPages),
          std::span<const PageEntry>(kWlanPages), std::span<const PageEntry>(kDevicePages)}) {
        const auto entry = std::ranges::find(group, page, &PageEntry::page);
        if (entry != group.end()) {
            (this->*entry->report)(text, /*fromProtocolData=*/true);
        }
    }
    return kQsdmOk;
}

void QsdmVrxReport_ReaderInfo::ReportAll(std::string& text) {
    if (reader_ == nullptr) {
        return;
    }
    const ReaderInfo& info = reader_->GetReaderInfo();
    for (const PageEntry& entry : kControllerPages) {
        if (info.WasRead(entry.page)) {
            // Page 0x00 opens the report without a leading LF, and every later block gets one as
            // its separator. When page 0x00 was not read, the first block printed still starts
            // with LF.
            if (entry.page != 0x00) {
                text += "\n";
            }
            (this->*entry.report)(text, false);
        }
    }
    const auto reportNetwork = [&](std::span<const PageEntry> pages, const char* heading,
                                   std::uint8_t flags) {
        // A network none of whose pages were read prints neither its heading nor any block.
        if (std::ranges::none_of(pages, [&](const PageEntry& e) { return info.WasRead(e.page); })) {
            return;
        }
        text += "\n";
        text += heading;
        const bool addressesShown = !PresentChannelDisabled(flags);
        for (const PageEntry& entry : pages) {
            // The MAC block prints whenever its page was read; the three address blocks also
            // depend on the flags.
            const bool isMac = &entry == &pages.front();
            if (info.WasRead(entry.page) && (isMac || addressesShown)) {
                (this->*entry.report)(text, false);
            }
        }
    };
    // lanFlags holds byte 0 of whichever LAN page was stored last, since all four pages write it.
    reportNetwork(kLanPages, "LAN-Information\n", info.lanFlags);
    reportNetwork(kWlanPages, "WLAN-Information\n", info.wlanFlags);
    // Each device block is preceded by LF, including the first one, after the network sections.
    for (const PageEntry& entry : kDevicePages) {
        if (info.WasRead(entry.page)) {
            text += "\n";
            (this->*entry.report)(text, false);
        }
    }
}

ReaderInfoPageData QsdmVrxReport_ReaderInfo::PageData(std::uint8_t page,
                                                      bool fromProtocolData) const {
    if (!fromProtocolData) {
        return PageFromRecord(reader_->GetReaderInfo(), page);
    }
    ReaderInfoPageData data{};
    // Page 0x00 is the one answer that also leaves the software version behind.
    const char* field =
        page == 0x00 ? protocol_data::kSoftwareVersion : protocol_data::kReaderInfoData;
    // Page 0x00 takes 16 bytes from the software-version field, and the other pages take 30 bytes
    // from kReaderInfoData; bytes 16 to 29 of page 0x00 stay zero.
    const int length = page == 0x00 ? 16 : kReaderInfoPageSize;
    // A failed read gives an all-zero page rather than partly filled bytes.
    if (reader_->GetDataById(field, data.data(), length) < 0) {
        data.fill(0);
    }
    return data;
}
