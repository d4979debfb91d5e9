// The manufacturer-specific ISO commands (0xB1): one builder and one parser per IC
// manufacturer code served (0x02, 0x04, 0x05, 0x07, 0x08, 0x16, 0x17, 0x36). Most of their
// requests are a head and a list of fields, and most of their answers a list of fields, so
// the family is written as tables; manufacturer 0x05's block commands and manufacturer 0x07's
// block write work on the ISO table and are written out.
//
// A parser reads only the bytes it was given: an answer too short for its row is -109 (the
// rows of manufacturer 0x36: -105) and stores nothing.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "datamodel/error_codes.h"
#include "reader/iso_codec_support.h"
#include "reader/qsdm_vrx_reader.h"

using namespace iso_codec;

namespace {

// Access constants of the request's mode, manufacturer code and UID fields; the fifth group of
// kUid gives its 8 bytes, matching kUidBytes.
constexpr const char* kMode = "03 10 11 01 01 00 00";
constexpr const char* kManufacturer = "03 10 11 02 01 00 00";
constexpr const char* kUid = "03 10 11 06 08 00 00";
constexpr int kUidBytes = 8;

// How AppendHead ends a request's head: kSearched and kPlain both append the UID in address mode
// 1, but only kSearched then looks the UID up in the ISO table, and kWithoutUid never appends one.
enum class Head { kSearched, kPlain, kWithoutUid };

// One builder table row: every listed sub-command of the manufacturer gets the same head, followed
// by the field bytes in list order.
struct BuilderRow {
    std::uint8_t manufacturer;
    std::vector<std::uint8_t> subCommands;
    Head head;
    std::vector<const char*> fields;
};

// Requests that are a head and fields, in the order sent.
const std::vector<BuilderRow>& BuilderRows() {
    // Built once, on the first call, as a function-local static. FindRow returns the first
    // matching row, so only the first row that lists a sub-command for a manufacturer is ever
    // used.
    static const std::vector<BuilderRow> rows = {
        {0x02, {0xA0, 0xA3}, Head::kSearched, {}},
        {0x02, {0xA1, 0xA2, 0xA4}, Head::kSearched, {"03 10 13 28 01 00 00"}},
        {0x02, {0xA6}, Head::kSearched, {"03 10 12 15 04 00 00"}},
        {0x02, {0xB1, 0xB3}, Head::kSearched, {"03 10 12 14 01 00 00", "03 10 12 15 04 00 00"}},
        {0x02,
         {0xB2},
         Head::kSearched,
         {"03 10 12 19 01 00 00", "03 10 12 20 01 00 00", "03 10 12 21 01 00 00"}},
        {0x04,
         {0xA0, 0xA1, 0xB0, 0xB1},
         Head::kWithoutUid,
         {"03 10 12 26 01 00 00", "03 10 12 27 01 00 00"}},
        {0x04, {0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA8, 0xB2, 0xB9, 0xBA}, Head::kPlain, {}},
        {0x04, {0xA7}, Head::kPlain, {"03 10 12 07 02 00 00"}},
        {0x04, {0xB3, 0xB4}, Head::kPlain, {"03 10 12 09 01 00 00", "03 10 12 10 04 00 00"}},
        {0x04, {0xB5}, Head::kPlain, {"03 10 12 09 01 00 00"}},
        {0x04, {0xB6}, Head::kPlain, {"03 10 12 04 01 00 00", "03 10 12 05 01 00 00"}},
        {0x04, {0xB7}, Head::kPlain, {"03 10 12 04 01 00 00"}},
        {0x04, {0xB8}, Head::kPlain, {"03 10 11 04 01 00 00", "03 10 11 05 01 00 00"}},
        {0x04, {0xBB}, Head::kPlain, {"03 10 12 06 01 00 00"}},
        {0x05, {0x10, 0x90}, Head::kSearched, {"03 10 12 28 01 00 00", "03 10 12 29 01 00 00"}},
        {0x05, {0xAB}, Head::kSearched, {"03 10 13 01 01 00 00"}},
        {0x07,
         {0xA2},
         Head::kSearched,
         {"03 10 11 14 01 00 00", "03 10 13 02 01 00 00", "03 10 13 03 04 00 00",
          "03 10 13 07 04 00 00"}},
        {0x07, {0xA3}, Head::kSearched, {"03 10 11 14 01 00 00"}},
        {0x07, {0xA4}, Head::kPlain, {"03 10 12 00 04 00 00"}},
        {0x08, {0xA0}, Head::kWithoutUid, {}},
        {0x08, {0xA1}, Head::kSearched, {"03 10 13 11 01 00 00"}},
        {0x08, {0xA2, 0xA6}, Head::kSearched, {}},
        {0x16, {0xA0}, Head::kWithoutUid, {"03 10 12 22 04 00 00"}},
        {0x16, {0xE4}, Head::kSearched, {"03 10 12 22 04 00 00"}},
        {0x17, {0xA2, 0xA3}, Head::kSearched, {}},
        {0x17, {0xA4, 0xA5}, Head::kSearched, {"03 10 13 12 06 00 00"}},
        {0x36, {0xA0}, Head::kPlain, {"03 10 79 00 01 00 00", "03 10 79 01 04 00 00"}},
        {0x36, {0xAB}, Head::kPlain, {"03 10 79 00 01 00 00"}},
        {0x36, {0xA1}, Head::kPlain, {"03 10 79 05 04 00 00"}},
        {0x36, {0xA2}, Head::kPlain, {"03 10 79 09 04 00 00"}},
        {0x36, {0xA3, 0xA6, 0xA8, 0xA9, 0xAA, 0xAD}, Head::kPlain, {}},
        {0x36, {0xA4}, Head::kPlain, {"03 10 79 13 04 00 00"}},
        {0x36, {0xA5}, Head::kPlain, {"03 10 79 17 04 00 00"}},
        {0x36, {0xA7}, Head::kPlain, {"03 10 79 21 04 00 00"}},
        {0x36, {0xAC}, Head::kPlain, {"03 10 79 25 04 00 00"}},
    };
    return rows;
}

// One parser table row, looked up the same way as BuilderRow.
struct ParserRow {
    std::uint8_t manufacturer;
    std::vector<std::uint8_t> subCommands;
    // Fields filled from the answer's start, in order, each as long as its field.
    std::vector<const char*> fields;
};

// Answers that are fields in order (an empty list: nothing is stored).
const std::vector<ParserRow>& ParserRows() {
    // Manufacturer 0x05 sub-command 0x10 and manufacturer 0x04 sub-command 0xB8 are handled before
    // this table in StoreResponse0xB1ForMaker, and manufacturer 0x08 never reaches it.
    static const std::vector<ParserRow> rows = {
        {0x02, {0xA0, 0xA3}, {"03 10 13 29 01 00 00"}},
        {0x02, {0xA1, 0xA2, 0xA4, 0xA6, 0xB1, 0xB2, 0xB3}, {}},
        {0x04, {0xA8}, {"03 10 17 03 12 00 00"}},
        {0x04, {0xB2}, {"03 10 17 01 02 00 00"}},
        {0x04,
         {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xB0, 0xB1, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,
          0xB9, 0xBA, 0xBB},
         {}},
        {0x05, {0x30, 0x90, 0xAB}, {}},
        {0x07, {0xA2, 0xA3}, {"03 10 17 16 01 00 00"}},
        {0x16, {0xA0}, {"03 10 17 15 01 00 00"}},
        {0x17,
         {0xA2},
         {"03 10 17 17 01 00 00", "03 10 17 18 01 00 00", "03 10 17 19 02 00 00",
          "03 10 17 21 02 00 00", "03 10 17 23 02 00 00", "03 10 17 25 02 00 00"}},
        {0x36,
         {0xA3},
         {"03 10 80 00 04 00 00", "03 10 80 04 04 00 00", "03 10 80 08 04 00 00",
          "03 10 80 12 04 00 00"}},
        {0x36, {0xA8}, {"03 10 80 16 04 00 00", "03 10 80 20 04 00 00"}},
        {0x36, {0xA9}, {"03 10 80 24 04 00 00", "03 10 80 28 04 00 00"}},
        {0x36, {0xAA}, {"03 10 81 00 01 00 00"}},
        {0x36, {0xAD}, {"03 10 81 01 02 00 00"}},
        {0x36, {0xA0, 0xA1, 0xA2, 0xA4, 0xA5, 0xA6, 0xA7, 0xAB, 0xAC}, {}},
    };
    return rows;
}

// Codec table for BuildForManufacturer and StoreForManufacturer: the byte read from kManufacturer
// picks the pair of members, and each member forwards its own code to the ForMaker functions.
constexpr ManufacturerCodec kMakers[] = {
    {0x02, &QSDM_VRXReader::BuildRequest0xB1Mfr02, &QSDM_VRXReader::StoreResponse0xB1Mfr02},
    {0x04, &QSDM_VRXReader::BuildRequest0xB1Mfr04, &QSDM_VRXReader::StoreResponse0xB1Mfr04},
    {0x05, &QSDM_VRXReader::BuildRequest0xB1Mfr05, &QSDM_VRXReader::StoreResponse0xB1Mfr05},
    {0x07, &QSDM_VRXReader::BuildRequest0xB1Mfr07, &QSDM_VRXReader::StoreResponse0xB1Mfr07},
    {0x08, &QSDM_VRXReader::BuildRequest0xB1Mfr08, &QSDM_VRXReader::StoreResponse0xB1Mfr08},
    {0x16, &QSDM_VRXReader::BuildRequest0xB1Mfr16, &QSDM_VRXReader::StoreResponse0xB1Mfr16},
    {0x17, &QSDM_VRXReader::BuildRequest0xB1Mfr17, &QSDM_VRXReader::StoreResponse0xB1Mfr17},
    {0x36, &QSDM_VRXReader::BuildRequest0xB1Mfr36, &QSDM_VRXReader::StoreResponse0xB1Mfr36},
};

// Scans the rows and each row's sub-commands in table order; it returns null when no row matches,
// which the callers turn into kQsdmErrNotSupported.
template <typename Row>
const Row* FindRow(const std::vector<Row>& rows, std::uint8_t manufacturer,
                   std::uint8_t subCommand) {
    for (const Row& row : rows) {
        if (row.manufacturer == manufacturer &&
            std::ranges::find(row.subCommands, subCommand) != row.subCommands.end()) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// The head of a request: sub-command, mode, and in address mode 1 the UID (after a search in
// the ISO table for a searched head). Answers the found entry's index, 0 without a search, or
// the search's error.
static int AppendHead(QSDM_VRXReader& reader, Fields& fields, RequestWriter& request,
                      std::uint8_t subCommand, Head head) {
    // The mode is read even when the field fails; Fields keeps the error, which the UID read's
    // failed check or a later Finish returns.
    const std::uint8_t mode = fields.Byte(kMode);
    request.Byte(subCommand);
    request.Byte(mode);
    // Only the low three mode bits pick the address mode; e.g. mode 0x11 is address mode 1 with
    // bit 4 set, so it carries the UID.
    if (head == Head::kWithoutUid || (mode & 0x07) != kAddressed) {
        return 0;
    }
    std::array<std::uint8_t, kUidBytes> uid{};
    fields.Bytes(kUid, uid.data(), kUidBytes);
    if (fields.failed()) {
        return fields.error();
    }
    // The UID is appended before the search, so a failed search still leaves it in the buffer, but
    // the caller then returns the error instead of a length.
    request.Bytes(uid.data(), kUidBytes);
    if (head == Head::kPlain) {
        return 0;
    }
    // The index of the entry with this serial number, or the search's negative error.
    return reader.LocateTableEntry(0, kTableIso, TableDataId::SerialNumber,
                                   HexText(uid.data(), kUidBytes));
}

int QSDM_VRXReader::BuildRequest0xB1(std::uint8_t subCommand, std::uint8_t* requestData) {
    // Reads the manufacturer field and dispatches through kMakers to the member for that code,
    // which calls BuildRequest0xB1ForMaker.
    return BuildForManufacturer(*this, kMakers, kManufacturer, subCommand, requestData);
}

int QSDM_VRXReader::BuildRequest0xB1ForMaker(std::uint8_t manufacturer, std::uint8_t subCommand,
                                             std::uint8_t* requestData) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    Fields fields(*this);
    RequestWriter request(requestData);
    auto& entries = transponderTables_.isoEntries();
    // Manufacturer 0x05 writes blocks from the write data area of an entry.
    if (manufacturer == 0x05 && subCommand == 0x30) {
        const int found = AppendHead(*this, fields, request, subCommand, Head::kSearched);
        if (found < 0) {
            return found;
        }
        const std::uint8_t first = fields.Byte("03 10 12 28 01 00 00");
        const std::uint8_t count = fields.Byte("03 10 12 29 01 00 00");
        const std::uint8_t size = fields.Byte("03 10 13 00 01 00 00");
        if (fields.failed()) {
            return fields.error();
        }
        // Heads in modes 0 and 2 return index 0 without a search, so this check guards entries[0].
        if (entries.empty()) {
            return kQsdmErrTableSizeZero;
        }
        const std::vector<std::uint8_t>& data = entries[found]->writeData;
        // Worked: first 2, count 3 and size 4 give start 8 and length 12, so at least 20 bytes of
        // write data are needed. The products are taken as size_t, so the byte values cannot
        // overflow them.
        const std::size_t start = std::size_t{first} * size;
        const std::size_t length = std::size_t{count} * size;
        if (start + length > data.size()) {
            return kQsdmErrArrayBoundary;
        }
        request.Byte(first);
        request.Byte(count);
        request.Byte(size);
        request.Bytes(data.data() + start, static_cast<int>(length));
        return Finish(fields, request);
    }
    // Manufacturer 0x07 writes one block of the write data area in transponder order.
    if (manufacturer == 0x07 && subCommand == 0xA5) {
        const int found = AppendHead(*this, fields, request, subCommand, Head::kSearched);
        if (found < 0) {
            return found;
        }
        AppendField(fields, request, "03 10 12 00 04 00 00");
        const std::uint8_t block = fields.Byte("03 10 11 04 01 00 00");
        request.Byte(block);
        // Stops before touching the table when a field read failed or the request overflowed;
        // Finish then returns the field error or kQsdmErrBufferTooShort.
        if (fields.failed() || request.overflowed()) {
            return Finish(fields, request);
        }
        if (entries.empty()) {
            return kQsdmErrTableSizeZero;
        }
        // The entry writes into the whole request buffer at the writer's position through the
        // position pointer, so the writer's length afterwards includes the block.
        const int result = entries[found]->CopyBlockToRequest(
            kIsoWriteMultipleBlocks, request.whole(), request.position(), 3, block);
        // Returns the entry's error as it is, or else the length that the entry left in the
        // writer.
        return result < 0 ? result : request.length();
    }
    const BuilderRow* row = FindRow(BuilderRows(), manufacturer, subCommand);
    if (row == nullptr) {
        // Unknown combinations are recorded as the last error here, while the parser side returns
        // kQsdmErrNotSupported without recording it.
        return RecordLastError(kQsdmErrNotSupported);
    }
    // A negative head result stops the build before any field is appended; table rows make no use
    // of a non-negative index.
    if (const int found = AppendHead(*this, fields, request, subCommand, row->head); found < 0) {
        return found;
    }
    for (const char* field : row->fields) {
        AppendField(fields, request, field);
    }
    // Returns the first error of the field reads, an overflow, or the request length.
    return Finish(fields, request);
}

// Manufacturer 0x05's read of blocks: the blocks and their security status go to the entry
// the address mode names (a new one for an unknown UID).
static int StoreCustomBlocks(QSDM_VRXReader& reader, TransponderTables& tables,
                             std::span<const std::uint8_t> answer) {
    // Answer layout: the count and the block size, then count records, each one security status
    // byte followed by size data bytes.
    if (answer.size() < 2) {
        return kQsdmErrNoProtocolData;
    }
    const int count = answer[0];
    const int size = answer[1];
    // Worked: count 2 and size 4 need 2 + 2*5 = 12 bytes; a shorter answer is
    // kQsdmErrNoProtocolData, and nothing is stored.
    if (answer.size() < 2 + static_cast<std::size_t>(count) * (1 + size)) {
        return kQsdmErrNoProtocolData;
    }
    Fields fields(reader);
    // The answer's count and size are stored before the entry is resolved, so they stay stored
    // even when the resolution fails.
    fields.StoreByte("03 10 17 28 01 00 00", answer[0]);
    fields.StoreByte("03 10 17 29 01 00 00", answer[1]);
    // The first block number comes from the request's field, because the answer does not carry it.
    const int first = fields.Byte("03 10 12 28 01 00 00");
    const std::uint8_t mode = fields.Byte(kMode);
    // AnsweredEntry returns a kept field error first; in mode 1 an unknown UID takes a new entry.
    const int index = AnsweredEntry(reader, tables, fields, kUid, mode & 0x07);
    if (index < 0) {
        return index;
    }
    QSDM_IsoTableItem& entry = *tables.isoEntries()[index];
    const std::size_t end = static_cast<std::size_t>(first) + count;
    // The security status array and the read data must both hold the blocks up to first+count
    // before any block is written.
    if (end > entry.securityStatus.size() || end * size > entry.readData.size()) {
        return kQsdmErrArrayBoundary;
    }
    entry.blockSize = static_cast<std::uint8_t>(size);
    for (int i = 0; i < count; ++i) {
        const std::size_t record = 2 + static_cast<std::size_t>(i) * (1 + size);
        // Worked: with first 5 and size 4, record 1 starts at 2 + 5 = 7; byte 7 goes to
        // securityStatus[6], and bytes 8 to 11 go to readData[24] through [27].
        entry.securityStatus[first + i] = answer[record];
        std::copy_n(answer.begin() + record + 1, size,
                    entry.readData.begin() + static_cast<std::ptrdiff_t>((first + i) * size));
    }
    return kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xB1(std::uint8_t subCommand, const std::uint8_t* response,
                                      int length) {
    // Dispatches like BuildRequest0xB1, to the parser member for the code in the manufacturer
    // field.
    return StoreForManufacturer(*this, kMakers, kManufacturer, subCommand, response, length);
}

int QSDM_VRXReader::StoreResponse0xB1ForMaker(std::uint8_t manufacturer, std::uint8_t subCommand,
                                              const std::uint8_t* response, int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    // Every parse, including that of manufacturer 0x08, needs a non-empty ISO table.
    if (transponderTables_.isoEntries().empty()) {
        return kQsdmErrTableSizeZero;
    }
    // A negative length becomes an empty answer, so the length checks below reject it.
    const std::span<const std::uint8_t> answer(response,
                                               static_cast<std::size_t>(std::max(length, 0)));
    // Answers of manufacturer 0x08 store nothing, whatever their sub-command.
    if (manufacturer == 0x08) {
        return kQsdmOk;
    }
    if (manufacturer == 0x05 && subCommand == 0x10) {
        return StoreCustomBlocks(*this, transponderTables_, answer);
    }
    // The first answer byte is stored. Zero ends the parse; any other value also resolves the
    // addressed entry, which in mode 1 may add an entry with the UID.
    if (manufacturer == 0x04 && subCommand == 0xB8) {
        if (answer.empty()) {
            return kQsdmErrNoProtocolData;
        }
        if (const int result = SetDataById("03 10 17 00 01 00 00", answer[0]); result < 0) {
            return result;
        }
        if (answer[0] == 0) {
            return kQsdmOk;
        }
        Fields fields(*this);
        const std::uint8_t mode = fields.Byte(kMode);
        const int index = AnsweredEntry(*this, transponderTables_, fields, kUid, mode & 0x07);
        // Only the resolution's error is returned; the index is not used further.
        return index < 0 ? index : kQsdmOk;
    }
    const ParserRow* row = FindRow(ParserRows(), manufacturer, subCommand);
    if (row == nullptr) {
        return kQsdmErrNotSupported;
    }
    // A short answer to a row of manufacturer 0x36 is kQsdmErrBufferTooShort; for every other
    // manufacturer it is kQsdmErrNoProtocolData.
    return StoreFieldsInOrder(
        *this, row->fields, answer,
        manufacturer == 0x36 ? kQsdmErrBufferTooShort : kQsdmErrNoProtocolData);
}

// ---- The named builder and parser of each manufacturer ----

int QSDM_VRXReader::BuildRequest0xB1Mfr02(std::uint8_t subCommand, std::uint8_t* request) {
    // Each named builder passes its fixed manufacturer code, so the pointers in kMakers reach the
    // shared table and the special cases.
    return BuildRequest0xB1ForMaker(0x02, subCommand, request);
}

int QSDM_VRXReader::BuildRequest0xB1Mfr04(std::uint8_t subCommand, std::uint8_t* request) {
    return BuildRequest0xB1ForMaker(0x04, subCommand, request);
}

int QSDM_VRXReader::BuildRequest0xB1Mfr05(std::uint8_t subCommand, std::uint8_t* request) {
    return BuildRequest0xB1ForMaker(0x05, subCommand, request);
}

int QSDM_VRXReader::BuildRequest0xB1Mfr07(std::uint8_t subCommand, std::uint8_t* request) {
    return BuildRequest0xB1ForMaker(0x07, subCommand, request);
}

int QSDM_VRXReader::BuildRequest0xB1Mfr08(std::uint8_t subCommand, std::uint8_t* request) {
    return BuildRequest0xB1ForMaker(0x08, subCommand, request);
}

int QSDM_VRXReader::BuildRequest0xB1Mfr16(std::uint8_t subCommand, std::uint8_t* request) {
    return BuildRequest0xB1ForMaker(0x16, subCommand, request);
}

int QSDM_VRXReader::BuildRequest0xB1Mfr17(std::uint8_t subCommand, std::uint8_t* request) {
    return BuildRequest0xB1ForMaker(0x17, subCommand, request);
}

int QSDM_VRXReader::BuildRequest0xB1Mfr36(std::uint8_t subCommand, std::uint8_t* request) {
    return BuildRequest0xB1ForMaker(0x36, subCommand, request);
}

// The named parsers fix the code in the same way for StoreResponse0xB1ForMaker.
int QSDM_VRXReader::StoreResponse0xB1Mfr02(std::uint8_t subCommand, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB1ForMaker(0x02, subCommand, response, length);
}

int QSDM_VRXReader::StoreResponse0xB1Mfr04(std::uint8_t subCommand, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB1ForMaker(0x04, subCommand, response, length);
}

int QSDM_VRXReader::StoreResponse0xB1Mfr05(std::uint8_t subCommand, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB1ForMaker(0x05, subCommand, response, length);
}

int QSDM_VRXReader::StoreResponse0xB1Mfr07(std::uint8_t subCommand, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB1ForMaker(0x07, subCommand, response, length);
}

int QSDM_VRXReader::StoreResponse0xB1Mfr08(std::uint8_t subCommand, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB1ForMaker(0x08, subCommand, response, length);
}

int QSDM_VRXReader::StoreResponse0xB1Mfr16(std::uint8_t subCommand, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB1ForMaker(0x16, subCommand, response, length);
}

int QSDM_VRXReader::StoreResponse0xB1Mfr17(std::uint8_t subCommand, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB1ForMaker(0x17, subCommand, response, length);
}

// In the table path, a short answer for manufacturer 0x36 gives kQsdmErrBufferTooShort.
int QSDM_VRXReader::StoreResponse0xB1Mfr36(std::uint8_t subCommand, const std::uint8_t* response,
                                           int length) {
    return StoreResponse0xB1ForMaker(0x36, subCommand, response, length);
}
