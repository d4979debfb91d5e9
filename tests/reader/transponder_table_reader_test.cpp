// The reader object's transponder tables: their outcomes in the reader's outcome record, the
// store of a buffered-read answer into table 1 and of a channel analysis into table 3.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "datamodel/error_codes.h"
#include "tests/datamodel/transponder_record_fixtures.h"
#include "tests/reader/test_reader.h"

using transponder_records::Hex;
using Id = TableDataId;

namespace {

// Sets the last error and status to something no table operation answers.
void MarkOutcome(TestReader& reader) {
    // The first two writes set the last error code and the last status byte through the reader's
    // data ids, and the third sets its own LastErrorCode, so OutcomeUnchanged can check all three
    // places where an outcome lands.
    reader.SetDataById("03 10 00 01 04 00 00", 0x12345678u);
    reader.SetDataById("03 10 00 00 01 00 00", std::uint8_t{0x77});
    reader.SetLastErrorCode(-999);
}

// This is true only while all three marks from MarkOutcome are still there, so a call made between
// the two recorded no outcome.
bool OutcomeUnchanged(TestReader& reader) {
    return reader.GetLastErrorCode() == 0x12345678 && reader.GetLastStatusByte() == 0x77 &&
           reader.LastErrorCode() == -999;
}

TEST(ReaderTables, OutcomesGoToTheReadersRecord) {
    TestReader reader;
    // Any field before the table has entries.
    std::uint8_t byte = 0;
    // The table has no entries yet, so even index 0 fails, and the code lands in both
    // GetLastErrorCode and LastErrorCode.
    EXPECT_EQ(reader.GetTableValue(0, kTableIso, Id::Afi, &byte), kQsdmErrTableSizeZero);
    EXPECT_EQ(reader.GetLastErrorCode(), kQsdmErrTableSizeZero);
    EXPECT_EQ(reader.LastErrorCode(), kQsdmErrTableSizeZero);

    // After this resize there are four entries, so index 3 is the last valid one; a fresh entry's
    // BlockSize reads 4.
    ASSERT_EQ(reader.ResizeTable(kTableIso, 4), 0);
    EXPECT_EQ(reader.GetTableValue(3, kTableIso, Id::BlockSize, &byte), 0);
    EXPECT_EQ(byte, 4);
    EXPECT_EQ(reader.GetLastErrorCode(), 0);
    EXPECT_EQ(reader.LastErrorCode(), 0);
    // A negative first argument comes back as the result and is recorded as the last error code,
    // while the status byte stays 0.
    EXPECT_EQ(reader.GetTableValue(-120, kTableIso, Id::Afi, &byte), -120);
    EXPECT_EQ(reader.GetLastErrorCode(), -120);
    EXPECT_EQ(reader.GetLastStatusByte(), 0);

    // What is not recorded: null outputs, zero lengths, counts, indexes, resize and clear.
    MarkOutcome(reader);
    // Only zero-length reads and writes use this buffer, so its contents are never touched.
    std::uint8_t buffer[4];
    EXPECT_EQ(reader.GetTableValue(0, kTableIso, Id::Afi, static_cast<std::uint8_t*>(nullptr)),
              kQsdmErrNullPointer);
    EXPECT_EQ(reader.GetTableValue(0, kTableIso, Id::DataBlock, buffer, 0), 0);
    EXPECT_EQ(reader.SetTableValue(0, kTableIso, Id::DataBlock, 0, buffer, 0), 0);
    // Capacity follows the resize to 4, but the fill stays 0 because nothing has been stored yet.
    EXPECT_EQ(reader.GetTableCapacity(kTableIso), 4);
    EXPECT_EQ(reader.GetTableFill(kTableIso), 0);
    EXPECT_EQ(reader.ResizeTable(kTableIso, 2), 0);
    EXPECT_EQ(reader.ClearTable(kTableIso, 0), 0);
    // Entry 1 gets type 3 so that the search below has a match; the marks are set again afterwards
    // so that only the search is checked.
    ASSERT_EQ(reader.SetTableValue(1, kTableIso, Id::TransponderType, std::uint8_t{3}), 0);
    MarkOutcome(reader);
    // The fill is raised to 2 so that entries 0 and 1 come inside the searched range; with a fill
    // of 0 the search would find nothing.
    reader.MutableTables().SetIsoFill(2);
    // The search starts at entry 0, skips entry 0 and returns 1, the index of the matching entry.
    EXPECT_EQ(reader.LocateTableEntry(0, kTableIso, Id::TransponderType, 3u), 1);
    EXPECT_TRUE(OutcomeUnchanged(reader));

    // Writes and searches that fail are recorded.
    EXPECT_EQ(reader.SetTableValue(0, kTableBufferedRead, Id::Afi, std::uint8_t{1}),
              kQsdmErrNotSupported);
    EXPECT_EQ(reader.GetLastErrorCode(), kQsdmErrNotSupported);
    // Type 9 is in neither filled entry, so the search fails with kQsdmErrNoTableData, and that
    // failure is recorded.
    EXPECT_EQ(reader.LocateTableEntry(0, kTableIso, Id::TransponderType, 9u), kQsdmErrNoTableData);
    EXPECT_EQ(reader.GetLastErrorCode(), kQsdmErrNoTableData);
    EXPECT_EQ(reader.ResizeTable(kTableChannelAnalysis, 5), kQsdmErrNotSupported);
    EXPECT_EQ(reader.GetLastErrorCode(), kQsdmErrNotSupported);
}

TEST(ReaderTables, EveryOperationIsOneOfTheDatabasesOwn) {
    TestReader reader;
    // The reader is bound to a QSDM_DataBase reference, so every call below goes through the
    // base-class interface.
    QSDM_DataBase& database = reader;
    ASSERT_EQ(database.ResizeTable(kTableIso, 1), 0);
    ASSERT_EQ(database.SetTableValue(0, kTableIso, Id::Afi, std::string("5A")), 0);
    std::string text;
    ASSERT_EQ(database.GetTableValue(0, kTableIso, Id::Afi, &text), 0);
    EXPECT_EQ(text, "5A");
    EXPECT_EQ(database.GetTableCapacity(kTableIso), 1);
}

// The 0x22 answer's format bytes and record count as the command leaves them in memory 10.
void Set22Format(TestReader& reader, std::uint8_t first, std::uint8_t second, unsigned count) {
    // The first two ids take the two format bytes and the third takes the record count, which
    // StoreBufferedReadData reads in place of counting records itself.
    reader.SetDataById("03 10 18 02 01 00 00", first);
    reader.SetDataById("03 10 18 03 01 00 00", second);
    reader.SetDataById("03 10 18 05 02 00 00", count);
}

TEST(ReaderTables, StoreBufferedReadDataFillsTableOneFromEntryZero) {
    TestReader reader;
    // The answer holds two records, an EPC-and-TID record followed by an EPC-only record, which
    // matches the count of 2 set below.
    std::vector<std::uint8_t> answer = transponder_records::kRecord22EpcAndTid;
    const auto& epc = transponder_records::kRecord22Epc;
    answer.insert(answer.end(), epc.begin(), epc.end());
    Set22Format(reader, 0x01, 0x00, 2);
    EXPECT_EQ(reader.StoreBufferedReadData(0x22, answer), kQsdmErrTableSizeZero);

    // With three entries the two records fit, and the fill becomes 2.
    ASSERT_EQ(reader.ResizeTable(kTableBufferedRead, 3), 0);
    ASSERT_EQ(reader.StoreBufferedReadData(0x22, answer), 0);
    EXPECT_EQ(reader.GetTableFill(kTableBufferedRead), 2);
    std::string text;
    ASSERT_EQ(reader.GetTableValue(1, kTableBufferedRead, Id::Epc, &text), 0);
    EXPECT_EQ(text, "03.2200102.0060.00405060");
    std::uint8_t tid[4];
    // Entry 0 comes from the first record, the only one that carries a TID block.
    ASSERT_EQ(reader.GetTableValue(0, kTableBufferedRead, Id::TidBankBlock, tid, 4), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(tid, tid + 4), Hex("80 E2 05 11"));

    // The 0x21 answer: its format byte and count live elsewhere.
    reader.SetDataById("03 10 02 01 01 00 00", std::uint8_t{0x03});
    // A count of 1 with a single record leaves a fill of 1, so each store starts over at entry 0
    // and does not append.
    reader.SetDataById("03 10 02 02 01 00 00", std::uint8_t{1});
    ASSERT_EQ(reader.StoreBufferedReadData(0x21, transponder_records::kRecord21), 0);
    EXPECT_EQ(reader.GetTableFill(kTableBufferedRead), 1);

    // More records than entries: as many as there are entries, then -104.
    std::vector<std::uint8_t> four;
    for (int i = 0; i < 4; ++i) {
        four.insert(four.end(), epc.begin(), epc.end());
    }
    Set22Format(reader, 0x01, 0x00, 4);
    // There are four records but only three entries, so entries 0 to 2 are filled and the fill is
    // 3.
    EXPECT_EQ(reader.StoreBufferedReadData(0x22, four), kQsdmErrArrayBoundary);
    EXPECT_EQ(reader.GetTableFill(kTableBufferedRead), 3);
    EXPECT_EQ(reader.GetLastErrorCode(), kQsdmErrArrayBoundary);

    // A count beyond the records received: the records stored stay, the rest is -109.
    Set22Format(reader, 0x01, 0x00, 2);
    // The count says 2 but only one record was sent: record 0 is stored, and the missing one
    // causes kQsdmErrNoProtocolData.
    EXPECT_EQ(reader.StoreBufferedReadData(0x22, epc), kQsdmErrNoProtocolData);
    EXPECT_EQ(reader.GetTableFill(kTableBufferedRead), 1);

    EXPECT_EQ(reader.StoreBufferedReadData(0x23, epc), kQsdmErrUnknownIsoHostCommand);
    // An empty span is refused like a null pointer.
    EXPECT_EQ(reader.StoreBufferedReadData(0x22, std::span<const std::uint8_t>()),
              kQsdmErrNullPointer);
}

TEST(ReaderTables, StoreChannelAnalysisIsRecorded) {
    TestReader reader;
    std::array<std::uint32_t, kChannelAnalysisWords> words{};
    // A value of 0x81 in words[1] is refused, while 0x80, which is 128, is taken, and the table
    // then reports 128 entries.
    words[1] = 0x81;
    EXPECT_EQ(reader.StoreChannelAnalysis(4, words), kQsdmErrBufferTooShort);
    EXPECT_EQ(reader.GetLastErrorCode(), kQsdmErrBufferTooShort);
    words[1] = 0x80;
    EXPECT_EQ(reader.StoreChannelAnalysis(4, words), 0);
    EXPECT_EQ(reader.GetLastErrorCode(), 0);
    EXPECT_EQ(reader.GetTableCapacity(kTableChannelAnalysis), 128);
    // After the clear, the channel-analysis table answers capacity queries with
    // kQsdmErrNotSupported.
    EXPECT_EQ(reader.ClearTable(kTableChannelAnalysis, 0), 0);
    EXPECT_EQ(reader.GetTableCapacity(kTableChannelAnalysis), kQsdmErrNotSupported);
}

}  // namespace
