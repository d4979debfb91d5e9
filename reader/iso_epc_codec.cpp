// The EPC commands (0xB3) and the custom UHF commands of a chip maker (0xB4, manufacturer
// codes 0x04, 0x16 and 0x36). The plain requests and answers are written as tables of fields;
// block writes, the EPC read into the ISO table and the variable-length data are written out.
//
// A parser reads only the bytes it was given and a builder copies no more than a field holds:
// an answer too short for its row is -109 and stores nothing; data longer than their field
// are -105 and store nothing.

#include <algorithm>
#include <array>
#include <vector>

#include "datamodel/error_codes.h"
#include "reader/iso_codec_support.h"
#include "reader/qsdm_vrx_reader.h"

using namespace iso_codec;

namespace {

// Upper bound on every length-prefixed byte run built here; each length byte is checked against it
// before copying, so the 31-byte stack buffers below are never filled past their size.
constexpr int kMaxAccessData = 31;
// UID length used when mode bit 4 is clear and no UID-length field is read.
constexpr int kShortUid = 8;

// The fields of the addressing and bank part of one control byte.
struct Addressing {
    // Each member is a field id handed to Fields; kEpc and kCustom fill the same layout, so the
    // addressing and bank helpers serve both the 0xB3 and the 0xB4 builders.
    const char* mode;
    const char* uidLength;
    const char* uid;
    const char* bank;
    const char* accessLength;
    const char* accessData;
};

constexpr Addressing kEpc = {"03 10 27 01 01 00 00",  "03 10 28 00 01 00 00",
                             "03 10 113 00 96 00 00", "03 10 28 01 01 00 00",
                             "03 10 32 00 01 00 00",  "03 10 32 01 31 00 00"};
constexpr Addressing kCustom = {"03 10 37 02 01 00 00",  "03 10 37 03 01 00 00",
                                "03 10 116 00 96 00 00", "03 10 37 04 01 00 00",
                                "03 10 39 00 01 00 00",  "03 10 39 01 31 00 00"};

// StoreResponse0xB3 reads this field to decide how to store an answer, so it should hold the
// command the request was built for; BuildRequest0xB3 itself takes the command as an argument.
constexpr const char* kEpcCommand = "03 10 27 00 01 00 00";
constexpr const char* kCustomCommand = "03 10 37 00 01 00 00";
// Passed with kMakers to the shared BuildForManufacturer and StoreForManufacturer helpers by the
// 0xB4 entry points.
constexpr const char* kManufacturer = "03 10 37 01 01 00 00";

// Bit 0 is the least significant bit; for example, Bit(0x20, 5) is true and Bit(0x20, 4) is false.
bool Bit(std::uint8_t value, int bit) {
    return (value & (1u << bit)) != 0;
}

// With mode bit 4 set, the length comes from the field (a failed read is left in `fields` for the
// caller to check); otherwise it is 8. For example, mode 0x01 gives 8.
int UidLength(Fields& fields, const Addressing& fieldsOf, std::uint8_t mode) {
    return Bit(mode, 4) ? fields.Byte(fieldsOf.uidLength) : kShortUid;
}

// The bank part, sent only with mode bit 5: the bank byte, then with its bit 7 the access data.
// Returns the bank byte (0 when not sent).
std::uint8_t AppendBank(Fields& fields, RequestWriter& request, const Addressing& fieldsOf,
                        std::uint8_t mode) {
    // With bit 5 clear, nothing is written and 0 is returned, so a caller that needs a real bank
    // must test bit 5 itself, as AppendEpcBlockWrite does.
    if (!Bit(mode, 5)) {
        return 0;
    }
    const std::uint8_t bank = fields.Byte(fieldsOf.bank);
    request.Byte(bank);
    if (Bit(bank, 7)) {
        const std::uint8_t length = fields.Byte(fieldsOf.accessLength);
        // The error is recorded in `fields`, and the function returns before the length or data
        // are written, so the request stops after the bank byte; callers see the error through
        // failed() or Finish.
        if (length > kMaxAccessData) {
            fields.Fail(kQsdmErrParameterOutOfRange);
            return bank;
        }
        // The buffer is zeroed and sized to the maximum; only `length` bytes are read and sent, so
        // a length of 0 sends just the length byte.
        std::array<std::uint8_t, kMaxAccessData> access{};
        fields.Bytes(fieldsOf.accessData, access.data(), length);
        request.Byte(length);
        request.Bytes(access.data(), length);
    }
    return bank;
}

// One table row matches a manufacturer and any of its listed commands. bankPart asks for
// AppendBank after the addressing (answer rows leave it false), and fields are appended or filled
// in the order listed.
struct CustomRow {
    std::uint8_t manufacturer;
    std::vector<std::uint8_t> commands;
    bool bankPart;
    std::vector<const char*> fields;
};

// 0xB4 requests that are the addressing, perhaps the bank part, and fields in order.
const std::vector<CustomRow>& CustomRequestRows() {
    // Built once on first use and returned by reference. No command appears in two rows of one
    // manufacturer, so row order does not change which row FindRow picks. Rows with no fields send
    // only the addressing and the bank part.
    static const std::vector<CustomRow> rows = {
        {0x04, {0x01}, true, {"03 10 37 09 01 00 00"}},
        {0x04, {0x03}, true, {"03 10 37 08 01 00 00"}},
        {0x04, {0x05, 0x07, 0x08}, true, {}},
        {0x04, {0x06}, true, {"03 10 37 10 02 00 00"}},
        {0x04, {0x12}, true, {"03 10 37 12 01 00 00", "03 10 35 02 16 00 00"}},
        {0x16, {0x00, 0x04}, false, {}},
        {0x16, {0x01}, false, {"03 10 46 00 01 00 00"}},
        {0x16, {0xD1}, false, {"03 10 46 13 04 00 00"}},
        {0x36, {0xA0, 0xAE}, true, {"03 10 82 00 01 00 00", "03 10 82 01 04 00 00"}},
        {0x36, {0xA1}, true, {"03 10 82 05 03 00 00"}},
        {0x36, {0xA2}, true, {"03 10 82 08 05 00 00"}},
        {0x36, {0xA3, 0xA6, 0xA8, 0xA9}, true, {}},
        {0x36, {0xA4}, true, {"03 10 82 13 02 00 00"}},
        {0x36, {0xA5}, true, {"03 10 82 15 07 00 00"}},
        {0x36, {0xA7}, true, {"03 10 82 22 04 00 00"}},
        {0x36, {0xAA}, true, {"03 10 82 26 01 00 00"}},
        {0x36, {0xAB}, true, {"03 10 83 00 04 00 00", "03 10 83 04 04 00 00"}},
        {0x36, {0xAC}, true, {"03 10 83 08 02 00 00", "03 10 83 10 02 00 00"}},
        {0x36, {0xAD}, true, {"03 10 83 12 01 00 00"}},
    };
    return rows;
}

// 0xB4 answers that are fields filled in order from the answer's start (none: nothing stored).
const std::vector<CustomRow>& CustomAnswerRows() {
    // Commands with no row here, other than the 0x16 and 0x36 special cases handled first in
    // StoreResponse0xB4ForMaker, end as not supported.
    static const std::vector<CustomRow> rows = {
        {0x04, {0x06}, false, {"03 10 40 02 02 00 00"}},
        {0x04, {0x00, 0x01, 0x03, 0x04, 0x05, 0x07, 0x08, 0x12}, false, {}},
        {0x16, {0x04, 0xD1}, false, {}},
        {0x36,
         {0xA3},
         false,
         {"03 10 84 00 04 00 00", "03 10 84 04 05 00 00", "03 10 84 09 01 00 00",
          "03 10 84 10 02 00 00", "03 10 84 12 02 00 00", "03 10 84 14 02 00 00"}},
        {0x36, {0xA9}, false, {"03 10 85 04 07 00 00", "03 10 85 11 02 00 00"}},
        {0x36, {0xAA}, false, {"03 10 85 13 02 00 00"}},
        {0x36, {0xAD}, false, {"03 10 85 15 02 00 00"}},
        {0x36, {0xA0, 0xA1, 0xA2, 0xA4, 0xA5, 0xA6, 0xA7, 0xAB, 0xAC, 0xAE}, false, {}},
    };
    return rows;
}

// A linear search that returns the first row with a matching manufacturer whose command list holds
// `command`, or nullptr. Request callers turn nullptr into out-of-range unless the command is
// special; answer callers turn it into not supported.
const CustomRow* FindRow(const std::vector<CustomRow>& rows, std::uint8_t manufacturer,
                         std::uint8_t command) {
    for (const CustomRow& row : rows) {
        if (row.manufacturer == manufacturer &&
            std::ranges::find(row.commands, command) != row.commands.end()) {
            return &row;
        }
    }
    return nullptr;
}

// Pairs each manufacturer code with its named builder and parser. Each of those only calls the
// ForMaker function with its own code fixed.
constexpr ManufacturerCodec kMakers[] = {
    {0x04, &QSDM_VRXReader::BuildRequest0xB4Mfr04, &QSDM_VRXReader::StoreResponse0xB4Mfr04},
    {0x16, &QSDM_VRXReader::BuildRequest0xB4Mfr16, &QSDM_VRXReader::StoreResponse0xB4Mfr16},
    {0x36, &QSDM_VRXReader::BuildRequest0xB4Mfr36, &QSDM_VRXReader::StoreResponse0xB4Mfr36},
};

// Writes `count` bytes of `data` to `ac`, zero-padded to the field's length.
int StorePadded(QSDM_VRXReader& reader, const char* ac, const std::uint8_t* data, int count) {
    // Count is capped at the field's length, and the rest of the zeroed buffer pads the field. For
    // example, 3 bytes stored into an 8-byte field are written as those 3 bytes followed by 5
    // zeros.
    std::array<std::uint8_t, 32> bytes{};
    const int length = FieldLength(ac);
    std::copy_n(data, std::min(count, length), bytes.begin());
    // SetDataById's result is returned as is; the callers wrap it in std::min(0, …) so that only a
    // negative result reaches their caller.
    return reader.SetDataById(ac, bytes.data(), length);
}

// The length of a UID of manufacturer 0x16 from its first byte, or -118.
int Mfr16UidLength(std::uint8_t first) {
    // First bytes 0x44 to 0x47 and 0xE0 give 8, 0xE2 gives 12 and 0xE3 gives 10. Any other first
    // byte gives the negative not-supported code, which StoreMfr16Uid returns unchanged.
    if ((first >= 0x44 && first <= 0x47) || first == 0xE0) {
        return 8;
    }
    if (first == 0xE2) {
        return 12;
    }
    if (first == 0xE3) {
        return 10;
    }
    return kQsdmErrNotSupported;
}

}  // namespace

