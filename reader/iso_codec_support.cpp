/*
 * Shared helpers for the transponder command codecs: a bounded request writer, dispatch from a
 * manufacturer code to a pair of reader member functions, resolution of the ISO table entry that
 * an address mode names, and copying of fields between protocol data and request or answer bytes.
 * A builder typically reads fields through a Fields object, appends to a RequestWriter, and ends
 * with Finish. Finish reports the first field error before any overflow, and otherwise the request
 * length. Parsers find their entry with ResolveEntry or AnsweredEntry, which may append a new
 * entry at the table's fill. Parsers can also store fields straight from the answer with
 * StoreFieldsInOrder.
 */
#include "reader/iso_codec_support.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "datamodel/error_codes.h"
#include "datamodel/hex_text.h"

namespace iso_codec {

namespace {

// Transponder type values that let the mode-2 fallback of ResolveEntry take the only entry.
constexpr std::uint8_t kIso14443A = 0x04;
constexpr std::uint8_t kIso14443B = 0x05;

}  // namespace

// Routes through Bytes so that a single byte gets the same room check.
void RequestWriter::Byte(std::uint8_t value) {
    Bytes(&value, 1);
}

void RequestWriter::Bytes(const std::uint8_t* data, int count) {
    // A zero or negative count writes nothing and leaves the overflow flag as it was.
    if (count <= 0) {
        return;
    }
    // Without room the chunk is dropped whole: nothing is copied, the position stays, and the flag
    // remains set for Finish to report as kQsdmErrBufferTooShort. For example, at position 65524 a
    // 5-byte chunk overflows because 65529 > 65528.
    if (position_ + count > static_cast<int>(request_.size())) {
        overflowed_ = true;
        return;
    }
    std::copy_n(data, count, request_.begin() + position_);
    position_ += count;
}

// The codec of the manufacturer code in `manufacturerField`; null with `*error` set when the
// field cannot be read or the code has none.
static const ManufacturerCodec* FindManufacturerCodec(QSDM_VRXReader& reader,
                                                      std::span<const ManufacturerCodec> codecs,
                                                      const char* manufacturerField, int* error) {
    std::uint8_t code = 0;
    // A negative read result is passed on unchanged as the error.
    if (const int result = reader.GetDataById(manufacturerField, &code); result < 0) {
        *error = result;
        return nullptr;
    }
    // Matches the first codec whose code member equals the byte that was read.
    const auto found = std::ranges::find(codecs, code, &ManufacturerCodec::code);
    *error = found == codecs.end() ? kQsdmErrNotSupported : kQsdmOk;
    return found == codecs.end() ? nullptr : &*found;
}

int BuildForManufacturer(QSDM_VRXReader& reader, std::span<const ManufacturerCodec> codecs,
                         const char* manufacturerField, std::uint8_t command,
                         std::uint8_t* request) {
    // Checked before the field is read, so a null request yields kQsdmErrNullPointer even for an
    // unknown code.
    if (request == nullptr) {
        return kQsdmErrNullPointer;
    }
    int error = kQsdmOk;
    const ManufacturerCodec* codec =
        FindManufacturerCodec(reader, codecs, manufacturerField, &error);
    if (codec == nullptr) {
        // Only the not-supported case is recorded, through a fresh Fields; a field read error is
        // returned as it is.
        return error == kQsdmErrNotSupported ? Fields(reader).Record(error) : error;
    }
    // Calls the codec's member builder on this same reader, e.g. BuildRequest0xB1Mfr05 for code
    // 0x05.
    return (reader.*codec->build)(command, request);
}

int StoreForManufacturer(QSDM_VRXReader& reader, std::span<const ManufacturerCodec> codecs,
                         const char* manufacturerField, std::uint8_t command,
                         const std::uint8_t* response, int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    int error = kQsdmOk;
    const ManufacturerCodec* codec =
        FindManufacturerCodec(reader, codecs, manufacturerField, &error);
    // Nothing is recorded here, unlike BuildForManufacturer.
    return codec == nullptr ? error : (reader.*codec->store)(command, response, length);
}

std::string HexText(const std::uint8_t* data, int count) {
    std::string text;
    QsdmBytesToHexString(data, count, &text);
    return text;
}

int SelectedEntry(QSDM_VRXReader& reader) {
    // Searches the ISO table from index 0 for an entry whose selected flag is true.
    return reader.LocateTableEntry(0, kTableIso, TableDataId::IsSelected, true);
}

int ResolveEntry(QSDM_VRXReader& reader, TransponderTables& tables, std::uint8_t addressMode,
                 const std::string& searchText, const EntryRule& rule) {
    auto& entries = tables.isoEntries();
    // The mode is checked before the table is checked for emptiness, so an unknown mode wins over
    // an empty table.
    if (addressMode > kSelected) {
        return kQsdmErrUnknownAddressMode;
    }
    if (entries.empty()) {
        return kQsdmErrTableSizeZero;
    }
    // Non-addressed commands address entry 0 of a non-empty table.
    if (addressMode == kNonAddressed) {
        return 0;
    }
    if (addressMode == kSelected) {
        const int found = SelectedEntry(reader);
        // The fallback needs a rule that allows it, exactly one valid entry, and entry 0 of an ISO
        // 14443-A or -B type; otherwise the search's negative result is returned.
        if (found < 0 && rule.singleCardFallback && tables.isoFill() == 1 &&
            (entries[0]->transponderType == kIso14443A ||
             entries[0]->transponderType == kIso14443B)) {
            return 0;
        }
        return found;
    }
    const int found = reader.LocateTableEntry(0, kTableIso, TableDataId::SerialNumber, searchText);
    // A found entry, or a rule without serial number bytes, ends here with the search's index or
    // error.
    if (found >= 0 || rule.newSerialNumber == nullptr) {
        return found;
    }
    const std::uint32_t fill = tables.isoFill();
    // The new entry goes at the fill, which must still lie inside the table.
    if (fill >= entries.size()) {
        return kQsdmErrArrayBoundary;
    }
    QSDM_IsoTableItem& entry = *entries[fill];
    // The length is clamped to between 0 and the serial number array's size, so an oversized rule
    // length cannot copy past that array.
    const int length =
        std::clamp(rule.newSerialNumberLength, 0, static_cast<int>(entry.serialNumber.size()));
    std::copy_n(rule.newSerialNumber, length, entry.serialNumber.begin());
    entry.serialNumberLength = static_cast<std::uint8_t>(length);
    // Example: with fill 3 in a table of 10, entry 3 is written, the fill becomes 4, and 3 is
    // returned.
    tables.SetIsoFill(fill + 1);
    return static_cast<int>(fill);
}

int AnsweredEntry(QSDM_VRXReader& reader, TransponderTables& tables, Fields& fields,
                  const char* uidField, std::uint8_t addressMode) {
    constexpr int kUidBytes = 8;
    std::array<std::uint8_t, kUidBytes> uid{};
    fields.Bytes(uidField, uid.data(), kUidBytes);
    if (fields.failed()) {
        return fields.error();
    }
    // The rule takes these 8 UID bytes as a new entry's serial number and leaves
    // singleCardFallback off, so mode 2 without a selection returns the search error.
    return ResolveEntry(reader, tables, addressMode, HexText(uid.data(), kUidBytes),
                        {uid.data(), kUidBytes});
}

void ClearSelection(TransponderTables& tables) {
    auto& entries = tables.isoEntries();
    // Bounded by both the fill and the table size, so a fill beyond the entries touches only
    // existing ones.
    const std::size_t fill = std::min<std::size_t>(tables.isoFill(), entries.size());
    for (std::size_t i = 0; i < fill; ++i) {
        entries[i]->flags.isSelected = 0;
    }
}

int AppendAddressedUid(QSDM_VRXReader& reader, Fields& fields, RequestWriter& request,
                       std::uint8_t mode, int uidLength, const char* uidField) {
    constexpr int kMaxUid = 96;
    constexpr int kShortUid = 8;
    constexpr std::uint8_t kEpcType = 0x84;
    constexpr std::uint8_t kEpcClass1Gen2 = 0x09;
    constexpr std::uint8_t kEpcWithTid = 2;
    const bool lengthGiven = (mode & 0x10) != 0;
    // Checked before reading, so the 96-byte buffer bounds the field read.
    if (uidLength > kMaxUid) {
        return kQsdmErrParameterOutOfRange;
    }
    std::array<std::uint8_t, kMaxUid> uid{};
    fields.Bytes(uidField, uid.data(), uidLength);
    if (fields.failed()) {
        return fields.error();
    }
    // The entry is looked up by the hex text of the full UID, even when only its TID part is sent.
    const int index = reader.LocateTableEntry(0, kTableIso, TableDataId::SerialNumber,
                                              HexText(uid.data(), uidLength));
    if (index < 0) {
        return index;
    }
    const QSDM_IsoTableItem& entry = *reader.GetTransponderTables().isoEntries()[index];
    const bool epc = entry.transponderType == kEpcType || entry.transponderType == kEpcClass1Gen2;
    int skipped = 0;
    if (epc && entry.informationByte == kEpcWithTid) {
        const std::uint8_t pc = entry.protocolControlWord[0];
        // Worked: pc 0x30 gives 2*6 = 12, and bit 1 is clear, so 12 stays; with uidLength 20 the
        // first 12 bytes are skipped and 8 are sent. pc 0x32 would skip 10.
        skipped = 2 * (pc >> 3) - ((pc & 0x02) != 0 ? 2 : 0);
        // A skip that would leave no bytes to send is kQsdmErrTidMissing.
        if (skipped < 0 || skipped >= uidLength) {
            return kQsdmErrTidMissing;
        }
    }
    const int sent = uidLength - skipped;
    // An 8-byte UID is sent without a length byte unless mode bit 4 asks for one.
    if (lengthGiven || sent != kShortUid) {
        request.Byte(static_cast<std::uint8_t>(sent));
    }
    request.Bytes(uid.data() + skipped, sent);
    // The writer's overflow is not checked here; Finish reports it.
    return index;
}

int FieldLength(const char* ac) {
    const char* text = ac;
    // Skips four space-separated groups. For example, "03 10 13 12 06 00 00" reaches "06 00 00",
    // and strtol reads 6 in base 10, so "12" in that place means 12 bytes. Fewer than four spaces
    // give 0.
    for (int group = 0; group < 4; ++group) {
        text = std::strchr(text, ' ');
        if (text == nullptr) {
            return 0;
        }
        ++text;
    }
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

void AppendField(Fields& fields, RequestWriter& request, const char* ac) {
    std::array<std::uint8_t, 32> bytes{};
    // Capped at the 32-byte buffer, so a longer field sends only its first 32 bytes.
    const int length = std::min<int>(FieldLength(ac), bytes.size());
    // A failed read is kept in fields and the buffer is still appended; Finish later returns the
    // error.
    fields.Bytes(ac, bytes.data(), length);
    request.Bytes(bytes.data(), length);
}

int StoreFieldsInOrder(QSDM_VRXReader& reader, std::span<const char* const> fields,
                       std::span<const std::uint8_t> answer, int shortError) {
    // The first pass sums all field lengths, so a short answer is rejected before any field is
    // stored.
    std::size_t needed = 0;
    for (const char* field : fields) {
        needed += static_cast<std::size_t>(FieldLength(field));
    }
    if (answer.size() < needed) {
        return shortError;
    }
    std::size_t position = 0;
    for (const char* field : fields) {
        const int fieldLength = FieldLength(field);
        // A failing store stops the loop, and fields earlier in the list stay stored.
        if (const int result = reader.SetDataById(field, answer.data() + position, fieldLength);
            result < 0) {
            return result;
        }
        position += static_cast<std::size_t>(fieldLength);
    }
    return kQsdmOk;
}

int Finish(const Fields& fields, const RequestWriter& request) {
    // A field error takes precedence over an overflow.
    if (fields.failed()) {
        return fields.error();
    }
    return request.overflowed() ? kQsdmErrBufferTooShort : request.length();
}

}  // namespace iso_codec
