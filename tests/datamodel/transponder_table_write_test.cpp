// Writing, verifying, searching, resizing and clearing the transponder tables.

#include <gtest/gtest.h>

#include <string>

#include "datamodel/error_codes.h"
#include "tests/datamodel/transponder_table_fixture.h"

using transponder_records::Hex;
using Id = TableDataId;

namespace {

// Short names for the two table ids that SetUp resizes; kIso is the table whose entries Iso()
// returns.
constexpr std::uint32_t kBuffered = kTableBufferedRead;
constexpr std::uint32_t kIso = kTableIso;
// Clear mode for ClearTable that also zeroes the contents of each filled entry, while mode 0 only
// resets the fill and some flags (see ClearKeepsOrEmptiesTheEntries).
constexpr int kClearContents = static_cast<int>(0xFFFF0000u);

// Every test starts with both tables at four entries of the default layout, where an Iso read area
// holds 2048 blocks of 4 bytes, 8192 bytes in all.
class TableWriteTest : public TransponderTableTest {
protected:
    void SetUp() override {
        ASSERT_EQ(tables_.ResizeTable(kIso, 4), 0);
        ASSERT_EQ(tables_.ResizeTable(kBuffered, 4), 0);
        // Drops the results the two resizes reported, so later comparisons of the record see only
        // what the test itself caused.
        TakeRecorded();
    }
    // Reaches the entry's storage directly, so tests can check and alter the fields that
    // SetTableValue and GetTableValue go through.
    QSDM_IsoTableItem& Iso(int index) {
        return *tables_.isoEntries()[static_cast<std::size_t>(index)];
    }
    // Reads a field of an Iso entry as hex text; a failed read yields its error code in decimal,
    // e.g. "-3", so a mismatch shows the cause instead of an empty string.
    std::string HexOf(Id id, int index = 0) {
        std::string text;
        const int result = tables_.GetTableValue(index, kIso, id, &text);
        return result < 0 ? std::to_string(result) : text;
    }
};

TEST_F(TableWriteTest, CommonChecksInOrder) {
    const std::uint8_t data[4] = {1, 2, 3, 4};
    // Constructed without a resize, so it has no entries; its callback records into the same list
    // as the fixture's tables.
    TransponderTables empty(&database_, [this](int r) {
        recorded_.push_back(r);
        return r;
    });
    struct Case {
        const char* name;
        int result;
        int expected;
        bool recorded;
    };
    // The calls run as the array is initialised, top to bottom, so the record holds their results
    // in this order. The rows show the check order: a null pointer is refused before the index is
    // looked at, a zero length in the element form returns 0 unrecorded even with index -3, and
    // the whole-field form checks the index first and returns -3. A negative index comes back as
    // the result itself.
    const Case cases[] = {
        {"null data", tables_.SetTableValue(-3, kIso, Id::DataBlock, 0, nullptr, 4),
         kQsdmErrNullPointer, false},
        {"zero length before the index", tables_.SetTableValue(-3, kIso, Id::DataBlock, 0, data, 0),
         kQsdmOk, false},
        {"negative length", tables_.SetTableValue(0, kIso, Id::DataBlock, 0, data, -1),
         kQsdmErrBufferTooShort, true},
        {"whole field: index before length",
         tables_.SetTableValue(-3, kIso, Id::DataBlock, data, 0), -3, true},
        {"whole field: zero length", tables_.SetTableValue(0, kIso, Id::DataBlock, data, 0),
         kQsdmOk, false},
        {"negative index", tables_.SetTableValue(-7, kIso, Id::Afi, std::uint8_t{1}), -7, true},
        {"buffered-read table", tables_.SetTableValue(0, kBuffered, Id::Afi, std::uint8_t{1}),
         kQsdmErrNotSupported, true},
        {"channel-analysis table",
         tables_.SetTableValue(0, kTableChannelAnalysis, Id::Afi, std::uint8_t{1}),
         kQsdmErrNotSupported, true},
        {"unknown table", tables_.SetTableValue(0, 0, Id::Afi, std::uint8_t{1}),
         kQsdmErrUnknownTable, true},
        {"no entries", empty.SetTableValue(0, kIso, Id::Afi, std::uint8_t{1}),
         kQsdmErrTableSizeZero, true},
        {"index beyond", tables_.SetTableValue(4, kIso, Id::Afi, std::uint8_t{1}),
         kQsdmErrArrayBoundary, true},
        {"field not written in this form", tables_.SetTableValue(0, kIso, Id::Epc, std::uint8_t{1}),
         kQsdmErrNotSupported, true},
        {"unknown field", tables_.SetTableValue(0, kIso, Id::Time, std::uint8_t{1}),
         kQsdmErrParameterOutOfRange, true},
        {"written", tables_.SetTableValue(3, kIso, Id::Afi, std::uint8_t{1}), kQsdmOk, true},
    };
    // Only rows marked recorded contribute: the null pointer and the two zero lengths are left
    // out, so eleven values are expected, the final 0 among them.
    std::vector<int> expectedRecord;
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
        if (c.recorded) {
            expectedRecord.push_back(c.expected);
        }
    }
    EXPECT_EQ(TakeRecorded(), expectedRecord);
}

