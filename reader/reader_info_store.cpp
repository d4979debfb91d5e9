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
#include "reader/reader_info_layout.h"
#include "reader/reader_type_list.h"

namespace {

constexpr std::uint8_t kAllEntries = 0xFF;
constexpr std::size_t kEntrySize = 1 + kReaderInfoPageSize;  // page or mode byte, then data

using PageData = ReaderInfoPageData;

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
            CopyPageIntoRecord(readerInfo_, number, std::span(entry).first(count));
        } else if (number == 0x61) {
            if (entry[0] == 0) {
                return kQsdmOk;
            }
            const int devices = std::min<int>(entry[0], ReaderInfo::kMaxPeripheralDevices);
            std::ranges::fill(readerInfo_.peripheralDeviceList, 0);
            CopyPageIntoRecord(readerInfo_, number, std::span(entry).first(1 + 2 * devices));
            readerInfo_.peripheralDeviceList[0] = static_cast<std::uint8_t>(devices);
        } else if (!CopyPageIntoRecord(readerInfo_, number, entry)) {
            return kQsdmOk;
        }
        MarkRead(readerInfo_, number);

        if (number == 0x61) {
            CreatePeripheralDevices();
        } else if (number == 0x10) {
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
