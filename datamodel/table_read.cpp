// The read operations of the transponder tables: one value of a field in each value form, and
// the capacity and fill of a table.

#include <cstring>

#include "datamodel/error_codes.h"
#include "datamodel/hex_text.h"
#include "datamodel/table_field_access.h"
#include "datamodel/transponder_tables.h"

using namespace table_fields;

// The recorder takes every result Read passes it and returns the value that goes back to the
// caller.
TransponderTables::TransponderTables(QSDM_DataBase* owner, Recorder record)
    : owner_(owner), record_(std::move(record)) {}

// A negative index goes back through the recorder unchanged as the answer, and no table is
// touched. A length of 0 for Bk or W succeeds without reading anything. Together with the refusal
// of negative lengths, this guarantees that the field readers only ever see a length of 1 or more.
int TransponderTables::Read(int index, std::uint32_t table, TableDataId id, const TableRead& read) {
    if (index < 0) {
        return record_(index);
    }
    if (read.form == kFormBytesElement || read.form == kFormWhole) {
        if (read.length == 0) {
            return kQsdmOk;
        }
        if (read.length < 0) {
            return record_(kQsdmErrBufferTooShort);
        }
    }
    return record_(ReadField(index, table, id, read));
}

// Each index reaching here is at least 0, so the size_t cast cannot wrap. An empty table reports
// the table-size-zero code before any bounds check, and an index past the end gives -104.
int TransponderTables::ReadField(int index, std::uint32_t table, TableDataId id,
                                 const TableRead& read) {
    const auto position = static_cast<std::size_t>(index);
    switch (table) {
        case kTableBufferedRead:
            if (bufferedRead_.empty()) {
                return kQsdmErrTableSizeZero;
            }
            if (position >= bufferedRead_.size()) {
                return kQsdmErrArrayBoundary;
            }
            return ReadBufferedReadField(*bufferedRead_[position], id, read);
        case kTableIso:
            if (iso_.empty()) {
                return kQsdmErrTableSizeZero;
            }
            if (position >= iso_.size()) {
                return kQsdmErrArrayBoundary;
            }
            return ReadIsoField(*iso_[position], id, read);
        case kTableChannelAnalysis:
            return ReadChannelAnalysis(index, id, read);
        default:
            return kQsdmErrUnknownTable;
    }
}

// The first test keeps only U8, U32 and Hk, and each field then narrows these further. The arrays
// and entries are addressed by the table index, while the summary uses read.element and ignores
// the index.
int TransponderTables::ReadChannelAnalysis(int index, TableDataId id, const TableRead& read) const {
    if (read.form != kFormU8 && read.form != kFormU32 && read.form != kFormHexElement) {
        return kQsdmErrNotSupported;
    }
    const auto& entries = channelAnalysis_.entries();
    const auto entry = static_cast<std::size_t>(index);
    switch (id) {
        case TableDataId::ChannelArray1:
        case TableDataId::ChannelArray2: {
            if (const int result = Serves(read, kFormU8 | kFormU32); result < 0) {
                return result;
            }
            // Only the upper bound is tested, because Read has already refused negative indexes.
            if (index >= ChannelAnalysisTable::kSeriesLength) {
                return kQsdmErrParameterOutOfRange;
            }
            const auto& series = id == TableDataId::ChannelArray1 ? channelAnalysis_.series1()
                                                                  : channelAnalysis_.series2();
            return ReadByte(series[entry], read, kFormU8 | kFormU32);
        }
        case TableDataId::ChannelEntryValue:
            if (const int result = Serves(read, kFormU32); result < 0) {
                return result;
            }
            if (entry >= entries.size()) {
                return kQsdmErrParameterOutOfRange;
            }
            *read.u32 = entries[entry].value;
            return kQsdmOk;
        case TableDataId::ChannelEntryByte1:
        case TableDataId::ChannelEntryByte2:
            if (const int result = Serves(read, kFormU8 | kFormU32); result < 0) {
                return result;
            }
            if (entry >= entries.size()) {
                return kQsdmErrParameterOutOfRange;
            }
            return ReadByte(
                id == TableDataId::ChannelEntryByte1 ? entries[entry].byte1 : entries[entry].byte2,
                read, kFormU8 | kFormU32);
        case TableDataId::ChannelSummary:
            if (const int result = Serves(read, kFormHexElement); result < 0) {
                return result;
            }
            if (read.element < 0 ||
                read.element >= static_cast<int>(channelAnalysis_.summary().size())) {
                return kQsdmErrArrayBoundary;
            }
            return QsdmU32ToHexString(
                channelAnalysis_.summary()[static_cast<std::size_t>(read.element)], read.text);
        default:
            return kQsdmErrParameterOutOfRange;
    }
}

