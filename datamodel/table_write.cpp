// The write operations of the transponder tables, and the verification of written data. Only
// the ISO table (2) can be written; the buffered-read table is filled by the command layer.

#include <algorithm>

#include "datamodel/error_codes.h"
#include "datamodel/hex_text.h"
#include "datamodel/table_field_access.h"
#include "datamodel/transponder_tables.h"

using namespace table_fields;

namespace {

// Each config word takes 4 bytes, so element n covers bytes 4n to 4n+3 of the run that WordBytes
// returns.
constexpr int kConfigWordSize = 4;
constexpr int kMaxSerialNumberLength = kSerialNumberCapacity;
// The raw serial-number write accepts from 8 bytes up to the array's capacity. The same capacity
// also caps the SerialNumberLength field.
constexpr int kMinSerialNumberData = 8;

// The area behind a block identifier of the ISO entry; null for another identifier.
std::span<std::uint8_t> BlockArea(QSDM_IsoTableItem& entry, TableDataId id, bool* isBlockId) {
    *isBlockId = true;
    // Banks 0, 1 and 2 are reserved, EPC and TID. Callers test isBlockId rather than the span, so
    // a block id whose area is empty still reaches the range check and fails there with -104.
    switch (id) {
        case TableDataId::DataBlock:
            return entry.readData;
        case TableDataId::DataBlockToWrite:
            return entry.writeData;
        case TableDataId::ReservedBankBlock:
            return entry.banksRead[0];
        case TableDataId::ReservedBankBlockToWrite:
            return entry.banksToWrite[0];
        case TableDataId::EpcBankBlock:
            return entry.banksRead[1];
        case TableDataId::EpcBankBlockToWrite:
            return entry.banksToWrite[1];
        case TableDataId::TidBankBlock:
            return entry.banksRead[2];
        case TableDataId::TidBankBlockToWrite:
            return entry.banksToWrite[2];
        default:
            *isBlockId = false;
            return {};
    }
}

// Returns the read or to-write words, or null when the id is neither.
QSDM_IsoTableItem::ConfigWords* ConfigWordsOf(QSDM_IsoTableItem& entry, TableDataId id) {
    if (id == TableDataId::ConfigWord) {
        return &entry.configWordsRead;
    }
    return id == TableDataId::ConfigWordToWrite ? &entry.configWordsToWrite : nullptr;
}

// Bytes [first, first + count) of `area`, or an empty span when they do not lie inside it.
std::span<std::uint8_t> RangeOf(std::span<std::uint8_t> area, std::int64_t first,
                                std::int64_t count) {
    // The check is done in 64 bits so first + count cannot overflow.
    if (first < 0 || count < 0 || first + count > static_cast<std::int64_t>(area.size())) {
        return {};
    }
    return area.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

bool RangeInside(std::span<std::uint8_t> area, std::int64_t first, std::int64_t count) {
    // For an 8-byte area, first 4 with count 4 is inside, but first 5 with count 4 is not.
    return first >= 0 && count >= 0 && first + count <= static_cast<std::int64_t>(area.size());
}

// The element of a hex text write: -104 outside the area, -108 odd, -107 not 2 x size digits,
// or the conversion's error.
int WriteHexElement(std::span<std::uint8_t> area, int element, int size, const std::string& text) {
    // Element 3 with size 4 gives bytes 12 to 15. The 64-bit product keeps a large element from
    // overflowing int.
    const std::int64_t first = std::int64_t{element} * size;
    if (!RangeInside(area, first, size)) {
        return kQsdmErrArrayBoundary;
    }
    // The boundary is checked first, then parity, then length. With size 4, "ABC" gives -108 and
    // "ABCDEF" gives -107.
    if (text.size() % 2 != 0) {
        return kQsdmErrOddLength;
    }
    if (text.size() != 2 * static_cast<std::size_t>(size)) {
        return kQsdmErrStringLength;
    }
    // A non-negative conversion result becomes kQsdmOk.
    const int result = QsdmHexStringToBytes(text, RangeOf(area, first, size).data(), size);
    return result < 0 ? result : kQsdmOk;
}

// The element of a byte write: -104 outside the area, -105 fewer than `size` bytes.
int WriteBytesElement(std::span<std::uint8_t> area, int element, int size,
                      const unsigned char* data, int length) {
    const std::int64_t first = std::int64_t{element} * size;
    if (!RangeInside(area, first, size)) {
        return kQsdmErrArrayBoundary;
    }
    // Only the first `size` bytes of data are copied, and any extra bytes are ignored.
    if (length < size) {
        return kQsdmErrBufferTooShort;
    }
    std::copy_n(data, size, RangeOf(area, first, size).begin());
    return kQsdmOk;
}

// The four words as one run of 16 bytes.
std::span<std::uint8_t> WordBytes(QSDM_IsoTableItem::ConfigWords& words) {
    // The span covers the whole ConfigWords object from the first word's bytes. Element writes of
    // 4 bytes therefore step across the words in order.
    return std::span(words.front().data(), sizeof words);
}

// A byte field that the byte and number writes of a single byte reach; null for another.
std::uint8_t* ByteField(QSDM_IsoTableItem& entry, TableDataId id) {
    // Both the one-byte hex form and the unsigned int form write through this. Dsfid and
    // IdentifierTypeAlt2 share informationByte.
    switch (id) {
        case TableDataId::BlockSize:
            return &entry.blockSize;
        case TableDataId::SerialNumberLength:
            return &entry.serialNumberLength;
        case TableDataId::Afi:
            return &entry.afi;
        case TableDataId::Dsfid:
        case TableDataId::IdentifierTypeAlt2:
            return &entry.informationByte;
        default:
            return nullptr;
    }
}

// The four flags that the number forms write.
std::uint8_t* NumberFlag(QSDM_IsoTableItem& entry, TableDataId id) {
    // HasRssi is not in this list, so the number forms cannot set it.
    const bool served = id == TableDataId::BlocksRead || id == TableDataId::IsSelected ||
                        id == TableDataId::IsEpc || id == TableDataId::HasCardInfo;
    return served ? IsoFlag(entry, id) : nullptr;
}

// Stores `value` into a single-byte field; a serial-number length above the field is refused.
int StoreByte(std::uint8_t* field, TableDataId id, std::uint64_t value) {
    // Only SerialNumberLength is bounded. Other fields keep the low 8 bits, so 0x1FF is stored as
    // 0xFF.
    if (id == TableDataId::SerialNumberLength && value > kMaxSerialNumberLength) {
        return kQsdmErrParameterOutOfRange;
    }
    *field = static_cast<std::uint8_t>(value);
    return kQsdmOk;
}

}  // namespace

// A negative index is returned as it stands, so an error code from an earlier call, such as a
// failed search, passes straight through. The index is checked against the entry count, not the
// fill, so entries past the fill can be written. *entry is set only on success.
int TransponderTables::WritableEntry(int index, std::uint32_t table,
                                     QSDM_IsoTableItem** entry) const {
    if (index < 0) {
        return index;
    }
    if (table == kTableBufferedRead || table == kTableChannelAnalysis) {
        return kQsdmErrNotSupported;
    }
    if (table != kTableIso) {
        return kQsdmErrUnknownTable;
    }
    if (iso_.empty()) {
        return kQsdmErrTableSizeZero;
    }
    if (static_cast<std::size_t>(index) >= iso_.size()) {
        return kQsdmErrArrayBoundary;
    }
    *entry = iso_[static_cast<std::size_t>(index)].get();
    return kQsdmOk;
}

// A field the ISO table has but this form cannot write gets not-supported; any other id gets
// out-of-range.
int TransponderTables::NotWritable(TableDataId id) {
    return IsIsoField(id) ? kQsdmErrNotSupported : kQsdmErrParameterOutOfRange;
}

// Block areas use the entry's blockSize as the element size, config words use 4 bytes, and
// security status uses 1 byte per element.
int TransponderTables::SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                                     std::string hexText) {
    QSDM_IsoTableItem* entry = nullptr;
    if (const int result = WritableEntry(index, table, &entry); result < 0) {
        return record_(result);
    }
    bool isBlockId = false;
    if (const auto area = BlockArea(*entry, id, &isBlockId); isBlockId) {
        return record_(WriteHexElement(area, element, entry->blockSize, hexText));
    }
    if (auto* words = ConfigWordsOf(*entry, id)) {
        return record_(WriteHexElement(WordBytes(*words), element, kConfigWordSize, hexText));
    }
    if (id == TableDataId::SecurityStatus) {
        return record_(WriteHexElement(entry->securityStatus, element, 1, hexText));
    }
    return record_(NotWritable(id));
}