// The command and mode bytes, and in address mode 1 the UID part. Returns the addressed entry's
// index (0 when the command addresses none), or an error.
static int AppendAddressing(QSDM_VRXReader& reader, Fields& fields, RequestWriter& request,
                            const Addressing& fieldsOf, std::uint8_t command) {
    // The command and mode bytes are written before the failure check, so on a failed read they
    // stay in the buffer but the error is what gets returned.
    const std::uint8_t mode = fields.Byte(fieldsOf.mode);
    request.Byte(command);
    request.Byte(mode);
    if (fields.failed()) {
        return fields.error();
    }
    // Only the address mode in the low three bits equal to kAddressed carries a UID; every other
    // mode returns entry index 0.
    if ((mode & 0x07) != kAddressed) {
        return 0;
    }
    const int uidLength = UidLength(fields, fieldsOf, mode);
    if (fields.failed()) {
        return fields.error();
    }
    // AppendAddressedUid's result goes back unchanged as the entry index or a negative error.
    return AppendAddressedUid(reader, fields, request, mode, uidLength, fieldsOf.uid);
}

// Command 0x24: blocks of the addressed entry's bank (3: its write data area).
static int AppendEpcBlockWrite(QSDM_VRXReader& reader, Fields& fields, RequestWriter& request,
                               int entryIndex) {
    // Mode is read again because the variant runs with a new Fields; the command, mode and UID
    // were already written by BuildRequest0xB3 before `position`.
    const std::uint8_t mode = fields.Byte(kEpc.mode);
    const std::uint8_t bankByte = AppendBank(fields, request, kEpc, mode);
    // With bit 5, the bank is the low two bits of the sent bank byte (0x81 gives bank 1, with
    // access data because bit 7 is set). Without bit 5, no bank byte is sent and bank 3 is used.
    const std::uint8_t bank = Bit(mode, 5) ? (bankByte & 0x03) : 3;
    int first = 0;
    // With bit 5 the first block is two bytes, high byte first (0x01 0x02 gives 258); otherwise it
    // is a single byte.
    if (Bit(mode, 5)) {
        std::array<std::uint8_t, 2> block{};
        fields.Bytes("03 10 28 02 02 00 00", block.data(), 2);
        request.Bytes(block.data(), 2);
        first = (block[0] << 8) | block[1];
    } else {
        first = fields.Byte("03 10 28 03 01 00 00");
        request.Byte(static_cast<std::uint8_t>(first));
    }
    const std::uint8_t count = fields.Byte("03 10 28 04 01 00 00");
    request.Byte(count);
    // A read failure or an overflowed request stops the build before the table is touched; Finish
    // picks the result to return.
    if (fields.failed() || request.overflowed()) {
        return Finish(fields, request);
    }
    auto& entries = reader.GetTransponderTables().isoEntries();
    // The index comes from AppendAddressing, so modes without a UID use entry 0. A negative index
    // is out of range, and one past the table returns the table-size code.
    if (entryIndex < 0) {
        return kQsdmErrParameterOutOfRange;
    }
    if (entryIndex >= static_cast<int>(entries.size())) {
        return kQsdmErrTableSizeZero;
    }
    const QSDM_IsoTableItem& entry = *entries[entryIndex];
    // The entry's block size is both stored into a field and sent.
    fields.StoreByte("03 10 28 05 01 00 00", entry.blockSize);
    request.Byte(entry.blockSize);
    if (fields.failed()) {
        return fields.error();
    }
    // Blocks first through first+count-1 are each copied by the entry into the request; the first
    // negative result stops the loop and is returned. A count of 0 copies nothing.
    for (int i = 0; i < count; ++i) {
        const int result =
            entry.CopyBlockToRequest(0x24, request.whole(), request.position(), bank, first + i);
        if (result < 0) {
            return result;
        }
    }
    return request.length();
}

