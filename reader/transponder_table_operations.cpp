// The reader object's table operations, which its transponder tables carry out and record
// through the reader's outcome record, and the store of a buffered-read answer into table 1.

#include <array>

#include "datamodel/error_codes.h"
#include "reader/qsdm_vrx_reader.h"

namespace {

// Control bytes that StoreBufferedReadData accepts: 0x21 has its own ids, while 0x22 and 0x74
// share one set. Any other byte is refused with kQsdmErrUnknownIsoHostCommand before any id is
// read.
constexpr std::uint8_t kBufferedReadRecords21 = 0x21;
constexpr std::uint8_t kBufferedReadRecords22 = 0x22;
constexpr std::uint8_t kReadInputRecords = 0x74;

// Record format and count of the answers of 0x21, and of 0x22 and 0x74.
constexpr const char* kFormat21 = "03 10 02 01 01 00 00";
constexpr const char* kCount21 = "03 10 02 02 01 00 00";
// 0x22 and 0x74 read two format ids, into dataFlags[0] and then dataFlags[1]; 0x21 reads only one.
constexpr const char* kFormat22First = "03 10 18 02 01 00 00";
constexpr const char* kFormat22Second = "03 10 18 03 01 00 00";
constexpr const char* kCount22 = "03 10 18 05 02 00 00";

}  // namespace

// Every table operation here except StoreBufferedReadData forwards its arguments unchanged to
// transponderTables_ and returns that code as is. The GetTableValue overloads differ only in the
// out-pointer type, which picks the form the value is read in.
int QSDM_VRXReader::GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                                  std::string* hexText) {
    return transponderTables_.GetTableValue(index, table, id, element, hexText);
}

// Forms taking element pass it on as well; buffer and bufferLength are not checked here, so they
// must describe real storage.
int QSDM_VRXReader::GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                                  unsigned char* buffer, int bufferLength) {
    return transponderTables_.GetTableValue(index, table, id, element, buffer, bufferLength);
}

int QSDM_VRXReader::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                  std::string* hexText) {
    return transponderTables_.GetTableValue(index, table, id, hexText);
}

int QSDM_VRXReader::GetTableValue(int index, std::uint32_t table, TableDataId id, char* text,
                                  int textLength) {
    return transponderTables_.GetTableValue(index, table, id, text, textLength);
}

int QSDM_VRXReader::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                  std::uint64_t* value) {
    return transponderTables_.GetTableValue(index, table, id, value);
}

int QSDM_VRXReader::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                  unsigned int* value) {
    return transponderTables_.GetTableValue(index, table, id, value);
}

int QSDM_VRXReader::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                  unsigned char* buffer, int bufferLength) {
    return transponderTables_.GetTableValue(index, table, id, buffer, bufferLength);
}

int QSDM_VRXReader::GetTableValue(int index, std::uint32_t table, TableDataId id,
                                  unsigned char* value) {
    return transponderTables_.GetTableValue(index, table, id, value);
}

int QSDM_VRXReader::GetTableValue(int index, std::uint32_t table, TableDataId id, bool* value) {
    return transponderTables_.GetTableValue(index, table, id, value);
}

// String overloads take hexText by value and move it on, so a temporary argument reaches the table
// store without a copy.
int QSDM_VRXReader::SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                                  std::string hexText) {
    return transponderTables_.SetTableValue(index, table, id, element, std::move(hexText));
}

int QSDM_VRXReader::SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                                  const unsigned char* data, int length) {
    return transponderTables_.SetTableValue(index, table, id, element, data, length);
}

int QSDM_VRXReader::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                  std::string hexText) {
    return transponderTables_.SetTableValue(index, table, id, std::move(hexText));
}

// Scalar overloads need an argument of exactly their type. A plain int such as 5 converts equally
// well to std::uint64_t, unsigned int, unsigned char and bool, so the call is ambiguous; write 5u
// or std::uint64_t{5}.
int QSDM_VRXReader::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                  std::uint64_t value) {
    return transponderTables_.SetTableValue(index, table, id, value);
}

int QSDM_VRXReader::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                  unsigned int value) {
    return transponderTables_.SetTableValue(index, table, id, value);
}

int QSDM_VRXReader::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                  unsigned char value) {
    return transponderTables_.SetTableValue(index, table, id, value);
}

int QSDM_VRXReader::SetTableValue(int index, std::uint32_t table, TableDataId id, bool value) {
    return transponderTables_.SetTableValue(index, table, id, value);
}

int QSDM_VRXReader::SetTableValue(int index, std::uint32_t table, TableDataId id,
                                  const unsigned char* data, int length) {
    return transponderTables_.SetTableValue(index, table, id, data, length);
}

// firstBlock and blockCount go on unchecked; the range is not validated in this wrapper.
int QSDM_VRXReader::VerifyTableData(int index, std::uint32_t table, int firstBlock,
                                    int blockCount) {
    return transponderTables_.VerifyTableData(index, table, firstBlock, blockCount);
}

