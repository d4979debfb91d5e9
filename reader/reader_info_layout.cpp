/*
 * Records in one table, kPlaces, which byte range of each reader-information page lands at which
 * offset of ReaderInfo, and uses that table in both directions. CopyPageIntoRecord writes answer
 * bytes into the record, and PageFromRecord rebuilds a 30-byte page from the record. A page may
 * have several places; each LAN page, for instance, puts byte 0 into the shared lanFlags and the
 * rest into its own field. Both functions treat the record as raw bytes addressed by offsetof.
 */
#include "reader/reader_info_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// `count` bytes of a page from `firstByte` are kept at `recordOffset`.
struct Place {
    std::uint8_t page;
    std::uint8_t firstByte;
    std::uint8_t count;
    std::size_t recordOffset;
};

// Offsets are taken from the struct itself, so the table follows any reordering of ReaderInfo's
// fields, but not a change of their sizes.
#define AT(field) offsetof(ReaderInfo, field)

// Page 0x00's bytes 0 to 14 span the contiguous single-byte fields from rfcFirmwareVersion through
// readerAssembly (3+1+1+2+2+2+2+1+1). Pages 0x40 and 0x41 both write configPageCount, so the page
// stored last decides its value.
constexpr Place kPlaces[] = {
    {0x00, 0, 15, AT(rfcFirmwareVersion)},
    // Page 0x00 runs on over the start of page 0x01's field.
    {0x00, 15, 3, AT(accFirmwareVersion)},
    {0x01, 0, 7, AT(accFirmwareVersion)},
    {0x02, 0, 4, AT(usbFirmwareVersion)},
    {0x03, 0, 6, AT(decoderInfo)},
    {0x04, 0, 11, AT(additionalFirmwareInfo)},
    {0x05, 0, 2, AT(bootFirmwareVersion)},
    {0x06, 0, 8, AT(keyboardControllerInfo)},
    {0x07, 0, 7, AT(ioUnitInfo)},
    {0x08, 0, 14, AT(transponderTypes)},
    {0x09, 0, 14, AT(wlanModuleInfo)},
    {0x0A, 0, 3, AT(bluetoothFirmwareVersion)},
    {0x0B, 0, 3, AT(barcodeFirmwareVersion)},
    {0x10, 0, 11, AT(additionalHardwareInfo)},
    {0x11, 0, 5, AT(samInfo)},
    {0x12, 0, 8, AT(rfcCpuInfo)},
    {0x15, 0, 4, AT(stackFirmwareVersion)},
    {0x16, 0, 2, AT(idtStackFirmwareVersion)},
    {0x40, 0, 2, AT(configPageCount)},
    {0x40, 2, 16, AT(readableConfigPages)},
    {0x41, 0, 2, AT(configPageCount)},
    {0x41, 2, 16, AT(writableConfigPages)},
    {0x50, 0, 1, AT(lanFlags)},
    {0x50, 1, 7, AT(lanMacAddress)},
    {0x51, 0, 1, AT(lanFlags)},
    {0x51, 1, 20, AT(lanAddress)},
    {0x52, 0, 1, AT(lanFlags)},
    {0x52, 1, 20, AT(lanNetmask)},
    {0x53, 0, 1, AT(lanFlags)},
    {0x53, 1, 20, AT(lanGateway)},
    {0x54, 0, 1, AT(wlanFlags)},
    {0x54, 1, 6, AT(wlanMacAddress)},
    {0x55, 0, 1, AT(wlanFlags)},
    {0x55, 1, 20, AT(wlanAddress)},
    {0x56, 0, 1, AT(wlanFlags)},
    {0x56, 1, 20, AT(wlanNetmask)},
    {0x57, 0, 1, AT(wlanFlags)},
    {0x57, 1, 20, AT(wlanGateway)},
    {0x60, 0, 3, AT(ioCapabilities)},
    {0x61, 0, 21, AT(peripheralDeviceList)},
    {0x80, 0, 18, AT(deviceInfo)},
    {0x81, 0, 30, AT(scannerId)},
};

#undef AT

}  // namespace

bool CopyPageIntoRecord(ReaderInfo& info, std::uint8_t page, std::span<const std::uint8_t> data) {
    auto* record = reinterpret_cast<std::uint8_t*>(&info);
    // Bytes past the 30 data bytes are ignored; no place in the table reaches beyond byte 30.
    const std::size_t length = std::min<std::size_t>(data.size(), kReaderInfoPageSize);
    bool kept = false;
    for (const Place& place : kPlaces) {
        if (place.page != page) {
            continue;
        }
        // kept is set for any place of the page, even when the data is too short to reach that
        // place.
        kept = true;
        // A place that starts past the given bytes is skipped, and one that starts inside them is
        // cut short. With length 17, place (15, 3) copies 2 bytes; with length 10, it copies none.
        if (place.firstByte < length) {
            const std::size_t count = std::min<std::size_t>(place.count, length - place.firstByte);
            std::memcpy(record + place.recordOffset, data.data() + place.firstByte, count);
        }
    }
    return kept;
}

ReaderInfoPageData PageFromRecord(const ReaderInfo& info, std::uint8_t page) {
    // Value-initialised, so bytes that no place covers, and the whole of a page with no places,
    // come out as zero.
    ReaderInfoPageData data{};
    const auto* record = reinterpret_cast<const std::uint8_t*>(&info);
    for (const Place& place : kPlaces) {
        if (place.page == page) {
            // Every place ends within 30 bytes (page 0x81 at 0+30 is the furthest), so the copy
            // stays inside the array.
            std::memcpy(data.data() + place.firstByte, record + place.recordOffset, place.count);
        }
    }
    return data;
}
