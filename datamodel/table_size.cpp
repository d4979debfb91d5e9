// Creating the entries of a transponder table, clearing a table, and storing a channel
// analysis.

#include <algorithm>

#include "datamodel/error_codes.h"
#include "datamodel/transponder_tables.h"

namespace {

// The clear mode that also empties the entries of the ISO table.
constexpr auto kClearContents = static_cast<int>(0xFFFF0000u);

// The layout of the second form of ResizeTable.
struct Layout {
    int blocks;
    int blockSize;
    int blocks2;
    int blockSize2;
};

// -106 for a layout that the table's entries cannot use: counts or sizes below 1 and, for the
// buffered-read table, a data area under the 1024 bytes that records and reads address.
int CheckLayout(std::uint32_t table, const Layout& layout) {
    if (layout.blocks < 1 || layout.blockSize < 1) {
        return kQsdmErrParameterOutOfRange;
    }
    if (table == kTableBufferedRead) {
        const std::int64_t bytes = std::int64_t{layout.blocks} * layout.blockSize;
        return bytes < kBufferedReadDataAreaSize ? kQsdmErrParameterOutOfRange : kQsdmOk;
    }
    return layout.blocks2 < 1 || layout.blockSize2 < 1 ? kQsdmErrParameterOutOfRange : kQsdmOk;
}

// Makes `size` entries of `Entry`, each initialised by `init`.
template <typename Entry, typename Init>
std::vector<std::unique_ptr<Entry>> MakeEntries(int size, QSDM_DataBase* owner, Init init) {
    std::vector<std::unique_ptr<Entry>> entries;
    entries.reserve(static_cast<std::size_t>(size));
    for (int index = 0; index < size; ++index) {
        auto entry = std::make_unique<Entry>(index, owner);
        init(*entry);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Everything the full clear empties: identity, data areas, banks and configuration words.
void EmptyContents(QSDM_IsoTableItem& entry) {
    entry.serialNumber.fill(0);
    entry.transponderType = 0;
    entry.epcType = 0;
    entry.afi = 0;
    entry.informationByte = 0;
    entry.memorySize[0] = 0;
    entry.memorySize[1] = 0;
    entry.icReference = 0;
    entry.blockSize = 0;
    std::ranges::fill(entry.securityStatus, 0);
    std::ranges::fill(entry.readData, 0);
    std::ranges::fill(entry.writeData, 0);
    for (auto& bank : entry.banksRead) {
        bank.fill(0);
    }
    for (auto& bank : entry.banksToWrite) {
        bank.fill(0);
    }
    entry.configWordsRead = {};
    entry.configWordsToWrite = {};
}

}  // namespace

int TransponderTables::ResizeTable(std::uint32_t table, int size) {
    // The default layouts: 256 blocks of 4 bytes for a buffered-read entry, read and write
    // areas of 256 blocks of 32 bytes for an ISO entry.
    const int blockSize = table == kTableBufferedRead ? 4 : 32;
    return ResizeTable(table, size, 256, blockSize, 256, 32);
}

int TransponderTables::ResizeTable(std::uint32_t table, int size, int blocks, int blockSize,
                                   int blocks2, int blockSize2) {
    if (size < 1) {
        return record_(kQsdmErrParameterOutOfRange);
    }
    const Layout layout{blocks, blockSize, blocks2, blockSize2};
    switch (table) {
        case kTableBufferedRead:
        case kTableIso:
            if (const int result = CheckLayout(table, layout); result < 0) {
                return record_(result);
            }
            break;
        case kTableChannelAnalysis:
            return record_(kQsdmErrNotSupported);
        default:
            return record_(kQsdmErrUnknownTable);
    }
    if (table == kTableBufferedRead) {
        bufferedRead_ = MakeEntries<QSDM_BufferedReadTableItem>(
            size, owner_,
            [&](QSDM_BufferedReadTableItem& entry) { entry.Init(blocks, blockSize); });
        bufferedReadFill_ = std::min(bufferedReadFill_, static_cast<std::uint32_t>(size));
    } else {
        iso_ = MakeEntries<QSDM_IsoTableItem>(size, owner_, [&](QSDM_IsoTableItem& entry) {
            entry.Init(blocks, blockSize, blocks2, blockSize2);
        });
        isoFill_ = std::min(isoFill_, static_cast<std::uint32_t>(size));
    }
    return kQsdmOk;
}

int TransponderTables::ClearTable(std::uint32_t table, int mode) {
    switch (table) {
        case kTableBufferedRead:
            if (bufferedRead_.empty()) {
                return record_(kQsdmErrTableSizeZero);
            }
            bufferedReadFill_ = 0;
            return kQsdmOk;
        case kTableIso: {
            if (iso_.empty()) {
                return record_(kQsdmErrTableSizeZero);
            }
            const std::size_t valid = std::min<std::size_t>(isoFill_, iso_.size());
            for (std::size_t i = 0; i < valid; ++i) {
                QSDM_IsoTableItem& entry = *iso_[i];
                // The RSSI flag stays: it belongs to the list, which a clear does not touch.
                entry.flags = QSDM_IsoTableItem::Flags{.hasRssi = entry.flags.hasRssi};
                if (mode == kClearContents) {
                    EmptyContents(entry);
                }
            }
            isoFill_ = 0;
            return kQsdmOk;
        }
        case kTableChannelAnalysis:
            channelAnalysis_.Clear();
            return kQsdmOk;
        default:
            return record_(kQsdmErrUnknownTable);
    }
}

int TransponderTables::StoreChannelAnalysis(
    std::uint8_t mode, std::span<const std::uint32_t, kChannelAnalysisWords> words) {
    return record_(channelAnalysis_.Store(mode, words));
}