// Commands 0x25 (write words) and 0x26 (read words).
static int AppendEpcWords(Fields& fields, RequestWriter& request, std::uint8_t command) {
    const std::uint8_t mode = fields.Byte(kEpc.mode);
    // Both word commands need the bank part. Without mode bit 5, a pending read error takes
    // priority; otherwise the result is out of range.
    if (!Bit(mode, 5)) {
        return fields.failed() ? fields.error() : kQsdmErrParameterOutOfRange;
    }
    AppendBank(fields, request, kEpc, mode);
    AppendField(fields, request, "03 10 28 07 02 00 00");
    const std::uint8_t words = fields.Byte("03 10 28 09 01 00 00");
    request.Byte(words);
    if (fields.failed()) {
        return fields.error();
    }
    // The product is computed in int, so it cannot wrap. At most 4 words (8 bytes) fit: 4 passes
    // and 5 returns buffer too short.
    if (2 * words > 8) {
        return kQsdmErrBufferTooShort;
    }
    // Only the write command carries data words; 0x26 ends after the word count.
    if (command == 0x25) {
        std::array<std::uint8_t, 8> data{};
        fields.Bytes("03 10 28 10 08 00 00", data.data(), 2 * words);
        request.Bytes(data.data(), 2 * words);
    }
    return Finish(fields, request);
}