// In the element form with hex text the text must carry exactly one element, 8 digits for a 4-byte
// data block or config word and 2 digits for a security-status byte; 6 digits give
// kQsdmErrStringLength and 7 digits kQsdmErrOddLength. The limits are 2048 data blocks, 64 EPC
// bank blocks, 4 config words and 256 security-status bytes.
TEST_F(TableWriteTest, HexTextOfAnElement) {
    struct Case {
        Id id;
        int element;
        std::string text;
        int expected;
    };
    const Case cases[] = {
        {Id::DataBlockToWrite, 2, "0A0B0C0D", kQsdmOk},
        {Id::DataBlockToWrite, 2, "0A0B0C", kQsdmErrStringLength},
        {Id::DataBlockToWrite, 2, "0A0B0C0", kQsdmErrOddLength},
        {Id::DataBlockToWrite, 2048, "0A0B0C0D", kQsdmErrArrayBoundary},
        {Id::EpcBankBlockToWrite, 63, "01020304", kQsdmOk},
        {Id::EpcBankBlockToWrite, 64, "01020304", kQsdmErrArrayBoundary},
        {Id::ConfigWordToWrite, 3, "11223344", kQsdmOk},
        {Id::ConfigWordToWrite, 4, "11223344", kQsdmErrArrayBoundary},
        {Id::ConfigWordToWrite, 0, "112233", kQsdmErrStringLength},
        {Id::SecurityStatus, 255, "5C", kQsdmOk},
        {Id::SecurityStatus, 1, "5C5C", kQsdmErrStringLength},
        {Id::SecurityStatus, 256, "5C", kQsdmErrArrayBoundary},
        {Id::Afi, 0, "01", kQsdmErrNotSupported},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tables_.SetTableValue(0, kIso, c.id, c.element, c.text), c.expected)
            << c.text << " at " << c.element;
    }
    // Reading the same elements back in the element form returns the text written, so the write
    // and read forms agree on where each element lies.
    std::string text;
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::DataBlockToWrite, 2, &text), 0);
    EXPECT_EQ(text, "0A0B0C0D");
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::ConfigWordToWrite, 3, &text), 0);
    EXPECT_EQ(text, "11223344");
    EXPECT_EQ(Iso(0).securityStatus[255], 0x5C);
}

TEST_F(TableWriteTest, BytesOfAnElementAndByteRanges) {
    const std::vector<std::uint8_t> data = Hex("01 02 03 04 05 06 07 08");
    const int size = static_cast<int>(Iso(0).writeData.size());
    // Block 1 needs a whole 4-byte block, so 3 bytes are refused.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::DataBlock, 1, data.data(), 3),
              kQsdmErrBufferTooShort);
    // A longer buffer is accepted but only one block is used: block 1 starts at byte 4, so bytes 4
    // to 7 get 01 to 04 and byte 8 stays 0.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::DataBlock, 1, data.data(), 8), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(Iso(0).readData.begin() + 4, Iso(0).readData.begin() + 9),
              Hex("01 02 03 04 00"));
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::ConfigWord, 2, data.data(), 4), 0);
    EXPECT_EQ(Iso(0).configWordsRead[2], (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    // A security-status element takes one byte, the first of the buffer.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SecurityStatus, 7, data.data(), 1), 0);
    EXPECT_EQ(Iso(0).securityStatus[7], 1);
    // A range may end exactly at the end of the area, not beyond it.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::DataBytesToWrite, size - 8, data.data(), 8), 0);
    EXPECT_EQ(Iso(0).writeData.back(), 8);
    // With an 8192-byte area, offset 8184 plus 8 bytes ends at 8192 and is accepted, while offset
    // 8185 would end at 8193 and is refused.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::DataBytesToWrite, size - 7, data.data(), 8),
              kQsdmErrArrayBoundary);
    // A negative byte offset into the read area is refused with the same boundary error.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::DataBytes, -1, data.data(), 8),
              kQsdmErrArrayBoundary);
}