int TransponderTables::SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                                     const unsigned char* data, int length) {
    // A null pointer returns without record_. A zero length succeeds before the index or table is
    // checked.
    if (data == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (length == 0) {
        return kQsdmOk;
    }
    if (length < 0) {
        return record_(kQsdmErrBufferTooShort);
    }
    QSDM_IsoTableItem* entry = nullptr;
    if (const int result = WritableEntry(index, table, &entry); result < 0) {
        return record_(result);
    }
    bool isBlockId = false;
    if (const auto area = BlockArea(*entry, id, &isBlockId); isBlockId) {
        return record_(WriteBytesElement(area, element, entry->blockSize, data, length));
    }
    if (auto* words = ConfigWordsOf(*entry, id)) {
        return record_(
            WriteBytesElement(WordBytes(*words), element, kConfigWordSize, data, length));
    }
    if (id == TableDataId::SecurityStatus) {
        return record_(WriteBytesElement(entry->securityStatus, element, 1, data, length));
    }
    // Here element is a byte offset, not a block index. Element 10 with length 6 in a 16-byte area
    // writes bytes 10 to 15.
    if (id == TableDataId::DataBytes || id == TableDataId::DataBytesToWrite) {
        const std::span<std::uint8_t> area =
            id == TableDataId::DataBytes ? entry->readData : entry->writeData;
        // A range may end exactly at the end of the area.
        if (!RangeInside(area, element, length)) {
            return record_(kQsdmErrArrayBoundary);
        }
        std::copy_n(data, length, area.begin() + element);
        return record_(kQsdmOk);
    }
    return record_(NotWritable(id));
}

int TransponderTables::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                     std::string hexText) {
    QSDM_IsoTableItem* entry = nullptr;
    if (const int result = WritableEntry(index, table, &entry); result < 0) {
        return record_(result);
    }
    if (id == TableDataId::SerialNumber) {
        // The digits fill SerialNumberBytes() bytes, two per byte.
        const int result =
            QsdmHexStringToBytes(hexText, entry->serialNumber.data(), entry->SerialNumberBytes());
        return record_(result < 0 ? result : kQsdmOk);
    }
    if (std::uint8_t* field = ByteField(*entry, id)) {
        std::uint8_t value = 0;
        // The text must convert to exactly one byte.
        if (const int result = QsdmHexStringToBytes(hexText, &value, 1); result < 0) {
            return record_(result);
        }
        return record_(StoreByte(field, id, value));
    }
    return record_(NotWritable(id));
}

