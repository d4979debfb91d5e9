// Storing the reader-information pages of 0x66 and the diagnostic modes of 0x6E into their
// records. Every copy is bounded twice: by the bytes the answer holds (a page or mode that the
// answer cuts short reads as zeros, and an all-pages count beyond the answer stops at its end)
// and by the record's field.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "datamodel/access_constant.h"
#include "datamodel/error_codes.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsdm_vrx_reader.h"

namespace {

constexpr std::uint8_t kAllEntries = 0xFF;
constexpr std::size_t kEntrySize = 1 + kReaderInfoPageSize;  // page or mode byte, then data

using PageData = std::array<std::uint8_t, kReaderInfoPageSize>;

// Where bytes of a page go in the record: `count` bytes from `firstByte` of the page.
struct Place {
    std::uint8_t page;
    std::uint8_t firstByte;
    std::uint8_t count;
    std::size_t recordOffset;
};

#define AT(field) offsetof(ReaderInfo, field)

// Pages with a fixed place. Page 0x03 depends on the reader type and page 0x61 on its count;
// both are stored by code below.
constexpr Place kPlaces[] = {
    {0x00, 0, 15, AT(rfcFirmwareVersion)},
    {0x00, 15, 3, AT(accFirmwareVersion)},
    {0x01, 0, 7, AT(accFirmwareVersion)},
    {0x02, 0, 4, AT(usbFirmwareVersion)},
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
    {0x80, 0, 18, AT(deviceInfo)},
    {0x81, 0, 30, AT(scannerId)},
};

#undef AT

bool IsOneOf(std::uint32_t value, std::initializer_list<std::uint32_t> list) {
    return std::ranges::find(list, value) != list.end();
}

// Bytes of page 0x03 that the reader type keeps; 0 keeps none.
int DecoderInfoBytes(std::uint32_t readerType) {
    if (IsOneOf(readerType, {42, 43, 44, 55, 91, 93, 94, 101, 130, 131, 140, 351, 607, 863})) {
        return 4;
    }
    if (IsOneOf(readerType, {82, 83, 85, 89, 110, 111, 114, 115, 120})) {
        return 6;
    }
    return 0;
}

// Readers of these types carry no valid frequency in page 0x10.
bool HasFrequencyInHardwarePage(std::uint32_t readerType) {
    return !IsOneOf(readerType, {42, 43, 44, 45, 63, 64, 77, 92, 93});
}

void MarkRead(ReaderInfo& info, std::uint8_t page) {
    info.pageRead[ReaderInfoPageIndex(page)] = 1;
}

// Copies the fixed places of `page`; answers whether the page has any.
bool CopyPlaces(ReaderInfo& info, std::uint8_t page, const PageData& data) {
    bool found = false;
    auto* record = reinterpret_cast<std::uint8_t*>(&info);
    for (const Place& place : kPlaces) {
        if (place.page == page) {
            std::memcpy(record + place.recordOffset, data.data() + place.firstByte, place.count);
            found = true;
        }
    }
    return found;
}

// The data of one page or mode: at most 30 bytes of `data` from `offset`, zeros behind them.
PageData EntryData(std::span<const std::uint8_t> data, std::size_t offset) {
    PageData entry{};
    if (offset < data.size()) {
        const std::size_t count = std::min(entry.size(), data.size() - offset);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), count, entry.begin());
    }
    return entry;
}

// Calls store(number, data) for one entry, or for each entry of an all-entries answer that
// `data` holds; stops at the first negative result and returns it.
template <typename Store>
int ForEachEntry(std::uint8_t number, std::span<const std::uint8_t> data, Store store) {
    if (number != kAllEntries) {
        return store(number, EntryData(data, 0));
    }
    const std::size_t announced = data.empty() ? 0 : data[0];
    const std::size_t present = data.empty() ? 0 : (data.size() - 1) / kEntrySize;
    for (std::size_t i = 0; i < std::min(announced, present); ++i) {
        const std::size_t at = 1 + i * kEntrySize;
        if (const int result = store(data[at], EntryData(data, at + 1)); result < 0) {
            return result;
        }
    }
    return kQsdmOk;
}