TEST_F(TableWriteTest, SingleValuesAndTheSerialNumber) {
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumber, std::uint64_t{0x0102030405060708}),
              0);
    // The 64-bit form stores eight bytes, high byte first, and the hex read shows all 16 digits.
    EXPECT_EQ(HexOf(Id::SerialNumber), "0102030405060708");
    // The length field takes hex text too: "04" sets it to 4, after which 8 digits are accepted
    // and 10 digits, 5 bytes, are refused.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumberLength, std::string("04")), 0);
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumber, std::string("A1A2A3A4")), 0);
    EXPECT_EQ(HexOf(Id::SerialNumber), "A1A2A3A4");
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumber, std::string("A1A2A3A4A5")),
              kQsdmErrBufferTooShort);
    // Afi holds one byte, so two bytes of text are refused the same way.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::Afi, std::string("0A0B")), kQsdmErrBufferTooShort);

    // The serial-number length never exceeds the 96-byte field.
    for (int length : {96, 97, 255, 0x160}) {
        // Lengths up to 96 are accepted; 97, 255 and 0x160 are refused.
        const int expected = length <= 96 ? 0 : kQsdmErrParameterOutOfRange;
        EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumberLength,
                                        static_cast<unsigned int>(length)),
                  expected)
            << length;
        // The 8-bit form is tried only up to 255, because 0x160 cast to 8 bits becomes 0x60 = 96,
        // which would be accepted.
        if (length <= 255) {
            EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumberLength,
                                            static_cast<std::uint8_t>(length)),
                      expected);
        }
    }
    char hex[8];
    // 97 as two hex digits, so the text form is held to the same limit.
    std::snprintf(hex, sizeof hex, "%02X", 97);
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumberLength, std::string(hex)),
              kQsdmErrParameterOutOfRange);
    // The refused writes left the length at 96, the last value the loop accepted.
    EXPECT_EQ(Iso(0).serialNumberLength, 96);

    // IdentifierTypeAlt1 and Dsfid share storage: a value written under one reads back under the
    // other.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::IdentifierTypeAlt1, std::uint8_t{2}), 0);
    EXPECT_EQ(HexOf(Id::Dsfid), "02");
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::CardInfo6, std::uint8_t{0x66}), 0);
    EXPECT_EQ(HexOf(Id::CardInfo6), "66");
    // The transponder type can be searched (SearchEachTable) but not written.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::TransponderType, 3u), kQsdmErrNotSupported);
    // Only the low byte is kept: 0x108 stores 8.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::BlockSize, 0x108u), 0);
    EXPECT_EQ(Iso(0).blockSize, 8);

    // The memory size is stored high byte first in as many bytes as memorySizeLength gives; with
    // the entry's setting here 0x123456 keeps only its low two bytes, 0x34 0x56, and the third
    // byte stays 0.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::MemorySize, 0x123456u), 0);
    EXPECT_EQ(Iso(0).memorySize, (std::array<std::uint8_t, 3>{0x34, 0x56, 0}));
    // With three bytes the whole value fits and reads back as "123456".
    Iso(0).memorySizeLength = 3;
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::MemorySize, 0x123456u), 0);
    EXPECT_EQ(HexOf(Id::MemorySize), "123456");
}