int TransponderTables::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                     std::uint64_t value) {
    QSDM_IsoTableItem* entry = nullptr;
    if (const int result = WritableEntry(index, table, &entry); result < 0) {
        return record_(result);
    }
    if (id == TableDataId::SerialNumber) {
        // This fills the whole serial-number array, not just SerialNumberBytes().
        return record_(QsdmU64ToBytes(value, entry->serialNumber.data(),
                                      static_cast<int>(entry->serialNumber.size())));
    }
    return record_(NotWritable(id));
}

int TransponderTables::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                     unsigned int value) {
    QSDM_IsoTableItem* entry = nullptr;
    if (const int result = WritableEntry(index, table, &entry); result < 0) {
        return record_(result);
    }
    if (std::uint8_t* field = ByteField(*entry, id)) {
        return record_(StoreByte(field, id, value));
    }
    // Any non-zero value stores 1.
    if (std::uint8_t* flag = NumberFlag(*entry, id)) {
        *flag = value != 0 ? 1 : 0;
        return record_(kQsdmOk);
    }
    if (id == TableDataId::MemorySize) {
        auto& size = entry->memorySize;
        // A 3-byte size is stored high byte first, so 0x012345 becomes 01 23 45. Otherwise the low
        // 16 bits give two bytes (0x1234 becomes 12 34), higher bits are dropped, and the third
        // byte is left unchanged.
        if (entry->memorySizeLength == 3) {
            size = {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                    static_cast<std::uint8_t>(value)};
        } else {
            size[0] = static_cast<std::uint8_t>(value >> 8);
            size[1] = static_cast<std::uint8_t>(value);
        }
        return record_(kQsdmOk);
    }
    return record_(NotWritable(id));
}

