// TransponderTables: the three transponder tables of a reader object and every operation on
// them: the buffered-read table (1, records of the buffered-read and notification modes), the
// ISO table (2, the transponders of a host-mode inventory) and the channel-analysis table (3).
//
// Callers name a table by TableId, an entry by its index and a field by TableDataId, and read,
// write, search, size and clear through the operations below, which the reader object offers
// as its table operations. Entries of tables 1 and 2 exist only after ResizeTable; the command
// layer fills them from index 0 upward through the entry objects and raises the fill.
//
// Results: 0 (or the asked count or index) on success, a negative QsdmError on failure. Each
// operation records its outcome through the recorder it was given (the reader object's outcome
// record), except a null pointer (-121), a zero length, and the counts, indexes and successes
// of the capacity, fill, search, resize and clear operations. A negative index is taken for an
// error that the caller hands on: it is recorded and returned unchanged.
//
// Thread-safety: none; the owning reader object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "datamodel/buffered_read_table_item.h"
#include "datamodel/channel_analysis_table.h"
#include "datamodel/iso_table_item.h"
#include "datamodel/table_ids.h"

class QSDM_DataBase;
struct TableRead;

class TransponderTables {
public:
    // Records an outcome and returns it.
    using Recorder = std::function<int(int result)>;
    using BufferedReadEntries = std::vector<std::unique_ptr<QSDM_BufferedReadTableItem>>;
    using IsoEntries = std::vector<std::unique_ptr<QSDM_IsoTableItem>>;

    // The entries it creates belong to `owner`'s tables.
    TransponderTables(QSDM_DataBase* owner, Recorder record);
    TransponderTables(const TransponderTables&) = delete;
    TransponderTables& operator=(const TransponderTables&) = delete;

    // ---- Reads, one per value form (Hk, Bk, H, H into chars, U64, U32, W, U8, Bool) ----

    int GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                      std::string* hexText);
    int GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                      unsigned char* buffer, int bufferLength);
    int GetTableValue(int index, std::uint32_t table, TableDataId id, std::string* hexText);
    // The text and its terminating zero must fit `textLength`, else -105.
    int GetTableValue(int index, std::uint32_t table, TableDataId id, char* text, int textLength);
    int GetTableValue(int index, std::uint32_t table, TableDataId id, std::uint64_t* value);
    int GetTableValue(int index, std::uint32_t table, TableDataId id, unsigned int* value);
    int GetTableValue(int index, std::uint32_t table, TableDataId id, unsigned char* buffer,
                      int bufferLength);
    int GetTableValue(int index, std::uint32_t table, TableDataId id, unsigned char* value);
    int GetTableValue(int index, std::uint32_t table, TableDataId id, bool* value);

    // Entries of table 1 or 2; entries of table 3 while it holds a mode-4 answer (else -118).
    int GetTableCapacity(std::uint32_t table);
    // Valid entries of table 1 or 2.
    int GetTableFill(std::uint32_t table);

    // ---- Writes (table 2 only) ----

    int SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                      std::string hexText);
    int SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                      const unsigned char* data, int length);
    int SetTableValue(int index, std::uint32_t table, TableDataId id, std::string hexText);
    int SetTableValue(int index, std::uint32_t table, TableDataId id, std::uint64_t value);
    int SetTableValue(int index, std::uint32_t table, TableDataId id, unsigned int value);
    int SetTableValue(int index, std::uint32_t table, TableDataId id, unsigned char value);
    int SetTableValue(int index, std::uint32_t table, TableDataId id, bool value);
    // A whole field from bytes.
    int SetTableValue(int index, std::uint32_t table, TableDataId id, const unsigned char* data,
                      int length);

    // Compares blocks firstBlock to firstBlock + blockCount - 1 of the read and the write data
    // area of an ISO entry: 0 equal, -128 not.
    int VerifyTableData(int index, std::uint32_t table, int firstBlock, int blockCount);

    // The index of the first valid entry from `startIndex` whose field equals the value.
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id, std::string text);
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id, std::uint64_t value);
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id, unsigned int value);
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id, unsigned char value);
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id, bool value);

    // Replaces the entries of table 1 or 2 by `size` new ones of the default layout, or of the
    // given layout (table 1: blocks x blockSize of at least 1024 bytes; table 2: read area
    // blocks x blockSize, write area blocks2 x blockSize2). The fill is kept, but never above
    // the new size.
    int ResizeTable(std::uint32_t table, int size);
    int ResizeTable(std::uint32_t table, int size, int blocks, int blockSize, int blocks2,
                    int blockSize2);
    // Table 1: the fill becomes 0. Table 2: the flags of the valid entries (all but the RSSI
    // flag) become 0, with `mode` 0xFFFF0000 also their identity and data; the fill becomes 0.
    // Table 3: cleared.
    int ClearTable(std::uint32_t table, int mode);

    // Stores an answer of the channel-analysis command into table 3 (ChannelAnalysisTable::
    // Store); recorded.
    int StoreChannelAnalysis(std::uint8_t mode,
                             std::span<const std::uint32_t, kChannelAnalysisWords> words);

    // ---- The entries, for the command layer ----

    BufferedReadEntries& bufferedReadEntries() { return bufferedRead_; }
    const BufferedReadEntries& bufferedReadEntries() const { return bufferedRead_; }
    IsoEntries& isoEntries() { return iso_; }
    const IsoEntries& isoEntries() const { return iso_; }
    ChannelAnalysisTable& channelAnalysis() { return channelAnalysis_; }
    const ChannelAnalysisTable& channelAnalysis() const { return channelAnalysis_; }
    std::uint32_t bufferedReadFill() const { return bufferedReadFill_; }
    std::uint32_t isoFill() const { return isoFill_; }
    // The command layer keeps each fill at or below its table's number of entries.
    void SetBufferedReadFill(std::uint32_t fill) { bufferedReadFill_ = fill; }
    void SetIsoFill(std::uint32_t fill) { isoFill_ = fill; }

private:
    // The frame that every read shares, after the null test of its output.
    int Read(int index, std::uint32_t table, TableDataId id, const TableRead& read);
    int ReadField(int index, std::uint32_t table, TableDataId id, const TableRead& read);
    int ReadChannelAnalysis(int index, TableDataId id, const TableRead& read) const;

    // The ISO entry a write addresses, or the error of the common checks (a negative index,
    // table, entries); `*entry` is set on success.
    int WritableEntry(int index, std::uint32_t table, QSDM_IsoTableItem** entry) const;
    // -118 for a field of the ISO entry that the write does not serve, -106 for any other.
    static int NotWritable(TableDataId id);
    int WriteFlag(QSDM_IsoTableItem& entry, TableDataId id, bool value);

    // One comparison of the entry at an index: 1 a match, 0 none, or an error that ends the
    // search.
    using EntryMatch = std::function<int(std::size_t index)>;
    // The checks that every search makes before its first comparison: 0 or an error.
    int SearchableRange(int startIndex, std::uint32_t table) const;
    // Compares the valid entries from `startIndex` in index order; an empty `matches` says that
    // the overload does not search field `id` of the table.
    int Search(int startIndex, std::uint32_t table, TableDataId id, const EntryMatch& matches);

    std::uint32_t Fill(std::uint32_t table) const;
    std::size_t EntryCount(std::uint32_t table) const;

    QSDM_DataBase* owner_;
    Recorder record_;
    BufferedReadEntries bufferedRead_;
    IsoEntries iso_;
    ChannelAnalysisTable channelAnalysis_;
    std::uint32_t bufferedReadFill_ = 0;
    std::uint32_t isoFill_ = 0;
};
