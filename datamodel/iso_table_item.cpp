// The ISO entry: layout, the answers and requests of the block and configuration-word commands,
// and EPC decoding.

#include "datamodel/iso_table_item.h"

#include <algorithm>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_database.h"
#include "datamodel/record_cursor.h"

namespace {

// Banks below 3 live in the fixed 256-byte arrays; bank 3 maps to the data vectors that Init
// sizes.
constexpr std::uint8_t kDataAreaBank = 3;
constexpr int kConfigWordSize = 4;

// The bytes of `block` of `area` for block size `blockSize`; empty when the block does not lie
// inside the area.
template <typename Byte>
std::span<Byte> BlockOf(std::span<Byte> area, int block, int blockSize) {
    // The product is taken in 64 bits so that a large block number cannot overflow `int`. Block 10
    // of size 4 covers bytes 40 to 43 and needs an area of at least 44 bytes.
    const std::int64_t first = std::int64_t{block} * blockSize;
    if (block < 0 || first + blockSize > static_cast<std::int64_t>(area.size())) {
        return {};
    }
    return area.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(blockSize));
}

// This is the same test as in BlockOf; callers check it first, so the span that BlockOf then
// returns is not empty.
template <typename Byte>
bool BlockInside(std::span<Byte> area, int block, int blockSize) {
    const std::int64_t first = std::int64_t{block} * blockSize;
    return block >= 0 && first + blockSize <= static_cast<std::int64_t>(area.size());
}

}  // namespace

void QSDM_IsoTableItem::Init(int readBlocks, int readBlockSize, int writeBlocks,
                             int writeBlockSize) {
    // Index and owner are saved because assigning a fresh entry resets every field, the private
    // ones included.
    const int index = index_;
    QSDM_DataBase* owner = owner_;
    *this = QSDM_IsoTableItem(index, owner);
    layout_ = {readBlocks, readBlockSize, writeBlocks, writeBlockSize};
    // A negative count gives an empty area.
    const auto size = [](int count) { return static_cast<std::size_t>(std::max(count, 0)); };
    securityStatus.assign(size(readBlocks), 0);
    readData.assign(size(readBlocks) * size(readBlockSize), 0);
    writeData.assign(size(writeBlocks) * size(writeBlockSize), 0);
    // A read block size of 32 gives a block size of 4.
    blockSize = static_cast<std::uint8_t>(std::clamp(readBlockSize, 0, 4));
}

void QSDM_IsoTableItem::InitDefault() {
    Init(256, 32, 256, 32);
}

int QSDM_IsoTableItem::SerialNumberBytes() const {
    // `serialNumberLength` is a byte that can reach 255, while the array holds 96.
    return std::min<int>(serialNumberLength, static_cast<int>(serialNumber.size()));
}

std::span<std::uint8_t> QSDM_IsoTableItem::ReadArea(std::uint8_t bank) {
    if (bank < kDataAreaBank) {
        return banksRead[bank];
    }
    return bank == kDataAreaBank ? std::span(readData) : std::span<std::uint8_t>();
}

std::span<const std::uint8_t> QSDM_IsoTableItem::ReadArea(std::uint8_t bank) const {
    // Shares the bank mapping of the non-const overload.
    return const_cast<QSDM_IsoTableItem*>(this)->ReadArea(bank);
}

std::span<std::uint8_t> QSDM_IsoTableItem::WriteArea(std::uint8_t bank) {
    if (bank < kDataAreaBank) {
        return banksToWrite[bank];
    }
    return bank == kDataAreaBank ? std::span(writeData) : std::span<std::uint8_t>();
}

std::span<const std::uint8_t> QSDM_IsoTableItem::WriteArea(std::uint8_t bank) const {
    return const_cast<QSDM_IsoTableItem*>(this)->WriteArea(bank);
}