int QSDM_VRXReader::BuildRequest0xB3(std::uint8_t command, std::uint8_t* requestData) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    Fields fields(*this);
    RequestWriter request(requestData);
    // Mode is read first so that address modes above kAddressed are rejected before anything is
    // written.
    const std::uint8_t mode = fields.Byte(kEpc.mode);
    if (fields.failed()) {
        return fields.error();
    }
    if ((mode & 0x07) > kAddressed) {
        return kQsdmErrUnknownAddressMode;
    }
    // This writes the command, the mode and, in addressed mode, the UID part; the returned index
    // is used only by 0x24.
    const int entryIndex = AppendAddressing(*this, fields, request, kEpc, command);
    if (entryIndex < 0) {
        return entryIndex;
    }
    switch (command) {
        case 0x18: {
            const std::uint8_t length = fields.Byte("03 10 30 00 01 00 00");
            // The check comes before the length byte is written, so an over-long value adds
            // nothing more to the request.
            if (length > kMaxAccessData) {
                return kQsdmErrBufferTooShort;
            }
            std::array<std::uint8_t, kMaxAccessData> data{};
            fields.Bytes("03 10 30 01 31 00 00", data.data(), length);
            request.Byte(length);
            request.Bytes(data.data(), length);
            if (Bit(mode, 3)) {
                AppendField(fields, request, "03 10 28 26 01 00 00");
            }
            return Finish(fields, request);
        }
        case 0x22: {
            const std::uint8_t type = fields.Byte("03 10 28 06 01 00 00");
            const std::uint8_t length = fields.Byte("03 10 31 00 01 00 00");
            request.Byte(type);
            request.Byte(length);
            // The type and length bytes are always sent; only types 0x84 and 0x89 carry data. 0x89
            // ends with a zero byte, and 0x84 follows its data with the access length and the
            // access data.
            if (type != 0x84 && type != 0x89) {
                return Finish(fields, request);
            }
            if (length > kMaxAccessData) {
                return kQsdmErrBufferTooShort;
            }
            std::array<std::uint8_t, kMaxAccessData> data{};
            fields.Bytes("03 10 31 01 31 00 00", data.data(), length);
            request.Bytes(data.data(), length);
            if (type == 0x89) {
                request.Byte(0x00);
                return Finish(fields, request);
            }
            const std::uint8_t accessLength = fields.Byte(kEpc.accessLength);
            if (accessLength > kMaxAccessData) {
                return kQsdmErrBufferTooShort;
            }
            // The data buffer is reused; only the first accessLength bytes are read and sent.
            fields.Bytes(kEpc.accessData, data.data(), accessLength);
            request.Byte(accessLength);
            request.Bytes(data.data(), accessLength);
            return Finish(fields, request);
        }
        // The word and block commands continue in the variant builders. request.length() marks
        // where the addressing ends, and the variant appends from there with a new Fields.
        case 0x24:
            return BuildRequest0xB3Variant1(requestData, request.length(), entryIndex);
        case 0x25:
            return BuildRequest0xB3Variant2(requestData, request.length());
        case 0x26:
            return BuildRequest0xB3Variant3(requestData, request.length());
        case 0x30:
            AppendBank(fields, request, kEpc, mode);
            AppendField(fields, request, "03 10 29 00 01 00 00");
            AppendField(fields, request, "03 10 29 01 02 00 00");
            AppendField(fields, request, "03 10 29 03 01 00 00");
            return Finish(fields, request);
        case 0x31:
            AppendBank(fields, request, kEpc, mode);
            // A fixed zero byte sits between the first field and the rest of the 0x31 request.
            AppendField(fields, request, "03 10 29 04 01 00 00");
            request.Byte(0x00);
            AppendField(fields, request, "03 10 29 05 01 00 00");
            AppendField(fields, request, "03 10 29 06 01 00 00");
            AppendField(fields, request, "03 10 29 07 01 00 00");
            AppendField(fields, request, "03 10 29 08 02 00 00");
            AppendField(fields, request, "03 10 29 10 01 00 00");
            AppendField(fields, request, "03 10 29 11 01 00 00");
            return Finish(fields, request);
        // Other commands are rejected only after the addressing has been written into the buffer.
        default:
            return kQsdmErrParameterOutOfRange;
    }
}

