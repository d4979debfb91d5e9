// Report blocks of the pages 0x60 to 0x81: input/output capabilities, peripheral devices,
// serial number and licensed options, scanner identifier.

#include <algorithm>

#include "reader/qsdm_vrx_reader.h"
#include "reader/reader_info_report.h"
#include "reader/report_text.h"

namespace {

// Device types 1 and 4 share one name; any other value outside 1 to 4 is reported as unknown.
const char* PeripheralDeviceName(std::uint8_t deviceType) {
    switch (deviceType) {
        case 1:
        case 4:
            return "People Counter";
        case 2:
            return "External I/O-Board";
        case 3:
            return "LED controller";
        default:
            return "Unknown peripheral device";
    }
}

// Prints the label, then the hex bytes via AppendHexBytes, then closes the line.
void AppendHexLine(std::string& text, const char* label, const std::uint8_t* bytes, int count) {
    text += label;
    AppendHexBytes(text, bytes, count);
    text += "\r\n";
}

}  // namespace

void QsdmVrxReport_ReaderInfo::ReportInputOutput(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x60, fromProtocolData);
    text += "Input/Output capabilities\r\n";
    // Bytes 0 to 2 of page 0x60 are decoded by AppendIoCapabilityLines.
    AppendIoCapabilityLines(text, page[0], page[1], page[2]);
}

void QsdmVrxReport_ReaderInfo::ReportPeripheralDevices(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x61, fromProtocolData);
    // The reported count is capped at kMaxPeripheralDevices, and the printed number is the capped
    // one.
    const int count = std::min<int>(page[0], ReaderInfo::kMaxPeripheralDevices);
    text += "Peripheral Devices\r\n";
    AppendFormatted(text, "\tNumber of Devices:.....%d\r\n", count);
    for (int device = 1; device <= count; ++device) {
        // Pairs start at byte 1, so device n uses bytes 2n−1 and 2n. Example: device 2 reads its
        // type from byte 3 and its bus address from byte 4.
        const std::uint8_t deviceType = page[2 * device - 1];
        const std::uint8_t busAddress = page[2 * device];
        AppendFormatted(text, "\t%d. Device:.............%s\r\n", device,
                        PeripheralDeviceName(deviceType));
        AppendFormatted(text, "\t   Bus-Address:........%d\r\n", busAddress);
    }
}

void QsdmVrxReport_ReaderInfo::ReportDeviceInfo(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x80, fromProtocolData);
    // Bytes 0 to 3 are read big-endian. Example: 00 00 01 02 gives 258, which is printed after the
    // hex form.
    const unsigned long deviceId = (static_cast<unsigned long>(page[0]) << 24) |
                                   (static_cast<unsigned long>(page[1]) << 16) |
                                   (static_cast<unsigned long>(page[2]) << 8) | page[3];
    text += "Serial Number and licensed options\r\n";
    text += "\tDevice-ID...............0x";
    AppendHexBytes(text, &page[0], 4);
    AppendFormatted(text, " (%lu)\r\n", deviceId);
    AppendHexLine(text, "\tCustomer ID.............0x", &page[4], 4);
    AppendHexLine(text, "\tFirmware Version........0x", &page[8], 2);
    // Type 62 splits bytes 10 to 17 into HF and UHF pairs and returns before the common layout.
    if (reader_->GetReaderType() == 62) {
        AppendHexLine(text, "\tHF-Transponder-Driver...0x", &page[10], 2);
        AppendHexLine(text, "\tHF Firmware Functions...0x", &page[12], 2);
        AppendHexLine(text, "\tUHF-Transponder-Driver..0x", &page[14], 2);
        AppendHexLine(text, "\tUHF Firmware Functions..0x", &page[16], 2);
        return;
    }
    AppendHexLine(text, "\tTransponder-Driver......0x", &page[10], 2);
    text += "\tFirmware Functions......0x";
    AppendHexBytes(text, &page[12], 2);
    // Only type 94 decodes bit 0 of byte 13, the second firmware-function byte.
    if (reader_->GetReaderType() == 94 && (page[13] & 0x01) != 0) {
        text += " (with ISO 18000-6-C support)";
    }
    text += "\r\n";
}

// Takes the identifier from the reader info, so fromProtocolData has no effect here.
void QsdmVrxReport_ReaderInfo::ReportScannerId(std::string& text, bool /*fromProtocolData*/) {
    text += "User configurable Identifier\r\n";
    text += "\tScanner-ID..............";
    text += reader_->GetReaderInfo().GetScannerID();
    text += "\r\n";
}