int QSDM_IsoTableItem::StoreResponseData(std::uint8_t command,
                                         std::span<const std::uint8_t> response, int* position,
                                         std::uint8_t bank, int block) {
    if (position == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (command == kIsoInventoryRecord) {
        if (const int result = ParseInventoryRecord(response, position); result < 0) {
            return result;
        }
        // The format is looked up again here because ParseInventoryRecord keeps it local.
        bool flaggedFormat = false;
        if (owner_ != nullptr) {
            owner_->GetDataById(kIsoInventoryFlaggedFormat, &flaggedFormat);
        }
        // A flagged record without an identifier carries only an RSSI entry.
        if (!flaggedFormat || (recordFlags & 0x01) != 0) {
            flags.hasIdentifier = 1;
        }
        return kQsdmOk;
    }
    RecordCursor cursor(response, position);
    if (command == kIsoReadMultipleBlocks) {
        // The block is checked against the security-status size, which is `readBlocks` from Init,
        // for every bank, banks 0 to 2 included.
        if (block < 0 || block >= static_cast<int>(securityStatus.size())) {
            return kQsdmErrArrayBoundary;
        }
        const std::uint8_t status = cursor.Byte();
        if (cursor.failed()) {
            return cursor.error();
        }
        // The status is stored before the bank check, so a -106 result still leaves it stored.
        securityStatus[static_cast<std::size_t>(block)] = status;
        if (bank > kDataAreaBank) {
            return kQsdmErrParameterOutOfRange;
        }
        const auto target = ReadArea(bank);
        // The block size used is `blockSize` (at most 4), not the layout's read block size: block
        // 3 of bank 1 covers bytes 12 to 15.
        if (!BlockInside(target, block, blockSize)) {
            return kQsdmErrArrayBoundary;
        }
        std::vector<std::uint8_t> bytes(blockSize);
        cursor.Bytes(bytes.data(), blockSize);
        if (cursor.failed()) {
            return cursor.error();
        }
        // Received bytes 0A 0B 0C 0D are stored as 0D 0C 0B 0A.
        std::ranges::reverse_copy(bytes, BlockOf(target, block, blockSize).begin());
        return kQsdmOk;
    }
    if (command == kIsoReadConfigWord) {
        // There are four configuration words of 4 bytes each, stored as received without reversal.
        if (block < 0 || block >= static_cast<int>(configWordsRead.size())) {
            return kQsdmErrArrayBoundary;
        }
        std::array<std::uint8_t, kConfigWordSize> word{};
        cursor.Bytes(word.data(), kConfigWordSize);
        if (cursor.failed()) {
            return cursor.error();
        }
        configWordsRead[static_cast<std::size_t>(block)] = word;
        return kQsdmOk;
    }
    return kQsdmErrUnknownIsoHostCommand;
}

int QSDM_IsoTableItem::CopyBlockToRequest(std::uint8_t command, std::span<std::uint8_t> request,
                                          int* position, std::uint8_t bank, int block) const {
    if (position == nullptr) {
        return kQsdmErrNullPointer;
    }
    std::span<const std::uint8_t> source;
    bool reversed = false;
    if (command == kIsoWriteMultipleBlocks) {
        if (bank > kDataAreaBank) {
            return kQsdmErrParameterOutOfRange;
        }
        const auto area = WriteArea(bank);
        if (!BlockInside(area, block, blockSize)) {
            return kQsdmErrArrayBoundary;
        }
        source = BlockOf(area, block, blockSize);
        // Only blocks are reversed; a configuration word is copied unchanged.
        reversed = true;
    } else if (command == kIsoWriteConfigWord) {
        if (block < 0 || block >= static_cast<int>(configWordsToWrite.size())) {
            return kQsdmErrArrayBoundary;
        }
        source = configWordsToWrite[static_cast<std::size_t>(block)];
    } else {
        return kQsdmErrUnknownIsoHostCommand;
    }
    // The sum is taken in 64 bits, and a negative position is rejected.
    if (*position < 0 || static_cast<std::int64_t>(*position) + std::ssize(source) >
                             static_cast<std::int64_t>(request.size())) {
        return kQsdmErrBufferTooShort;
    }
    const auto out = request.begin() + *position;
    if (reversed) {
        std::ranges::reverse_copy(source, out);
    } else {
        std::ranges::copy(source, out);
    }
    *position += static_cast<int>(source.size());
    return kQsdmOk;
}

EpcSource QSDM_IsoTableItem::Epc() const {
    return EpcSource{serialNumber, epcType, flags.isEpc != 0};
}