// Each overload builds one form of TableRead. A null output pointer returns the null-pointer code
// directly, without going through the recorder.
int TransponderTables::GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                                     std::string* hexText) {
    if (hexText == nullptr) {
        return kQsdmErrNullPointer;
    }
    return Read(index, table, id,
                TableRead{.form = kFormHexElement, .element = element, .text = hexText});
}

int TransponderTables::GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                                     unsigned char* buffer, int bufferLength) {
    if (buffer == nullptr) {
        return kQsdmErrNullPointer;
    }
    return Read(index, table, id,
                TableRead{.form = kFormBytesElement,
                          .element = element,
                          .bytes = buffer,
                          .length = bufferLength});
}

int TransponderTables::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                     std::string* hexText) {
    if (hexText == nullptr) {
        return kQsdmErrNullPointer;
    }
    return Read(index, table, id, TableRead{.form = kFormHex, .text = hexText});
}

// Builds the full H text first and then copies it with its terminator, so textLength must be
// greater than the text length: 8 digits need 9 chars. A failure of the inner call has already
// been recorded, so it is returned as is.
int TransponderTables::GetTableValue(int index, std::uint32_t table, TableDataId id, char* text,
                                     int textLength) {
    if (text == nullptr) {
        return kQsdmErrNullPointer;
    }
    std::string value;
    const int result = GetTableValue(index, table, id, &value);
    if (result < 0) {
        return result;
    }
    // Room for the text actually produced, so that a value with more digits than its layout
    // names never runs past the caller's buffer.
    if (textLength <= static_cast<int>(value.size())) {
        return record_(kQsdmErrBufferTooShort);
    }
    std::memcpy(text, value.c_str(), value.size() + 1);
    return result;
}

int TransponderTables::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                     std::uint64_t* value) {
    if (value == nullptr) {
        return kQsdmErrNullPointer;
    }
    return Read(index, table, id, TableRead{.form = kFormU64, .u64 = value});
}

int TransponderTables::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                     unsigned int* value) {
    if (value == nullptr) {
        return kQsdmErrNullPointer;
    }
    return Read(index, table, id, TableRead{.form = kFormU32, .u32 = value});
}

int TransponderTables::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                     unsigned char* buffer, int bufferLength) {
    if (buffer == nullptr) {
        return kQsdmErrNullPointer;
    }
    return Read(index, table, id,
                TableRead{.form = kFormWhole, .bytes = buffer, .length = bufferLength});
}

int TransponderTables::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                     unsigned char* value) {
    if (value == nullptr) {
        return kQsdmErrNullPointer;
    }
    return Read(index, table, id, TableRead{.form = kFormU8, .u8 = value});
}

int TransponderTables::GetTableValue(int index, std::uint32_t table, TableDataId id, bool* value) {
    if (value == nullptr) {
        return kQsdmErrNullPointer;
    }
    return Read(index, table, id, TableRead{.form = kFormBool, .flag = value});
}

// For the buffered-read and ISO tables the capacity is the number of entries held. The
// channel-analysis table reports a capacity only in its entry mode and refuses every other mode
// with -118.
int TransponderTables::GetTableCapacity(std::uint32_t table) {
    switch (table) {
        case kTableBufferedRead:
        case kTableIso:
            return static_cast<int>(EntryCount(table));
        case kTableChannelAnalysis:
            if (channelAnalysis_.mode() != ChannelAnalysisTable::kModeEntries) {
                return record_(kQsdmErrNotSupported);
            }
            return static_cast<int>(channelAnalysis_.entries().size());
        default:
            return record_(kQsdmErrUnknownTable);
    }
}

// The fill is a stored count kept separately from the number of entries, and the channel-analysis
// table has none.
int TransponderTables::GetTableFill(std::uint32_t table) {
    if (table != kTableBufferedRead && table != kTableIso) {
        return record_(kQsdmErrUnknownTable);
    }
    return static_cast<int>(Fill(table));
}

// Any table other than buffered-read falls to the ISO count, so callers must filter the table
// first, as GetTableFill does.
std::uint32_t TransponderTables::Fill(std::uint32_t table) const {
    return table == kTableBufferedRead ? bufferedReadFill_ : isoFill_;
}

// Uses the same two-way choice as Fill and depends on the same filtering by the caller.
std::size_t TransponderTables::EntryCount(std::uint32_t table) const {
    return table == kTableBufferedRead ? bufferedRead_.size() : iso_.size();
}