// In the whole-field form most fields need a buffer covering the whole field, while the serial
// number and memory size follow their length fields.
TEST_F(TableWriteTest, WholeFields) {
    std::vector<std::uint8_t> data(8192, 0x77);
    // 8191 bytes are one short of the 2048 four-byte blocks of the write area.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::DataBlockToWrite, data.data(), 8191),
              kQsdmErrBufferTooShort);
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::DataBlockToWrite, data.data(), 8192), 0);
    EXPECT_EQ(Iso(0).writeData.back(), 0x77);
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::TidBankBlock, data.data(), 256), 0);
    // Four config words of 4 bytes need 16 bytes, so 15 are refused.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::ConfigWordToWrite, data.data(), 15),
              kQsdmErrBufferTooShort);
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SecurityStatus, data.data(), 256), 0);
    // The serial number takes from its current length, 8 bytes, up to its 96-byte field: 7 and 97
    // are refused.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumber, data.data(), 7),
              kQsdmErrBufferTooShort);
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumber, data.data(), 97),
              kQsdmErrBufferTooShort);
    // All 12 bytes are copied and byte 12 stays 0, but the length field is not raised to 12.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::SerialNumber, data.data(), 12), 0);
    EXPECT_EQ(Iso(0).serialNumber[11], 0x77);
    EXPECT_EQ(Iso(0).serialNumber[12], 0);
    EXPECT_EQ(Iso(0).serialNumberLength, 8) << "the length is not changed";
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::MemorySize, data.data(), 1),
              kQsdmErrBufferTooShort);
    // With a length of 3, two bytes are enough and leave the third byte 0, while four bytes fill
    // all three.
    Iso(0).memorySizeLength = 3;
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::MemorySize, data.data(), 2), 0);
    EXPECT_EQ(Iso(0).memorySize[2], 0);
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::MemorySize, data.data(), 4), 0);
    EXPECT_EQ(Iso(0).memorySize[2], 0x77);
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::Afi, data.data(), 4), kQsdmErrNotSupported);
}

// The bool form of IsSelected keeps at most one entry selected; the 8- and 32-bit forms do not.
TEST_F(TableWriteTest, SelectionMovesButTheNumberFormsDoNot) {
    // All four entries lie within the fill.
    tables_.SetIsoFill(4);
    ASSERT_EQ(tables_.SetTableValue(1, kIso, Id::IsSelected, true), 0);
    // Selecting entry 3 clears entry 1, which was selected before.
    ASSERT_EQ(tables_.SetTableValue(3, kIso, Id::IsSelected, true), 0);
    EXPECT_EQ(Iso(1).flags.isSelected, 0);
    EXPECT_EQ(Iso(3).flags.isSelected, 1);
    // A false write addressed to entry 2 clears the selection held by entry 3.
    ASSERT_EQ(tables_.SetTableValue(2, kIso, Id::IsSelected, false), 0);
    EXPECT_EQ(Iso(3).flags.isSelected, 0);

    // The 8- and 32-bit forms set the addressed entry only, so two may be selected.
    ASSERT_EQ(tables_.SetTableValue(0, kIso, Id::IsSelected, std::uint8_t{1}), 0);
    // 7 is stored as the flag value 1, so the two selected entries sum to 2.
    ASSERT_EQ(tables_.SetTableValue(2, kIso, Id::IsSelected, 7u), 0);
    EXPECT_EQ(Iso(0).flags.isSelected + Iso(2).flags.isSelected, 2);

    // HasRssi is refused as not writable, while HasData is a field this call does not know.
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::HasRssi, true), kQsdmErrNotSupported);
    EXPECT_EQ(tables_.SetTableValue(0, kIso, Id::HasData, true), kQsdmErrParameterOutOfRange);
}