// The checks of a variant's arguments, then `append` with the fields and the request from
// `position`.
template <typename Append>
static int BuildVariant(QSDM_VRXReader& reader, std::uint8_t* requestData, int position,
                        Append append) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    // Position must lie within 0 to kRequestCapacity. The writer then starts there, so a variant
    // appends after what an earlier builder wrote.
    if (position < 0 || position > kRequestCapacity) {
        return kQsdmErrParameterOutOfRange;
    }
    Fields fields(reader);
    RequestWriter request(requestData, position);
    return append(fields, request);
}

int QSDM_VRXReader::BuildRequest0xB3Variant1(std::uint8_t* requestData, int position,
                                             int entryIndex) {
    // The lambda runs before BuildVariant returns, so capturing entryIndex by reference is enough.
    return BuildVariant(*this, requestData, position, [&](Fields& fields, RequestWriter& request) {
        return AppendEpcBlockWrite(*this, fields, request, entryIndex);
    });
}

int QSDM_VRXReader::BuildRequest0xB3Variant2(std::uint8_t* requestData, int position) {
    return BuildVariant(*this, requestData, position, [](Fields& fields, RequestWriter& request) {
        return AppendEpcWords(fields, request, 0x25);
    });
}

int QSDM_VRXReader::BuildRequest0xB3Variant3(std::uint8_t* requestData, int position) {
    return BuildVariant(*this, requestData, position, [](Fields& fields, RequestWriter& request) {
        return AppendEpcWords(fields, request, 0x26);
    });
}