int TransponderTables::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                     unsigned char value) {
    QSDM_IsoTableItem* entry = nullptr;
    if (const int result = WritableEntry(index, table, &entry); result < 0) {
        return record_(result);
    }
    // The switch replaces the ByteField result for the fields only this form reaches. Any id the
    // switch does not name keeps the ByteField result, which may be null.
    std::uint8_t* field = ByteField(*entry, id);
    switch (id) {
        case TableDataId::TransponderType:
            field = &entry->transponderType;
            break;
        case TableDataId::EpcType:
            field = &entry->epcType;
            break;
        case TableDataId::IcReference:
            field = &entry->icReference;
            break;
        case TableDataId::Iso14443AInfo:
            field = &entry->iso14443AInfo;
            break;
        case TableDataId::IdentifierType:
        case TableDataId::IdentifierTypeAlt1:
            field = &entry->informationByte;
            break;
        case TableDataId::CardInfo1:
        case TableDataId::CardInfo2:
        case TableDataId::CardInfo3:
        case TableDataId::CardInfo4:
        case TableDataId::CardInfo5:
        case TableDataId::CardInfo6:
            // CardInfoIndex maps each of the six card-info ids to its slot in cardInfo.
            field = &entry->cardInfo[CardInfoIndex(id)];
            break;
        default:
            break;
    }
    if (field != nullptr) {
        return record_(StoreByte(field, id, value));
    }
    // The number flags are tried only after every byte field.
    if (std::uint8_t* flag = NumberFlag(*entry, id)) {
        *flag = value != 0 ? 1 : 0;
        return record_(kQsdmOk);
    }
    return record_(NotWritable(id));
}

int TransponderTables::SetTableValue(int index, std::uint32_t table, TableDataId id, bool value) {
    QSDM_IsoTableItem* entry = nullptr;
    if (const int result = WritableEntry(index, table, &entry); result < 0) {
        return record_(result);
    }
    return record_(WriteFlag(*entry, id, value));
}

// Every id that IsoFlag maps can be written here except HasRssi.
int TransponderTables::WriteFlag(QSDM_IsoTableItem& entry, TableDataId id, bool value) {
    // The RSSI flag follows the RSSI list and is not written.
    std::uint8_t* flag = id == TableDataId::HasRssi ? nullptr : IsoFlag(entry, id);
    if (flag == nullptr) {
        return NotWritable(id);
    }
    // The clear happens even when value is false. If entry 2 is selected, writing false to entry 4
    // still clears entry 2. An entry past the fill that holds the flag is not scanned.
    if (id == TableDataId::IsSelected) {
        // At most one entry is selected: the flag moves from the valid entry that held it.
        const std::size_t valid = std::min<std::size_t>(isoFill_, iso_.size());
        for (std::size_t i = 0; i < valid; ++i) {
            if (iso_[i]->flags.isSelected != 0) {
                iso_[i]->flags.isSelected = 0;
                break;
            }
        }
    }
    *flag = value ? 1 : 0;
    return kQsdmOk;
}

