// How the table operations read one field of a table entry in the value form a caller asked
// for. Each entry kind resolves a TableDataId to its field and hands it to one of the readers
// below, which check the form first (-118 when the field is not served in it) and then the
// element and the caller's room.
//
// Internal to the transponder tables. Thread-safety: no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "datamodel/table_ids.h"

class QSDM_BufferedReadTableItem;
class QSDM_IsoTableItem;

// The value forms of the read operations, as a set of bits.
enum TableForm : std::uint8_t {
    kFormHexElement = 0x01,    // Hk: element k as hex text
    kFormBytesElement = 0x02,  // Bk: element k as bytes (byte ranges: from offset k)
    kFormHex = 0x04,           // H: the field as hex text
    kFormU64 = 0x08,
    kFormU32 = 0x10,
    kFormWhole = 0x20,  // W: every byte of the field
    kFormU8 = 0x40,
    kFormBool = 0x80,
};
using TableForms = std::uint8_t;

inline constexpr TableForms kByteForms = kFormHex | kFormU8 | kFormU32 | kFormWhole;
inline constexpr TableForms kFlagForms = kFormU8 | kFormU32 | kFormWhole | kFormBool;
inline constexpr TableForms kBlockForms = kFormHexElement | kFormBytesElement | kFormWhole;

// One read: the form, the element, and the caller's output for that form.
struct TableRead {
    TableForm form;
    int element = 0;
    std::string* text = nullptr;    // Hk, H
    std::uint8_t* bytes = nullptr;  // Bk, W
    int length = 0;                 // Bk, W: room of `bytes`, at least 1
    std::uint64_t* u64 = nullptr;
    unsigned int* u32 = nullptr;
    std::uint8_t* u8 = nullptr;
    bool* flag = nullptr;
};

namespace table_fields {

// -118 unless `forms` holds the form of `read`.
int Serves(const TableRead& read, TableForms forms);

// A byte (or a 0/1 flag): H two digits, U8, U32 widened, W one byte, Bool not 0.
int ReadByte(std::uint8_t value, const TableRead& read, TableForms forms = kByteForms);
// A fixed run of bytes: H their hex digits, W all of them (room for all, else -105).
int ReadBytes(std::span<const std::uint8_t> field, const TableRead& read, TableForms forms);
// A 32-bit number: H 8 digits, U32, U64 widened.
int ReadNumber(std::uint32_t value, const TableRead& read, TableForms forms);
// Block `read.element` of `area` (Hk 2 x b digits, Bk b bytes), or W the whole area. A block
// outside the area -104.
int ReadBlock(std::span<const std::uint8_t> area, int blockSize, const TableRead& read,
              TableForms forms = kBlockForms);
// Bk: the byte of element k of `list` (k inside the list, else -104).
int ReadListByte(std::span<const std::uint8_t> list, const TableRead& read);
// Bk of a byte range: read.length bytes from offset k, which must end inside the area.
int ReadRange(std::span<const std::uint8_t> area, const TableRead& read);
// H only: a text the entry built, or the error it answered instead.
int ReadText(int result, const std::string& text, const TableRead& read);

// The RSSI list: the count, then per entry its byte of each column and its 16-bit value, high
// byte first. A count above `maxEntries` -104; a buffer without room for all of it -105.
int ReadRssiList(std::uint8_t count, int maxEntries,
                 std::initializer_list<const std::uint8_t*> columns,
                 const std::uint16_t* wideValues, const TableRead& read);

// The card-information byte of CardInfo1 to CardInfo6.
inline std::size_t CardInfoIndex(TableDataId id) {
    return static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(TableDataId::CardInfo1);
}

// The state flag of an ISO entry under its identifier (not the alternate names); null for
// another identifier.
std::uint8_t* IsoFlag(QSDM_IsoTableItem& item, TableDataId id);

// Reads field `id` of an entry: -106 when the entry has no such field.
int ReadBufferedReadField(const QSDM_BufferedReadTableItem& item, TableDataId id,
                          const TableRead& read);
int ReadIsoField(const QSDM_IsoTableItem& item, TableDataId id, const TableRead& read);

// Whether the buffered-read or the ISO entry has the field (in any form).
bool IsBufferedReadField(TableDataId id);
bool IsIsoField(TableDataId id);

}  // namespace table_fields