// The EPC read (0x31) into the addressed entry: its EPC memory record or a bank's read area.
static int StoreEpcRead(QSDM_VRXReader& reader, TransponderTables& tables,
                        std::span<const std::uint8_t> answer) {
    Fields fields(reader);
    // The request's fields are read back to learn how the answer is laid out: mode, UID length,
    // read kind, the record flag (bit 7), bank and the two-byte word address.
    const std::uint8_t mode = fields.Byte(kEpc.mode);
    const int searched = UidLength(fields, kEpc, mode);
    const std::uint8_t kind = fields.Byte("03 10 29 05 01 00 00");
    const bool epcRecord = fields.Byte("03 10 29 06 01 00 00") & 0x80;
    const std::uint8_t bank = fields.Byte("03 10 29 07 01 00 00");
    std::array<std::uint8_t, 2> wordBytes{};
    fields.Bytes("03 10 29 08 02 00 00", wordBytes.data(), 2);
    std::array<std::uint8_t, 96> uid{};
    const bool addressed = (mode & 0x07) == kAddressed;
    // UID bytes are read only in addressed mode and only when they fit the 96-byte buffer; an
    // oversized length is rejected after the failure check.
    if (addressed && searched <= static_cast<int>(uid.size())) {
        fields.Bytes(kEpc.uid, uid.data(), searched);
    }
    if (fields.failed()) {
        return fields.error();
    }
    // Selected mode is refused here, even when the answer itself is well formed.
    if ((mode & 0x07) == kSelected) {
        return kQsdmErrNotSupported;
    }
    if (searched > static_cast<int>(uid.size())) {
        return kQsdmErrParameterOutOfRange;
    }
    // A new entry takes the bytes searched, so that a later search finds it.
    EntryRule rule;
    rule.newSerialNumber = uid.data();
    rule.newSerialNumberLength = searched;
    // A non-addressed mode passes empty text. A negative index from ResolveEntry is returned
    // unchanged.
    const int index = ResolveEntry(reader, tables, mode & 0x07,
                                   addressed ? HexText(uid.data(), searched) : std::string(), rule);
    if (index < 0) {
        return index;
    }
    // Kind 0 with an empty answer succeeds and stores nothing.
    if (kind == 0 && answer.empty()) {
        return kQsdmOk;
    }
    // Every other answer leads with its length, which is kept and must be all there.
    if (answer.empty()) {
        return kQsdmErrNoProtocolData;
    }
    // The length byte is stored before the rest is checked, so a truncated answer still leaves its
    // length stored. For example, {5, a, b} stores 5, then returns no protocol data because 3 < 6.
    const std::size_t length = answer[0];
    if (const int result = reader.SetDataById("03 10 28 27 01 00 00", answer[0]); result < 0) {
        return result;
    }
    if (answer.size() < length + 1) {
        return kQsdmErrNoProtocolData;
    }
    if (kind > 1) {
        return kQsdmOk;  // read kinds of their own: nothing more is stored
    }
    QSDM_IsoTableItem& entry = *tables.isoEntries()[index];
    if (epcRecord) {
        // Kind 0 needs 26 bytes and kind 1 needs 42; head is limited by the payload size. Kind 1
        // puts 32 bytes in the payload and 10 in the command data. Kind 0 puts 26 bytes in the
        // payload, then zeroes the rest of the payload and the command data, so no bytes from an
        // earlier 42-byte read remain.
        const std::size_t needed = kind == 0 ? 26 : 42;
        if (length < needed) {
            return kQsdmErrNoProtocolData;
        }
        // The 42-byte record is the entry's payload (32 bytes) and command data (10 bytes).
        const std::size_t head = std::min(needed, entry.epcCommandPayload.size());
        std::copy_n(answer.begin() + 1, head, entry.epcCommandPayload.begin());
        std::copy_n(answer.begin() + 1 + static_cast<std::ptrdiff_t>(head), needed - head,
                    entry.epcCommandData.begin());
        if (kind == 0) {
            std::fill(entry.epcCommandPayload.begin() + 26, entry.epcCommandPayload.end(), 0);
            entry.epcCommandData.fill(0);
        }
        return kQsdmOk;
    }
    // Kind 0 without the record flag keeps only the length byte stored above.
    if (kind == 0) {
        return kQsdmOk;
    }
    // Banks 0 to 2 are accepted, and each selects read area bank+1.
    if (bank > 2) {
        return kQsdmErrNotSupported;
    }
    const std::span<std::uint8_t> area = entry.ReadArea(static_cast<std::uint8_t>(bank + 1));
    // Each word address step moves 8 bytes past an 8-byte start; address 0x0002 gives offset 24.
    // The bound check below rejects an area overrun with the array-boundary code.
    const std::size_t offset = 8 + 8 * static_cast<std::size_t>((wordBytes[0] << 8) | wordBytes[1]);
    if (offset + length > area.size()) {
        return kQsdmErrArrayBoundary;
    }
    std::copy_n(answer.begin() + 1, length, area.begin() + static_cast<std::ptrdiff_t>(offset));
    return kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xB3(const std::uint8_t* response, int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    std::uint8_t command = 0;
    if (const int result = GetDataById(kEpcCommand, &command); result < 0) {
        return result;
    }
    // A negative length is treated as an empty answer.
    const std::span<const std::uint8_t> answer(response,
                                               static_cast<std::size_t>(std::max(length, 0)));
    switch (command) {
        // These commands succeed with whatever answer arrives and store nothing.
        case 0x18:
        case 0x22:
        case 0x24:
        case 0x25:
        case 0x30:
            return kQsdmOk;
        case 0x26: {
            if (answer.empty()) {
                return kQsdmErrNoProtocolData;
            }
            std::uint8_t words = 0;
            // The word count is read back from the request field; the answer must hold 2 × words
            // bytes (3 words need 6). Note that an empty answer fails even when the count is 0.
            if (const int result = GetDataById("03 10 28 09 01 00 00", &words); result < 0) {
                return result;
            }
            if (2 * words > 8) {
                return kQsdmErrBufferTooShort;
            }
            if (answer.size() < 2u * words) {
                return kQsdmErrNoProtocolData;
            }
            // A positive result from SetDataById is turned into 0.
            return std::min(0, SetDataById("03 10 28 18 08 00 00", response, 2 * words));
        }
        case 0x31:
            // A negative length is rejected for 0x31. An empty answer goes on to StoreEpcRead,
            // which accepts it only for kind 0.
            if (length < 0) {
                return kQsdmErrNoProtocolData;
            }
            return StoreEpcRead(*this, transponderTables_, answer);
        default:
            return kQsdmErrNotSupported;
    }
}

int QSDM_VRXReader::BuildRequest0xB4(std::uint8_t command, std::uint8_t* requestData) {
    return BuildForManufacturer(*this, kMakers, kManufacturer, command, requestData);
}

int QSDM_VRXReader::BuildRequest0xB4ForMaker(std::uint8_t manufacturer, std::uint8_t command,
                                             std::uint8_t* requestData) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    Fields fields(*this);
    // Both fields are read before anything is written, so a read failure leaves the buffer
    // untouched.
    const std::uint8_t commandField = fields.Byte(kCustomCommand);
    const std::uint8_t mode = fields.Byte(kCustom.mode);
    if (fields.failed()) {
        return fields.error();
    }
    RequestWriter request(requestData);
    // Manufacturer 0x36 sends the command argument itself; the others send the command field's
    // value, while the argument still selects the row.
    const std::uint8_t head = manufacturer == 0x36 ? command : commandField;
    // Manufacturer 0x04's command 0x04 never addresses a transponder.
    if (manufacturer == 0x04 && command == 0x04) {
        request.Byte(head);
        request.Byte(mode);
        return Finish(fields, request);
    }
    // These three commands have no request row and are built by the code after the table case.
    const bool special = (manufacturer == 0x04 && command == 0x00) ||
                         (manufacturer == 0x16 && command == 0x02) ||
                         (manufacturer == 0x36 && command == 0xAF);
    const CustomRow* row = FindRow(CustomRequestRows(), manufacturer, command);
    if (row == nullptr && !special) {
        // An unknown command is recorded with RecordLastError as well as returned.
        return RecordLastError(kQsdmErrParameterOutOfRange);
    }
    // Only a negative result matters here; the entry index is not used by 0xB4 requests.
    if (const int found = AppendAddressing(*this, fields, request, kCustom, head); found < 0) {
        return found;
    }
    if (row != nullptr) {
        if (row->bankPart) {
            AppendBank(fields, request, kCustom, mode);
        }
        for (const char* field : row->fields) {
            AppendField(fields, request, field);
        }
        return Finish(fields, request);
    }
    // Manufacturer 0x04 command 0x00: bank part, then a two-byte field when mode bit 5 is set or a
    // one-byte field otherwise, then one more field.
    if (manufacturer == 0x04) {
        AppendBank(fields, request, kCustom, mode);
        AppendField(fields, request,
                    Bit(mode, 5) ? "03 10 37 05 02 00 00" : "03 10 37 06 01 00 00");
        AppendField(fields, request, "03 10 37 07 01 00 00");
        return Finish(fields, request);
    }
    std::array<std::uint8_t, 8> data{};
    // Manufacturer 0x16 command 0x02: count byte, three fields, then the data. A count of 0 sends
    // all 8 bytes and 1 to 8 sends that many. Above 8 is rejected after the count and the three
    // fields are already in the buffer.
    if (manufacturer == 0x16) {
        const std::uint8_t count = fields.Byte("03 10 46 01 01 00 00");
        request.Byte(count);
        AppendField(fields, request, "03 10 46 02 01 00 00");
        AppendField(fields, request, "03 10 46 03 01 00 00");
        AppendField(fields, request, "03 10 46 04 01 00 00");
        if (count > data.size()) {
            return fields.failed() ? fields.error() : kQsdmErrBufferTooShort;
        }
        const int sent = count == 0 ? static_cast<int>(data.size()) : count;
        fields.Bytes("03 10 46 05 08 00 00", data.data(), sent);
        request.Bytes(data.data(), sent);
        return Finish(fields, request);
    }
    // Manufacturer 0x36 command 0xAF: bank part and a kind byte. When the top three bits are 5
    // (0xA0 to 0xBF), the low four bits count the data bytes that follow: 0xA3 sends 3 bytes,
    // while 0xAF asks for 15 and is rejected.
    AppendBank(fields, request, kCustom, mode);
    const std::uint8_t kindByte = fields.Byte("03 10 83 13 01 00 00");
    request.Byte(kindByte);
    if ((kindByte >> 5) == 5) {
        const int count = kindByte & 0x0F;
        if (count > static_cast<int>(data.size())) {
            return fields.failed() ? fields.error() : kQsdmErrBufferTooShort;
        }
        fields.Bytes("03 10 83 14 08 00 00", data.data(), count);
        request.Bytes(data.data(), count);
    }
    return Finish(fields, request);
}