// Unlike the element form, the entry is checked before the length. The chosen field must be fully
// covered by data, and exactly field.size() bytes are copied.
int TransponderTables::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                     const unsigned char* data, int length) {
    if (data == nullptr) {
        return kQsdmErrNullPointer;
    }
    QSDM_IsoTableItem* entry = nullptr;
    if (const int result = WritableEntry(index, table, &entry); result < 0) {
        return record_(result);
    }
    if (length == 0) {
        return kQsdmOk;
    }
    if (length < 0) {
        return record_(kQsdmErrBufferTooShort);
    }
    std::span<std::uint8_t> field;
    bool isBlockId = false;
    if (const auto area = BlockArea(*entry, id, &isBlockId); isBlockId) {
        field = area;
    } else if (auto* words = ConfigWordsOf(*entry, id)) {
        field = WordBytes(*words);
    } else if (id == TableDataId::SecurityStatus) {
        field = entry->securityStatus;
    } else if (id == TableDataId::SerialNumber) {
        // A length that is too long also reports buffer-too-short. Only the first `length` bytes
        // are replaced, and the rest keep their old values.
        if (length < kMinSerialNumberData || length > kMaxSerialNumberLength) {
            return record_(kQsdmErrBufferTooShort);
        }
        field = std::span(entry->serialNumber).first(static_cast<std::size_t>(length));
    } else if (id == TableDataId::MemorySize) {
        if (length < 2) {
            return record_(kQsdmErrBufferTooShort);
        }
        // Three bytes are written only when more than 2 are given and the entry uses a 3-byte
        // size. Otherwise only two are written.
        const std::size_t count = length > 2 && entry->memorySizeLength == 3 ? 3 : 2;
        field = std::span(entry->memorySize).first(count);
    } else {
        return record_(NotWritable(id));
    }
    // For serial number and memory size this always passes, since their field was cut to fit the
    // length. Other fields need the whole area.
    if (length < static_cast<int>(field.size())) {
        return record_(kQsdmErrBufferTooShort);
    }
    std::copy_n(data, field.size(), field.begin());
    return record_(kQsdmOk);
}

int TransponderTables::VerifyTableData(int index, std::uint32_t table, int firstBlock,
                                       int blockCount) {
    if (index < 0) {
        return record_(index);
    }
    if (blockCount < 1) {
        return record_(kQsdmErrParameterOutOfRange);
    }
    if (table == kTableBufferedRead || table == kTableChannelAnalysis) {
        return record_(kQsdmErrNotSupported);
    }
    if (table != kTableIso) {
        return record_(kQsdmErrUnknownTable);
    }
    if (iso_.empty()) {
        return record_(kQsdmErrTableSizeZero);
    }
    if (isoFill_ == 0) {
        return record_(kQsdmErrNoTableData);
    }
    // The index is checked against the entry count, not the fill.
    if (static_cast<std::size_t>(index) >= iso_.size() || firstBlock < 0) {
        return record_(kQsdmErrArrayBoundary);
    }
    QSDM_IsoTableItem& entry = *iso_[static_cast<std::size_t>(index)];
    // With block size 4, firstBlock 2 and blockCount 3 compare bytes 8 to 19.
    const std::int64_t first = std::int64_t{firstBlock} * entry.blockSize;
    const std::int64_t count = std::int64_t{blockCount} * entry.blockSize;
    // The range is compared in both areas, so it must lie inside both.
    if (!RangeInside(entry.readData, first, count) || !RangeInside(entry.writeData, first, count)) {
        return record_(kQsdmErrArrayBoundary);
    }
    // Equal bytes give kQsdmOk. Any difference gives the not-equal code.
    const bool equal = std::ranges::equal(RangeOf(entry.readData, first, count),
                                          RangeOf(entry.writeData, first, count));
    return record_(equal ? kQsdmOk : kQsdmErrDataNotEqual);
}