// Diagnostic modes: `count` first bytes of the mode's data at `recordOffset`.
struct ModePlace {
    std::uint8_t mode;
    std::uint8_t count;
    std::size_t recordOffset;
};

#define AT(field) offsetof(DiagnosticInfo, field)

constexpr ModePlace kModePlaces[] = {
    {0x01, 2, AT(mode01)},  {0x02, 3, AT(mode02)}, {0x03, 8, AT(mode03)},  {0x04, 2, AT(mode04)},
    {0x05, 3, AT(mode05)},  {0x06, 6, AT(mode06)}, {0x07, 30, AT(mode07)}, {0x08, 15, AT(mode08)},
    {0x09, 16, AT(mode09)}, {0x10, 2, AT(mode10)}, {0x20, 30, AT(mode20)}, {0x21, 1, AT(mode21)},
};

#undef AT

}  // namespace

int QSDM_VRXReader::StoreReaderInfo(std::uint8_t page, std::span<const std::uint8_t> data) {
    if (page == kAllEntries) {
        readerInfo_.Reset();
    }
    return ForEachEntry(page, data, [this](std::uint8_t number, const PageData& entry) -> int {
        if (number == 0x00) {
            // The software-version bytes of the protocol data follow the page.
            const int address = QsdmAccessConstantToAddress(protocol_data::kSoftwareVersion,
                                                            protocol_data::kBlockSize);
            if (const int result = SetData(address, entry.data(), 18, kMemoryProtocolData);
                result < 0) {
                return RecordLastError(result);
            }
        }
        if (number == 0x03) {
            const int count = DecoderInfoBytes(GetReaderType());
            if (count == 0) {
                return kQsdmOk;
            }
            std::copy_n(entry.begin(), count, readerInfo_.decoderInfo);
        } else if (number == 0x61) {
            if (entry[0] == 0) {
                return kQsdmOk;
            }
            const int devices = std::min<int>(entry[0], ReaderInfo::kMaxPeripheralDevices);
            readerInfo_.peripheralDeviceList[0] = static_cast<std::uint8_t>(devices);
            std::copy_n(entry.begin() + 1, 2 * devices, readerInfo_.peripheralDeviceList + 1);
        } else if (!CopyPlaces(readerInfo_, number, entry)) {
            return kQsdmOk;
        }
        MarkRead(readerInfo_, number);

        if (number == 0x10) {
            if (GetReaderType() == 55) {
                readerInfo_.additionalHardwareInfo[6] =
                    static_cast<std::uint8_t>((readerInfo_.additionalHardwareInfo[1] & 0x01) + 1);
            }
            if (HasFrequencyInHardwarePage(GetReaderType())) {
                readerInfo_.frequencyValid = 1;
            }
        } else if (number == 0x00) {
            if (const int result = SetReaderType(readerInfo_.GetReaderType()); result < 0) {
                return RecordLastError(result);
            }
            readerInfo_.readerTypeApplied = 1;
        }
        return kQsdmOk;
    });
}

int QSDM_VRXReader::StoreDiagnosticData(std::uint8_t mode, std::span<const std::uint8_t> data,
                                        DiagnosticInfo* record) const {
    if (record == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (mode == kAllEntries) {
        *record = DiagnosticInfo{};
    }
    const bool longMode05 = GetReaderType() == 93 || GetReaderType() == 94;
    ForEachEntry(mode, data, [&](std::uint8_t number, const PageData& entry) -> int {
        const auto place = std::ranges::find(kModePlaces, number, &ModePlace::mode);
        if (place == std::end(kModePlaces)) {
            return kQsdmOk;
        }
        const std::size_t count = number == 0x05 && longMode05 ? 12 : place->count;
        std::memcpy(reinterpret_cast<std::uint8_t*>(record) + place->recordOffset, entry.data(),
                    count);
        record->modeRead[place - std::begin(kModePlaces)] = 1;
        record->anyModeRead = 1;
        return kQsdmOk;
    });
    return kQsdmOk;
}