// Manufacturer 0x16's UID answers: 0x00 the UID, 0x01 an optional UID and two 4-byte values.
static int StoreMfr16Uid(QSDM_VRXReader& reader, std::uint8_t command,
                         std::span<const std::uint8_t> answer) {
    int uidLength = 0;
    // Command 0x00 always carries a UID; 0x01 carries one only when bit 1 of the stored flags
    // field is set.
    bool withUid = command == 0x00;
    if (command == 0x01) {
        std::uint8_t flags = 0;
        if (const int result = reader.GetDataById("03 10 46 00 01 00 00", &flags); result < 0) {
            return result;
        }
        withUid = Bit(flags, 1);
    }
    // Every answer under 8 bytes is rejected before the UID length is looked at.
    if (answer.size() < 8) {
        return kQsdmErrNoProtocolData;
    }
    if (withUid) {
        uidLength = Mfr16UidLength(answer[0]);
        if (uidLength < 0) {
            return uidLength;
        }
    }
    // For example, 0x01 with first byte 0xE2 needs 12 + 8 = 20 bytes, and 0x00 with first byte
    // 0xE3 needs 10.
    const std::size_t needed = static_cast<std::size_t>(uidLength) + (command == 0x01 ? 8 : 0);
    if (answer.size() < needed) {
        return kQsdmErrNoProtocolData;
    }
    if (withUid) {
        if (const int r = StorePadded(reader, "03 10 40 19 12 00 00", answer.data(), uidLength);
            r < 0) {
            return r;
        }
    }
    if (command == 0x01) {
        static constexpr const char* kValueFields[] = {"03 10 40 04 04 00 00",
                                                       "03 10 40 08 04 00 00"};
        // The two values follow the UID, or start at byte 0 when there is no UID, and fill the
        // fields in order.
        return StoreFieldsInOrder(reader, kValueFields, answer.subspan(uidLength),
                                  kQsdmErrNoProtocolData);
    }
    return kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xB4(std::uint8_t command, const std::uint8_t* response,
                                      int length) {
    return StoreForManufacturer(*this, kMakers, kManufacturer, command, response, length);
}

int QSDM_VRXReader::StoreResponse0xB4ForMaker(std::uint8_t manufacturer, std::uint8_t command,
                                              const std::uint8_t* response, int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    const std::span<const std::uint8_t> answer(response,
                                               static_cast<std::size_t>(std::max(length, 0)));
    // These commands bypass the answer table; 0x36 0xA8 is handled further down.
    if (manufacturer == 0x16 && (command == 0x00 || command == 0x01)) {
        return StoreMfr16Uid(*this, command, answer);
    }
    if (manufacturer == 0x16 && command == 0x02) {
        // An empty answer succeeds without storing anything.
        if (answer.empty()) {
            return kQsdmOk;
        }
        std::uint8_t expected = 0;
        if (const int result = GetDataById("03 10 46 02 01 00 00", &expected); result < 0) {
            return result;
        }
        // The answer's size must equal the count sent in the request and be at most 7. A count of
        // 5 with a 5-byte answer is stored, padded to the field.
        if (answer.size() != expected || answer.size() > 7) {
            return kQsdmErrBufferTooShort;
        }
        return std::min(0, StorePadded(*this, "03 10 40 12 07 00 00", response, length));
    }
    if (manufacturer == 0x36 && command == 0xAF) {
        if (answer.empty()) {
            return kQsdmOk;
        }
        // Up to 8 bytes are stored, padded with zeros to the field.
        if (answer.size() > 8) {
            return kQsdmErrBufferTooShort;
        }
        return std::min(0, StorePadded(*this, "03 10 85 17 08 00 00", response, length));
    }
    if (manufacturer == 0x36 && command == 0xA8) {
        std::array<std::uint8_t, 20> values{};
        // Two sizes are accepted. With 9 bytes, the first 8 start the buffer, the ninth goes to
        // index 19, and bytes 8 to 18 stay zero. With 20 bytes, all are copied. The six fields are
        // then filled in order from these 20 bytes.
        if (answer.size() == 9) {
            std::copy_n(answer.begin(), 8, values.begin());
            values[19] = answer[8];
        } else if (answer.size() == 20) {
            std::copy_n(answer.begin(), 20, values.begin());
        } else {
            return kQsdmErrNoProtocolData;
        }
        static constexpr const char* kValueFields[] = {
            "03 10 84 16 04 00 00", "03 10 84 20 04 00 00", "03 10 84 24 04 00 00",
            "03 10 84 28 04 00 00", "03 10 85 00 03 00 00", "03 10 85 03 01 00 00"};
        return StoreFieldsInOrder(*this, kValueFields, values, kQsdmErrNoProtocolData);
    }
    const CustomRow* row = FindRow(CustomAnswerRows(), manufacturer, command);
    if (row == nullptr) {
        return kQsdmErrNotSupported;
    }
    // A row with no fields stores nothing.
    return StoreFieldsInOrder(*this, row->fields, answer, kQsdmErrNoProtocolData);
}

// ---- The named builder and parser of each manufacturer ----

int QSDM_VRXReader::BuildRequest0xB4Mfr04(std::uint8_t command, std::uint8_t* request) {
    // Named builders and parsers fix the manufacturer code and are the targets listed in kMakers.
    return BuildRequest0xB4ForMaker(0x04, command, request);
}

int QSDM_VRXReader::BuildRequest0xB4Mfr16(std::uint8_t command, std::uint8_t* request) {
    return BuildRequest0xB4ForMaker(0x16, command, request);
}

int QSDM_VRXReader::BuildRequest0xB4Mfr36(std::uint8_t command, std::uint8_t* request) {
    return BuildRequest0xB4ForMaker(0x36, command, request);
}

int QSDM_VRXReader::StoreResponse0xB4Mfr04(std::uint8_t command, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB4ForMaker(0x04, command, response, length);
}

int QSDM_VRXReader::StoreResponse0xB4Mfr16(std::uint8_t command, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB4ForMaker(0x16, command, response, length);
}

int QSDM_VRXReader::StoreResponse0xB4Mfr36(std::uint8_t command, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB4ForMaker(0x36, command, response, length);
}