// LocateTableEntry takes the same value types as SetTableValue, with the same need for an exactly
// typed scalar, and hands startIndex on as given.
int QSDM_VRXReader::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                     std::string text) {
    return transponderTables_.LocateTableEntry(startIndex, table, id, std::move(text));
}

int QSDM_VRXReader::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                     std::uint64_t value) {
    return transponderTables_.LocateTableEntry(startIndex, table, id, value);
}

int QSDM_VRXReader::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                     unsigned int value) {
    return transponderTables_.LocateTableEntry(startIndex, table, id, value);
}

int QSDM_VRXReader::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                     unsigned char value) {
    return transponderTables_.LocateTableEntry(startIndex, table, id, value);
}

int QSDM_VRXReader::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                     bool value) {
    return transponderTables_.LocateTableEntry(startIndex, table, id, value);
}

int QSDM_VRXReader::ResizeTable(std::uint32_t table, int size) {
    return transponderTables_.ResizeTable(table, size);
}

// The longer form passes two block counts with their block sizes beside the total size; the short
// form passes only the size.
int QSDM_VRXReader::ResizeTable(std::uint32_t table, int size, int blocks, int blockSize,
                                int blocks2, int blockSize2) {
    return transponderTables_.ResizeTable(table, size, blocks, blockSize, blocks2, blockSize2);
}

int QSDM_VRXReader::GetTableCapacity(std::uint32_t table) {
    return transponderTables_.GetTableCapacity(table);
}

int QSDM_VRXReader::GetTableFill(std::uint32_t table) {
    return transponderTables_.GetTableFill(table);
}

int QSDM_VRXReader::ClearTable(std::uint32_t table, int mode) {
    return transponderTables_.ClearTable(table, mode);
}

// The span has the fixed extent kChannelAnalysisWords, so an array of another size does not
// compile, and a dynamic-extent span needs an explicit conversion.
int QSDM_VRXReader::StoreChannelAnalysis(
    std::uint8_t mode, std::span<const std::uint32_t, kChannelAnalysisWords> words) {
    return transponderTables_.StoreChannelAnalysis(mode, words);
}

// Reads the record layout and the record count for controlByte through GetDataById. It then parses
// count records from data, one after another, into the existing buffered-read entries, keeping the
// table's fill equal to the records parsed so far.
int QSDM_VRXReader::StoreBufferedReadData(std::uint8_t controlByte,
                                          std::span<const std::uint8_t> data) {
    // A null data pointer is refused without going through RecordLastError. This also refuses a
    // default-constructed empty span, while an empty span over real storage passes on.
    if (data.data() == nullptr) {
        return kQsdmErrNullPointer;
    }
    auto& entries = transponderTables_.bufferedReadEntries();
    // With no entries there is nowhere to parse into, so the call fails before any id is read.
    if (entries.empty()) {
        return RecordLastError(kQsdmErrTableSizeZero);
    }
    // Zero-initialised: for 0x21 only dataFlags[0] is read, so ParseRecord sees 0 in dataFlags[1].
    std::array<std::uint8_t, 2> dataFlags{};
    unsigned int count = 0;
    int result = kQsdmOk;
    if (controlByte == kBufferedReadRecords21) {
        result = GetDataById(kFormat21, &dataFlags[0]);
        // Each id is read only if the one before succeeded, so result keeps the first negative
        // code.
        if (result >= 0) {
            result = GetDataById(kCount21, &count);
        }
    } else if (controlByte == kBufferedReadRecords22 || controlByte == kReadInputRecords) {
        result = GetDataById(kFormat22First, &dataFlags[0]);
        if (result >= 0) {
            result = GetDataById(kFormat22Second, &dataFlags[1]);
        }
        if (result >= 0) {
            result = GetDataById(kCount22, &count);
        }
    } else {
        return RecordLastError(kQsdmErrUnknownIsoHostCommand);
    }
    if (result < 0) {
        return RecordLastError(result);
    }
    // The fill is reset before parsing and raised after each record, so after an error it counts
    // only the records parsed before it.
    transponderTables_.SetBufferedReadFill(0);
    // ParseRecord advances position, so each record starts in data where the previous one ended.
    int position = 0;
    for (unsigned int record = 0; record < count; ++record) {
        // count comes from GetDataById and can exceed the entries. With count 3 and 2 entries,
        // records 0 and 1 are parsed, the fill becomes 2, and record 2 returns
        // kQsdmErrArrayBoundary.
        if (record >= entries.size()) {
            return RecordLastError(kQsdmErrArrayBoundary);
        }
        QSDM_BufferedReadTableItem& entry = *entries[record];
        // InitDefault runs before each parse so that an entry does not keep fields from an earlier
        // call.
        entry.InitDefault();
        if (const int parsed = entry.ParseRecord(controlByte, data, dataFlags, &position);
            parsed < 0) {
            return RecordLastError(parsed);
        }
        transponderTables_.SetBufferedReadFill(record + 1);
    }
    // Success goes through RecordLastError too, so every path after the null check ends there.
    return RecordLastError(kQsdmOk);
}
