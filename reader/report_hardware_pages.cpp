// Report blocks of the pages 0x10 to 0x41: hardware, SAM slots, CPU, stack firmware and the
// configuration pages that may be read and written.

#include <algorithm>

#include "reader/qsdm_vrx_reader.h"
#include "reader/reader_info_report.h"
#include "reader/reader_type_list.h"
#include "reader/report_text.h"

namespace {

// Bytes of a permission field: one bit per configuration page.
constexpr int kPermissionFieldBytes = 16;

// The caller masks frequency to 0 to 3, so the index stays in range. A value of 3 prints "unknown"
// unless bothIsKnown is set.
void AppendFrequency(std::string& text, int frequency, bool bothIsKnown) {
    static constexpr const char* kRegions[] = {"unknown", "EU", "FCC", "EU and FCC"};
    text += "\r\n\tFrequency Information:.";
    text += frequency == 3 && !bothIsKnown ? "unknown" : kRegions[frequency];
}

void AppendPermissions(std::string& text, const ReaderInfoPageData& page, const char* access,
                       const char* label) {
    // Bytes 0 and 1 hold a big-endian page count, and one permission bit follows per page.
    // Example: 20 pages need 3 bytes; 200 would need 25 and are capped at 16.
    const int pages = (page[0] << 8) | page[1];
    AppendFormatted(text, "Configuration Information for %s\r\n", access);
    AppendFormatted(text, "\tCFG Pages:.............%u\r\n", unsigned(pages));
    text += label;
    AppendHexBytes(text, &page[2], std::min((pages + 7) / 8, kPermissionFieldBytes));
    text += "\r\n";
}

}  // namespace

void QsdmVrxReport_ReaderInfo::ReportHardwareInfo(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x10, fromProtocolData);
    const ReaderInfo& info = reader_->GetReaderInfo();
    const std::uint32_t type = reader_->GetReaderType();
    text += "Hardware Information:\r\n";
    AppendFormatted(text, "\t0x%02X%02X - 0x%02X%02X - 0x%02X%02X", page[0], page[1], page[2],
                    page[3], page[4], page[5]);
    // Only the low two bits are kept, so AppendFrequency gets 0 to 3.
    const int frequency = page[6] & 0x03;
    if (IsOneOf(type, {50, 54, 62, 91, 94, 101, 130, 131, 140, 351, 607, 863})) {
        AppendFrequency(text, frequency, /*bothIsKnown=*/true);
    } else if (type == 55 || (type == 93 && info.rfcFirmwareVersion[0] >= 2)) {
        AppendFrequency(text, frequency, /*bothIsKnown=*/false);
    }
    if (IsOneOf(type, {91, 94, 101, 140, 351, 607, 863})) {
        // The lock state comes from bit 2 of additionalHardwareInfo[6] in the reader info, not
        // from this page.
        text += (info.additionalHardwareInfo[6] & 0x04) != 0 ? "   locked" : "   unlocked";
    }
    if (page[7] != 0) {
        text += "\r\n\tSupported Port Types:..";
        AppendPortTypeNames(text, page[7]);
    }
    if (type == 43) {
        AppendFormatted(text, "\r\n\tFunction Mode:.........%d", page[8]);
    } else if (type == 120) {
        AppendFormatted(text, "\r\n\tBattery Status:........%d", page[10]);
    }
    // Each optional part starts with its own line break, so this one line break closes whichever
    // part was written last.
    text += "\r\n";
}

void QsdmVrxReport_ReaderInfo::ReportSamInfo(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x11, fromProtocolData);
    text += "SAM Information:\r\n";
    AppendFormatted(text, "\tNumber of SAM Slots:...%u\r\n", unsigned{page[0]});
    // The slot count is printed as reported, but at most four slots are listed, from bytes 1 to 4.
    for (int slot = 1; slot <= std::min<int>(page[0], 4); ++slot) {
        const std::uint8_t state = page[slot];
        if ((state & 0x01) == 0) {
            AppendFormatted(text, "\t   - SAM socket %d is not used\r\n", slot);
            continue;
        }
        AppendFormatted(text, "\t   - SAM inserted in socket %d\r\n", slot);
        text += "\t\t Slot-Type: ";
        // The upper nibble names the slot type; values 0, 1 and 2 are named.
        switch (state >> 4) {
            case 0:
                text += "smartcard holder slot\r\n";
                break;
            case 1:
                text += "NXP SAM\r\n";
                break;
            case 2:
                text += "Infineon SAM\r\n";
                break;
            default:
                break;
        }
    }
}

void QsdmVrxReport_ReaderInfo::ReportRfcCpuInfo(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x12, fromProtocolData);
    // Bytes 4 to 7 form a big-endian size.
    const unsigned flashSize =
        (unsigned{page[4]} << 24) | (unsigned{page[5]} << 16) | (unsigned{page[6]} << 8) | page[7];
    text += "CPU Information of RF Communication Controller:\r\n";
    AppendFormatted(text, "\tManufacturer:...%d\r\n", page[0]);
    AppendFormatted(text, "\tType:...........0x%02X%02X\r\n", page[1], page[2]);
    AppendFormatted(text, "\tRevision:.......%d\r\n", page[3]);
    AppendFormatted(text, "\tFlash-Size:.....%u KB\r\n", flashSize);
}

void QsdmVrxReport_ReaderInfo::ReportRfStack(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x15, fromProtocolData);
    text += "Firmware Version of RF-Stack:\r\n";
    AppendFormatted(text, "\tSoftware Revision:.....%02d.%02d\r\n", page[0], page[1]);
    // The ISO 7816 stack version is printed only when byte 2 or 3 is non-zero.
    if (page[2] != 0 || page[3] != 0) {
        text += "\r\nFirmware Version of ISO 7816-Stack:\r\n";
        AppendFormatted(text, "\tSoftware Revision:.....%02d.%02d\r\n", page[2], page[3]);
    }
}

void QsdmVrxReport_ReaderInfo::ReportIdtStack(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x16, fromProtocolData);
    text += "Firmware Version of IDT-Stack:\r\n";
    AppendFormatted(text, "\tSoftware Revision:.....%02d.%02d\r\n", page[0], page[1]);
}

void QsdmVrxReport_ReaderInfo::ReportConfigReadPermissions(std::string& text,
                                                           bool fromProtocolData) {
    // Page 0x40 holds the read permissions and page 0x41 the write permissions, in the same
    // layout.
    AppendPermissions(text, PageData(0x40, fromProtocolData), "read", "\tCFG read permission:...");
}

void QsdmVrxReport_ReaderInfo::ReportConfigWritePermissions(std::string& text,
                                                            bool fromProtocolData) {
    AppendPermissions(text, PageData(0x41, fromProtocolData), "write", "\tCFG write permission:..");
}
