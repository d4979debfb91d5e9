// The readers of one field in one value form (table_field_access.h).

#include <algorithm>
#include <cstdint>

#include "datamodel/buffered_read_table_item.h"
#include "datamodel/error_codes.h"
#include "datamodel/hex_text.h"
#include "datamodel/iso_table_item.h"
#include "datamodel/table_field_access.h"

namespace table_fields {

namespace {

// Every field refuses a form it does not serve with -118 before it looks at anything else, so
// a read in the Bool form of an empty entry answers -106 only for an identifier the entry lacks.
template <typename Entry>
bool EntryHasField(int (*read)(const Entry&, TableDataId, const TableRead&), TableDataId id) {
    // One default-built entry per entry kind, made on first use and shared by every later probe.
    // The Bool form is used because any field outside the Bool set answers -118 before it touches
    // the entry, and only an unknown identifier gives the out-of-range code.
    static const Entry probe(0, nullptr);
    bool flag = false;
    return read(probe, id, TableRead{.form = kFormBool, .flag = &flag}) !=
           kQsdmErrParameterOutOfRange;
}

}  // namespace

bool IsBufferedReadField(TableDataId id) {
    return EntryHasField(ReadBufferedReadField, id);
}

bool IsIsoField(TableDataId id) {
    return EntryHasField(ReadIsoField, id);
}

// Tests the single bit of the requested form against the set; for example a U64 read against
// kByteForms finds no shared bit and yields -118.
int Serves(const TableRead& read, TableForms forms) {
    return (forms & read.form) != 0 ? kQsdmOk : kQsdmErrNotSupported;
}

// The form is filtered against `forms` before the switch, so a caller can narrow the set, for
// example to U8 and U32. The default branch answers any allowed form that has no case here. W
// writes only bytes[0], which relies on Read having turned away lengths of 0 and below.
int ReadByte(std::uint8_t value, const TableRead& read, TableForms forms) {
    if (const int result = Serves(read, forms); result < 0) {
        return result;
    }
    switch (read.form) {
        case kFormHex:
            return QsdmBytesToHexString(&value, 1, read.text);
        case kFormU8:
            *read.u8 = value;
            return kQsdmOk;
        case kFormU32:
            *read.u32 = value;
            return kQsdmOk;
        case kFormWhole:
            read.bytes[0] = value;
            return kQsdmOk;
        case kFormBool:
            *read.flag = value != 0;
            return kQsdmOk;
        default:
            return kQsdmErrNotSupported;
    }
}

// W copies all or nothing: a 4-byte field with read.length 3 gives -105 and leaves the buffer
// untouched.
int ReadBytes(std::span<const std::uint8_t> field, const TableRead& read, TableForms forms) {
    if (const int result = Serves(read, forms); result < 0) {
        return result;
    }
    if (read.form == kFormHex) {
        return QsdmBytesToHexString(field.data(), static_cast<int>(field.size()), read.text);
    }
    if (read.form != kFormWhole) {
        return kQsdmErrNotSupported;
    }
    if (read.length < static_cast<int>(field.size())) {
        return kQsdmErrBufferTooShort;
    }
    std::ranges::copy(field, read.bytes);
    return kQsdmOk;
}

// U64 and U32 both receive the same 32-bit value, with no sign extension because it is unsigned.
int ReadNumber(std::uint32_t value, const TableRead& read, TableForms forms) {
    if (const int result = Serves(read, forms); result < 0) {
        return result;
    }
    switch (read.form) {
        case kFormHex:
            return QsdmU32ToHexString(value, read.text);
        case kFormU32:
            *read.u32 = value;
            return kQsdmOk;
        case kFormU64:
            *read.u64 = value;
            return kQsdmOk;
        default:
            return kQsdmErrNotSupported;
    }
}

// W hands the whole area to ReadBytes, which reuses its room check. The block start is computed in
// 64 bits so a large element cannot overflow an int. Example: a 16-byte area with 4-byte blocks
// accepts element 3 (12 + 4 = 16) and rejects element 4 (20 > 16) with -104.
int ReadBlock(std::span<const std::uint8_t> area, int blockSize, const TableRead& read,
              TableForms forms) {
    if (const int result = Serves(read, forms); result < 0) {
        return result;
    }
    if (read.form == kFormWhole) {
        return ReadBytes(area, read, kFormWhole);
    }
    const std::int64_t first = std::int64_t{read.element} * blockSize;
    if (read.element < 0 || first + blockSize > static_cast<std::int64_t>(area.size())) {
        return kQsdmErrArrayBoundary;
    }
    const auto block =
        area.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(blockSize));
    if (read.form == kFormHexElement) {
        return QsdmBytesToHexString(block.data(), blockSize, read.text);
    }
    // The room check applies only to Bk, because Hk writes into a string that grows as needed.
    if (read.length < blockSize) {
        return kQsdmErrBufferTooShort;
    }
    std::ranges::copy(block, read.bytes);
    return kQsdmOk;
}

// Copies exactly one byte, so a buffer length of at least 1, which Read enforces, is all the room
// it needs.
int ReadListByte(std::span<const std::uint8_t> list, const TableRead& read) {
    if (const int result = Serves(read, kFormBytesElement); result < 0) {
        return result;
    }
    if (read.element < 0 || read.element >= static_cast<int>(list.size())) {
        return kQsdmErrArrayBoundary;
    }
    read.bytes[0] = list[static_cast<std::size_t>(read.element)];
    return kQsdmOk;
}

// Here read.element is a byte offset and not a block number. Example: in an 8-byte area, offset 6
// with length 2 ends at 8 and is accepted, while length 3 ends at 9 and gives -104.
int ReadRange(std::span<const std::uint8_t> area, const TableRead& read) {
    if (const int result = Serves(read, kFormBytesElement); result < 0) {
        return result;
    }
    // A range may end exactly at the end of the area.
    if (read.element < 0 ||
        std::int64_t{read.element} + read.length > static_cast<std::int64_t>(area.size())) {
        return kQsdmErrArrayBoundary;
    }
    std::copy_n(area.begin() + read.element, read.length, read.bytes);
    return kQsdmOk;
}

// Checks no form; every pointer in `columns` and `wideValues` must hold at least `count` values.
// Example: two columns and count 3 make 4-byte entries, which need 1 + 12 = 13 bytes.
int ReadRssiList(std::uint8_t count, int maxEntries,
                 std::initializer_list<const std::uint8_t*> columns,
                 const std::uint16_t* wideValues, const TableRead& read) {
    if (count > maxEntries) {
        return kQsdmErrArrayBoundary;
    }
    const int entrySize = static_cast<int>(columns.size()) + 2;
    if (read.length < 1 + entrySize * count) {
        return kQsdmErrBufferTooShort;
    }
    std::uint8_t* out = read.bytes;
    *out++ = count;
    for (int i = 0; i < count; ++i) {
        for (const std::uint8_t* column : columns) {
            *out++ = column[i];
        }
        *out++ = static_cast<std::uint8_t>(wideValues[i] >> 8);
        *out++ = static_cast<std::uint8_t>(wideValues[i]);
    }
    return kQsdmOk;
}

// The form is checked before `result`, so a wrong form answers -118 even when the entry failed to
// build its text.
int ReadText(int result, const std::string& text, const TableRead& read) {
    if (const int served = Serves(read, kFormHex); served < 0) {
        return served;
    }
    if (result < 0) {
        return result;
    }
    *read.text = text;
    return kQsdmOk;
}

}  // namespace table_fields