// VerifyTableData(index, table, first block, block count) compares one entry's read and write
// areas over a range of blocks.
TEST_F(TableWriteTest, VerifyComparesTheReadAndWriteAreas) {
    const std::vector<std::uint8_t> data = Hex("01 02 03 04 05 06 07 08");
    // With the fill at 0 there is no entry to compare.
    EXPECT_EQ(tables_.VerifyTableData(0, kIso, 0, 1), kQsdmErrNoTableData);
    tables_.SetIsoFill(1);
    // Both areas get 01 to 04 in block 5, bytes 20 to 23, and stay 0 elsewhere.
    ASSERT_EQ(tables_.SetTableValue(0, kIso, Id::DataBlock, 5, data.data(), 4), 0);
    ASSERT_EQ(tables_.SetTableValue(0, kIso, Id::DataBlockToWrite, 5, data.data(), 4), 0);
    TakeRecorded();
    // Blocks 4 to 6 cover bytes 16 to 27 and are equal; changing byte 23, the last of block 5, in
    // the write area alone makes them differ.
    EXPECT_EQ(tables_.VerifyTableData(0, kIso, 4, 3), 0);
    Iso(0).writeData[23] = 9;
    EXPECT_EQ(tables_.VerifyTableData(0, kIso, 4, 3), kQsdmErrDataNotEqual);
    // Both results, the 0 included, reach the record.
    EXPECT_EQ(TakeRecorded(), (std::vector<int>{0, kQsdmErrDataNotEqual}));

    struct Case {
        const char* name;
        int result;
        int expected;
    };
    // Index 4 equals the entry count and is beyond; blocks 2047 and 2048 pass the end of the
    // 2048-block area, while block 2047 alone fits.
    const Case cases[] = {
        {"negative index", tables_.VerifyTableData(-9, kIso, 0, 1), -9},
        {"no blocks", tables_.VerifyTableData(0, kIso, 0, 0), kQsdmErrParameterOutOfRange},
        {"buffered-read table", tables_.VerifyTableData(0, kBuffered, 0, 1), kQsdmErrNotSupported},
        {"unknown table", tables_.VerifyTableData(0, 5, 0, 1), kQsdmErrUnknownTable},
        {"index beyond", tables_.VerifyTableData(4, kIso, 0, 1), kQsdmErrArrayBoundary},
        {"negative first block", tables_.VerifyTableData(0, kIso, -1, 1), kQsdmErrArrayBoundary},
        {"last block of the area", tables_.VerifyTableData(0, kIso, 2047, 1), kQsdmOk},
        {"past the area", tables_.VerifyTableData(0, kIso, 2047, 2), kQsdmErrArrayBoundary},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
    // A layout whose write area is smaller than its read area: the range must fit both.
    ASSERT_EQ(tables_.ResizeTable(kIso, 1, 16, 4, 4, 4), 0);
    tables_.SetIsoFill(1);
    // In this layout only blocks 0 to 3 fit both areas, so block 3 is accepted and block 4
    // refused.
    EXPECT_EQ(tables_.VerifyTableData(0, kIso, 3, 1), kQsdmOk);
    EXPECT_EQ(tables_.VerifyTableData(0, kIso, 4, 1), kQsdmErrArrayBoundary);
}

// LocateTableEntry(start, table, field, value) returns the first entry at or after start, within
// the fill, whose field equals the value.
TEST_F(TableWriteTest, SearchEachTable) {
    StoreInventoryRecord(0, transponder_records::InventoryRecordNamed("Type00").bytes);
    StoreInventoryRecord(1, transponder_records::InventoryRecordNamed("Iso15693").bytes);
    StoreInventoryRecord(2, transponder_records::InventoryRecordNamed("EpcClass1Gen2").bytes);
    StoreInventoryRecord(3, transponder_records::InventoryRecordNamed("Iso15693").bytes);
    // Entry 3 is left outside the fill, so the second Iso15693 record is never found.
    tables_.SetIsoFill(3);
    TakeRecorded();
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::TransponderType, 3u), 1);
    // From entry 2 on, the only other Iso15693 record is entry 3, past the fill.
    EXPECT_EQ(tables_.LocateTableEntry(2, kIso, Id::TransponderType, 3u), kQsdmErrNoTableData)
        << "entry 3 lies beyond the fill";
    EXPECT_EQ(tables_.LocateTableEntry(3, kIso, Id::TransponderType, 3u), kQsdmErrNoTableData);
    // The 32-bit value 0x103 is compared whole, unlike the BlockSize write, so it does not match
    // type 3.
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::TransponderType, 0x103u), kQsdmErrNoTableData);
    // The 8-bit form finds the EPC record's type 0x84 at entry 2.
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::TransponderType, std::uint8_t{0x84}), 2);
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::SerialNumber, std::string("E004010012345678")),
              1);
    // Hex text is compared as written: upper case matches, lower case does not.
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::SerialNumber, std::string("e004010012345678")),
              kQsdmErrNoTableData)
        << "lower-case digits never match";
    EXPECT_EQ(
        tables_.LocateTableEntry(0, kIso, Id::SerialNumber, std::uint64_t{0x0102030405060708}), 0);
    // The EPC is compared in its dotted text form, and its manager and serial number as fields of
    // their own.
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::Epc, std::string("03.2200102.0060.00405060")),
              2);
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::EpcManager, std::string("0000000002200102")),
              2);
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::EpcSerialNumber, std::uint64_t{0x405060}), 2);
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::IsEpc, true), 2);
    EXPECT_EQ(tables_.LocateTableEntry(0, kIso, Id::IdentifierTypeAlt2, 1u), 2);
    // Only the four misses are recorded; found indices are not.
    EXPECT_EQ(TakeRecorded(), (std::vector<int>{kQsdmErrNoTableData, kQsdmErrNoTableData,
                                                kQsdmErrNoTableData, kQsdmErrNoTableData}));

    ASSERT_EQ(tables_.ResizeTable(kBuffered, 3), 0);
    StoreBufferedRecord(0, 0x21, transponder_records::kRecord21, {0x03, 0});
    StoreBufferedRecord(1, 0x22, transponder_records::kRecord22Epc, {0x01, 0});
    StoreBufferedRecord(2, 0x22, transponder_records::kRecord22All, {0xF3, 0x3F});
    EXPECT_EQ(tables_.LocateTableEntry(0, kBuffered, Id::AntennaNumber, std::uint8_t{7}), 2);
    // Entry 0 is also of type 3 (see the buffered clear below), so starting at 1 yields 2.
    EXPECT_EQ(tables_.LocateTableEntry(1, kBuffered, Id::TransponderType, 3u), 2);
    EXPECT_EQ(
        tables_.LocateTableEntry(0, kBuffered, Id::Epc, std::string("03.2200102.0060.00405060")),
        1);
    EXPECT_EQ(
        tables_.LocateTableEntry(0, kBuffered, Id::SerialNumber, std::uint64_t{0xE004010012345678}),
        0);
    // An entry of identifier type 1 whose EPC cannot be decoded ends the search.
    tables_.bufferedReadEntries()[1]->epcType = 7;
    // "x" matches no entry, so the result comes only from the failed decoding.
    EXPECT_EQ(tables_.LocateTableEntry(0, kBuffered, Id::Epc, std::string("x")),
              kQsdmErrUnknownEpcType);
}

TEST_F(TableWriteTest, SearchRefusals) {
    struct Case {
        const char* name;
        int result;
        int expected;
    };
    // Taken before any fill is set, while the fill is still 0 from SetUp.
    const int noFill = tables_.LocateTableEntry(0, kIso, Id::TransponderType, 3u);
    tables_.SetIsoFill(2);
    // A start equal to the entry count, 4, finds nothing, and only 5 or more is a boundary error.
    // For the buffered table with fill 0 the empty fill is reported before the field is looked at.
    const Case cases[] = {
        {"fill 0", noFill, kQsdmErrNoTableData},
        {"channel analysis", tables_.LocateTableEntry(0, kTableChannelAnalysis, Id::Afi, 1u),
         kQsdmErrNotSupported},
        {"unknown table", tables_.LocateTableEntry(0, 0, Id::Afi, 1u), kQsdmErrUnknownTable},
        {"negative start", tables_.LocateTableEntry(-1, kIso, Id::Afi, 1u),
         kQsdmErrParameterOutOfRange},
        {"start at the end", tables_.LocateTableEntry(4, kIso, Id::Afi, 1u), kQsdmErrNoTableData},
        {"start beyond", tables_.LocateTableEntry(5, kIso, Id::Afi, 1u), kQsdmErrArrayBoundary},
        {"field not searched", tables_.LocateTableEntry(0, kIso, Id::CardValue, 1u),
         kQsdmErrNotSupported},
        {"unknown field", tables_.LocateTableEntry(0, kIso, Id::Time, 1u),
         kQsdmErrParameterOutOfRange},
        {"table 1 has no flags to search",
         tables_.LocateTableEntry(0, kBuffered, Id::HasData, true), kQsdmErrNoTableData},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
    // With one filled entry the field is checked: HasData is refused as not searched and CardValue
    // as unknown.
    tables_.SetBufferedReadFill(1);
    EXPECT_EQ(tables_.LocateTableEntry(0, kBuffered, Id::HasData, true), kQsdmErrNotSupported);
    EXPECT_EQ(tables_.LocateTableEntry(0, kBuffered, Id::CardValue, true),
              kQsdmErrParameterOutOfRange);
}

TEST_F(TableWriteTest, ResizeRefusalsAndTheFill) {
    struct Case {
        const char* name;
        int result;
        int expected;
    };
    // Table 1 needs at least 1024 bytes per entry: 255 × 4 = 1020 is refused and 128 × 8 = 1024
    // accepted. The rows run in order, so the last one leaves that table at two entries of that
    // size.
    const Case cases[] = {
        {"size 0", tables_.ResizeTable(kBuffered, 0), kQsdmErrParameterOutOfRange},
        {"channel analysis", tables_.ResizeTable(kTableChannelAnalysis, 5), kQsdmErrNotSupported},
        {"unknown table", tables_.ResizeTable(9, 5), kQsdmErrUnknownTable},
        {"no blocks", tables_.ResizeTable(kIso, 2, 0, 4, 4, 4), kQsdmErrParameterOutOfRange},
        {"no write block size", tables_.ResizeTable(kIso, 2, 4, 4, 4, 0),
         kQsdmErrParameterOutOfRange},
        {"table 1 under 1024 bytes", tables_.ResizeTable(kBuffered, 2, 255, 4, 0, 0),
         kQsdmErrParameterOutOfRange},
        {"table 1 of 1024 bytes", tables_.ResizeTable(kBuffered, 2, 128, 8, 0, 0), kQsdmOk},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
    EXPECT_EQ(tables_.bufferedReadEntries()[1]->data.size(), 1024u);
    // Each entry knows its own place in the table.
    EXPECT_EQ(tables_.bufferedReadEntries()[1]->index(), 1);

    tables_.SetIsoFill(4);
    // Shrinking to 2 entries cuts a fill of 4 to 2.
    ASSERT_EQ(tables_.ResizeTable(kIso, 2), 0);
    EXPECT_EQ(tables_.GetTableFill(kIso), 2) << "the fill never exceeds the entries";
    ASSERT_EQ(tables_.ResizeTable(kIso, 6), 0);
    EXPECT_EQ(tables_.GetTableFill(kIso), 2) << "a resize otherwise keeps the fill";
    EXPECT_EQ(tables_.ClearTable(kIso, kClearContents), 0);
}

TEST_F(TableWriteTest, ClearKeepsOrEmptiesTheEntries) {
    // Three Iso15693 entries with all eight flags set and a non-zero first read byte.
    for (int i = 0; i < 3; ++i) {
        StoreInventoryRecord(i, transponder_records::InventoryRecordNamed("Iso15693").bytes);
        Iso(i).flags = {1, 1, 1, 1, 1, 1, 1, 1};
        Iso(i).readData[0] = 0x55;
    }
    // Entry 2 is kept outside the fill.
    tables_.SetIsoFill(2);
    // Mode 0 resets the fill and the selection, identifier and blocks-read flags of filled
    // entries, but keeps hasRssi and the serial numbers.
    ASSERT_EQ(tables_.ClearTable(kIso, 0), 0);
    EXPECT_EQ(tables_.GetTableFill(kIso), 0);
    EXPECT_EQ(Iso(0).flags.isSelected + Iso(0).flags.hasIdentifier + Iso(0).flags.blocksRead, 0);
    EXPECT_EQ(Iso(0).flags.hasRssi, 1);
    EXPECT_EQ(Iso(0).serialNumber[0], 0xE0) << "the serial numbers stay";
    EXPECT_EQ(Iso(2).flags.isSelected, 1) << "entries beyond the fill are untouched";

    // Set again because the first clear reset the fill to 0.
    tables_.SetIsoFill(2);
    // Clearing contents zeroes serial number, block size and read data of filled entries while the
    // areas keep their 8192 bytes and hasRssi stays set; entry 2 keeps its serial number.
    ASSERT_EQ(tables_.ClearTable(kIso, kClearContents), 0);
    EXPECT_EQ(Iso(1).serialNumber[0], 0);
    EXPECT_EQ(Iso(1).blockSize, 0);
    EXPECT_EQ(Iso(1).readData[0], 0);
    EXPECT_EQ(Iso(1).readData.size(), 8192u);
    EXPECT_EQ(Iso(1).flags.hasRssi, 1);
    EXPECT_EQ(Iso(2).serialNumber[0], 0xE0);

    StoreBufferedRecord(0, 0x21, transponder_records::kRecord21, {0x03, 0});
    // For the buffered table mode 0 resets the fill only; the stored type 3 stays.
    ASSERT_EQ(tables_.ClearTable(kBuffered, 0), 0);
    EXPECT_EQ(tables_.GetTableFill(kBuffered), 0);
    EXPECT_EQ(tables_.bufferedReadEntries()[0]->transponderType, 3);

    // Neither table of this object has entries.
    TransponderTables empty(&database_, [this](int r) {
        recorded_.push_back(r);
        return r;
    });
    TakeRecorded();
    EXPECT_EQ(empty.ClearTable(kIso, 0), kQsdmErrTableSizeZero);
    EXPECT_EQ(empty.ClearTable(kBuffered, 0), kQsdmErrTableSizeZero);
    EXPECT_EQ(empty.ClearTable(4, 0), kQsdmErrUnknownTable);
    // The channel-analysis table clears with 0 even here, and that 0 is not among the recorded
    // results.
    EXPECT_EQ(empty.ClearTable(kTableChannelAnalysis, 0), 0);
    EXPECT_EQ(TakeRecorded(), (std::vector<int>{kQsdmErrTableSizeZero, kQsdmErrTableSizeZero,
                                                kQsdmErrUnknownTable}));
}

// ChannelAnalysisTable::Store(mode, words) adds as many entries as the first two words count.
TEST(ChannelAnalysis, ModesAccumulationAndLimits) {
    ChannelAnalysisTable table;
    std::array<std::uint32_t, kChannelAnalysisWords> words{};
    // Clears all words, sets the two count words and stores in mode 4, answering Store's result.
    const auto entries = [&](std::uint32_t high, std::uint32_t low) {
        words = {};
        words[0] = high;
        words[1] = low;
        return table.Store(4, words);
    };
    // 10 entries each, 20 in all.
    ASSERT_EQ(entries(0, 10), 0);
    ASSERT_EQ(entries(0, 10), 0);
    EXPECT_EQ(table.entries().size(), 20u) << "mode-4 answers accumulate";
    // Storing in another mode drops the accumulated entries, and this mode-8 answer adds none.
    ASSERT_EQ(table.Store(8, words), 0);
    EXPECT_EQ(table.entries().size(), 0u);
    EXPECT_EQ(table.mode(), 8);

    table.Clear();
    // 0x80, 128 entries, is the most one answer may add; 0x81 is refused without change.
    EXPECT_EQ(entries(0x00, 0x80), 0);
    EXPECT_EQ(table.entries().size(), 128u);
    EXPECT_EQ(entries(0x00, 0x81), kQsdmErrBufferTooShort);
    EXPECT_EQ(table.entries().size(), 128u) << "a refused answer leaves the table";
    // Only the low bytes count: high bits in the count words do not raise the count.
    EXPECT_EQ(entries(0xFFFFFF00, 0xFFFFFF01), 0);
    // 0xFFFFFF00 and 0xFFFFFF01 count as 0x00 and 0x01, one entry, which the 128 already held do
    // not stop: the limit is per answer.
    EXPECT_EQ(table.entries().size(), 129u);
    // Mode 0x10 is refused and the mode stays 4.
    EXPECT_EQ(table.Store(0x10, words), kQsdmErrParameterOutOfRange);
    EXPECT_EQ(table.mode(), 4);
}

}  // namespace
