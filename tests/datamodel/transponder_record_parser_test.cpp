// The record parsers of the buffered-read and the ISO entry against hand-written records.

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "datamodel/buffered_read_table_item.h"
#include "datamodel/error_codes.h"
#include "datamodel/iso_table_item.h"
#include "tests/datamodel/test_database.h"
#include "tests/datamodel/transponder_record_fixtures.h"

using transponder_records::Hex;

namespace {

// Copies the first `count` bytes of a fixed-size field into a vector so that they can be compared
// with expected bytes. `count` must not exceed the field's size, or the end iterator points past
// the field.
std::vector<std::uint8_t> Stored(std::span<const std::uint8_t> field, std::size_t count) {
    return {field.begin(), field.begin() + static_cast<std::ptrdiff_t>(count)};
}

// An ISO entry whose owner asks for records in the plain or the flagged format.
class InventoryRecordTest : public ::testing::Test {
protected:
    // Writes the format setting into the test database that every entry from NewEntry is bound to.
    // An ASSERT inside this void helper returns only from the helper, so a failed write does not
    // by itself stop the calling test.
    void UseFlaggedFormat(bool flagged) {
        ASSERT_GE(database_.SetDataById(kIsoInventoryFlaggedFormat, flagged), 0);
    }
    // Each entry is bound to `database_` under index 0 and reset by InitDefault. The refusal tests
    // rely on this reset, because they expect the default serial number length of 8 to survive a
    // refused record.
    QSDM_IsoTableItem NewEntry() {
        QSDM_IsoTableItem entry(0, &database_);
        entry.InitDefault();
        return entry;
    }

    TestDataBase database_;
};

// Each fixture record goes through the generic StoreResponseData path with the inventory command,
// so the dispatch to the inventory parser is covered as well as the parser itself.
TEST_F(InventoryRecordTest, EveryRecordStoresItsIdentity) {
    for (const auto& record : transponder_records::InventoryRecords()) {
        SCOPED_TRACE(record.name);
        // The format must be set before the entry parses, because the same bytes mean different
        // things in the plain and the flagged layout.
        UseFlaggedFormat(record.flagged);
        QSDM_IsoTableItem entry = NewEntry();
        int position = 0;
        ASSERT_EQ(entry.StoreResponseData(kIsoInventoryRecord, record.bytes, &position, 0, 0),
                  kQsdmOk);
        // The position ending at the record's size shows the parser consumed every byte and
        // stopped exactly at the record's end.
        EXPECT_EQ(position, static_cast<int>(record.bytes.size()));
        EXPECT_EQ(entry.transponderType, record.transponderType);
        EXPECT_EQ(entry.serialNumberLength, record.serialNumberLength);
        EXPECT_EQ(Stored(entry.serialNumber, record.serialNumber.size()), record.serialNumber);
        EXPECT_EQ(entry.flags.isEpc != 0, record.isEpc);
        // Only EPC records carry an EPC type, so the field is compared only for them.
        if (record.isEpc) {
            EXPECT_EQ(entry.epcType, record.epcType);
        }
        EXPECT_EQ(entry.flags.hasIdentifier, 1);
    }
}

// Every strict prefix of every fixture record is tried, from the empty span (cut 0) up to one byte
// short.
TEST_F(InventoryRecordTest, EveryRecordCutShortAnswersNoDataAndStaysInside) {
    for (const auto& record : transponder_records::InventoryRecords()) {
        UseFlaggedFormat(record.flagged);
        for (std::size_t cut = 0; cut < record.bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(record.name) + " cut at " + std::to_string(cut));
            // Exactly the bytes received, so that the sanitizer sees any read beyond them.
            const std::vector<std::uint8_t> received(record.bytes.begin(),
                                                     record.bytes.begin() + cut);
            QSDM_IsoTableItem entry = NewEntry();
            int position = 0;
            // The parser is called directly here, so the result is the parser's own answer for
            // data that ends too soon.
            EXPECT_EQ(entry.ParseInventoryRecord(received, &position), kQsdmErrNoProtocolData);
            // The position may have moved on, but it must never point past the bytes actually
            // received.
            EXPECT_LE(position, static_cast<int>(cut));
        }
    }
}

// All records in this test are parsed into the same entry, so each check reads only fields that
// the latest record sets.
TEST_F(InventoryRecordTest, TheDetailsOfEachFormat) {
    UseFlaggedFormat(false);
    QSDM_IsoTableItem entry = NewEntry();
    int position = 0;
    // Resets the position before each parse so that every record is read from byte 0.
    const auto parse = [&](const std::vector<std::uint8_t>& bytes) {
        position = 0;
        return entry.ParseInventoryRecord(bytes, &position);
    };
    // A type 0x03 record in the plain format leaves the information byte and the record flags at
    // 0.
    ASSERT_EQ(parse(Hex("03 00 E0 04 01 00 12 34 56 78")), kQsdmOk);
    EXPECT_EQ(entry.informationByte, 0);
    EXPECT_EQ(entry.recordFlags, 0);

    // EPC followed by the TID: its first four bytes go to bank 2 word-swapped.
    ASSERT_EQ(parse(Hex("84 02 12 30 00 30 01 02 03 04 05 06 07 08 09 0A 0B E2 80 11 05")),
              kQsdmOk);
    // Each 16-bit word of the TID is byte-swapped: E2 80 becomes 80 E2, and 11 05 becomes 05 11.
    EXPECT_EQ(Stored(entry.banksRead[2], 4), Hex("80 E2 05 11"));
    // The value 2 matches the record's second byte, 02.
    EXPECT_EQ(entry.informationByte, 2);
    // This record has type 0x84, yet the EPC flag stays clear.
    EXPECT_EQ(entry.flags.isEpc, 0);

    // After the type byte 0x10 and the eight bytes 61 to 68 come 01, then 02 (the Innovatron
    // byte), then 03 (a count), and then three data bytes.
    ASSERT_EQ(parse(Hex("10 61 62 63 64 65 66 67 68 01 02 03 D1 D2 D3")), kQsdmOk);
    EXPECT_EQ(entry.innovatronByte, 0x02);
    EXPECT_EQ(Stored(entry.innovatronData, 3), Hex("D1 D2 D3"));
    // 34 Innovatron data bytes or more are not read.
    ASSERT_EQ(parse(Hex("10 61 62 63 64 65 66 67 68 01 02 22")), kQsdmOk);
    // 1 type byte + 8 serial bytes + 3 further bytes = 12. The count byte 0x22 (34) is consumed,
    // the missing data is not asked for, and the parse still succeeds.
    EXPECT_EQ(position, 12);

    // For type 0x11, the bytes A1, A2 and A3 that follow 01 land in the Innovatron byte, the count
    // and the first data byte.
    ASSERT_EQ(parse(Hex("11 01 A1 A2 A3 71 72 73 74 75 76 77 78")), kQsdmOk);
    EXPECT_EQ(entry.innovatronByte, 0xA1);
    EXPECT_EQ(entry.innovatronCount, 0xA2);
    EXPECT_EQ(entry.innovatronData[0], 0xA3);

    // FeliCa without the 0x10 marker, and other types below 0x80, carry nothing more.
    ASSERT_EQ(parse(Hex("0D 20 FF")), kQsdmOk);
    EXPECT_EQ(position, 1);
    ASSERT_EQ(parse(Hex("20 FF")), kQsdmOk);
    EXPECT_EQ(position, 1);
    // The type byte is stored even though nothing after it is read.
    EXPECT_EQ(entry.transponderType, 0x20);
}

TEST_F(InventoryRecordTest, FlaggedRecordsWithoutIdentifierAndWithRssi) {
    UseFlaggedFormat(true);
    QSDM_IsoTableItem entry = NewEntry();
    entry.transponderType = 0x03;
    int position = 0;
    ASSERT_EQ(entry.StoreResponseData(kIsoInventoryRecord, transponder_records::kFlaggedRssiOnly,
                                      &position, 0, 0),
              kQsdmOk);
    EXPECT_EQ(entry.transponderType, 0x03);
    EXPECT_EQ(entry.rssiCount, 1);
    EXPECT_EQ(entry.rssiAntenna[0], 5);
    EXPECT_EQ(entry.rssiInfo[0], 0x22);
    EXPECT_EQ(entry.rssiValue[0], 0x9A);
    // The wide RSSI value is read as a big-endian 16-bit word.
    EXPECT_EQ(entry.rssiWideValue[0], 0x0102);
    EXPECT_EQ(entry.flags.hasRssi, 1);
    // A record without an identifier leaves the entry unmarked.
    EXPECT_EQ(entry.flags.hasIdentifier, 0);

    // This record is parsed into the same entry without a new InitDefault, and the checks then
    // read the second RSSI slot.
    const auto& withRssi = transponder_records::InventoryRecordNamed("FlaggedWithRssi");
    position = 0;
    ASSERT_EQ(entry.ParseInventoryRecord(withRssi.bytes, &position), kQsdmOk);
    EXPECT_EQ(entry.rssiCount, 2);
    EXPECT_EQ(entry.rssiAntenna[1], 2);
    EXPECT_EQ(entry.rssiValue[1], 0xB4);
    EXPECT_EQ(entry.rssiWideValue[1], 0x0304);

    position = 0;
    ASSERT_EQ(entry.ParseInventoryRecord(transponder_records::kFlaggedInnovatron, &position),
              kQsdmOk);
    EXPECT_EQ(entry.innovatronByte, 0x55);
    EXPECT_EQ(Stored(entry.innovatronData, 2), Hex("D1 D2"));
}

// Each of these records asks for more than the entry's fields can hold, or ends inside an RSSI
// entry.
TEST_F(InventoryRecordTest, LengthsOutsideTheSerialNumberAreRefused) {
    struct Case {
        const char* name;
        bool flagged;
        std::vector<std::uint8_t> bytes;
        int expected;
    };
    // 0x61 is 97, one more than the 96-byte serial number field. The ISO RSSI arrays hold 8
    // entries (indices 0 to 7), so a count of 9 is refused.
    const std::vector<Case> cases = {
        {"length 97", false, Hex("0C 61"), kQsdmErrArrayBoundary},
        {"generic tag 97", false, Hex("7F 00 61"), kQsdmErrArrayBoundary},
        {"EPC length byte 99", false, Hex("84 01 63 30 00"), kQsdmErrArrayBoundary},
        {"EPC length byte below 2", false, Hex("84 01 01 30 00"), kQsdmErrArrayBoundary},
        {"extended word beyond length", false, Hex("84 01 03 32 00 00 00"), kQsdmErrArrayBoundary},
        {"flagged length 97", true, Hex("01 81 00 61"), kQsdmErrArrayBoundary},
        {"RSSI entry cut short", true, Hex("10 01"), kQsdmErrNoProtocolData},
        {"RSSI count 9", true, Hex("11 20 09"), kQsdmErrArrayBoundary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseFlaggedFormat(c.flagged);
        QSDM_IsoTableItem entry = NewEntry();
        int position = 0;
        EXPECT_EQ(entry.ParseInventoryRecord(c.bytes, &position), c.expected);
        // The length stays at the default of 8: a refused record does not store its length.
        EXPECT_EQ(entry.serialNumberLength, 8);
    }
}

TEST_F(InventoryRecordTest, TidStartWithoutRoomForTheEpcIsNotTaken) {
    // An extended word with an EPC length of 0 words: the EPC would start before the serial
    // number.
    UseFlaggedFormat(false);
    QSDM_IsoTableItem entry = NewEntry();
    int position = 0;
    // The extended word 02 in this record gives an EPC length of 0 words.
    ASSERT_EQ(entry.ParseInventoryRecord(Hex("84 02 0A 02 00 00 00 A1 A2 A3 A4 A5 A6"), &position),
              kQsdmOk);
    // Bank 2 keeps its zeroed default, so no TID bytes were copied.
    EXPECT_EQ(Stored(entry.banksRead[2], 4), Hex("00 00 00 00"));
}

TEST(IsoEntryBlocks, StoreAndCopyReverseEachBlock) {
    // No database is given, so these block operations must not depend on one.
    QSDM_IsoTableItem entry(0, nullptr);
    entry.InitDefault();
    int position = 0;
    // Security status, then the block as the reader sends it.
    ASSERT_EQ(
        entry.StoreResponseData(kIsoReadMultipleBlocks, Hex("07 44 33 22 11"), &position, 3, 2),
        kQsdmOk);
    // 1 security status byte + 4 block bytes = 5.
    EXPECT_EQ(position, 5);
    // The status byte is kept per block, at the block's index.
    EXPECT_EQ(entry.securityStatus[2], 0x07);
    // Block 2 starts at byte 2 × 4 = 8 of the read area, and its bytes are stored in reverse of
    // the order in which the reader sent them.
    EXPECT_EQ(Stored(std::span(entry.readData).subspan(8), 4), Hex("11 22 33 44"));

    // Places block 1 of bank 1 at bytes 4 to 7 of that bank.
    std::copy_n(Hex("11 22 33 44").begin(), 4, entry.banksToWrite[1].begin() + 4);
    std::vector<std::uint8_t> request(6, 0);
    position = 1;
    // The copy starts at the caller's position 1 and writes the block in reverse order into
    // request bytes 1 to 4.
    ASSERT_EQ(entry.CopyBlockToRequest(kIsoWriteMultipleBlocks, request, &position, 1, 1), kQsdmOk);
    EXPECT_EQ(request, Hex("00 44 33 22 11 00"));
    EXPECT_EQ(position, 5);
    // From position 5, a further 4 bytes would end at 9, beyond the 6-byte request. The copy is
    // refused with a too-short error.
    EXPECT_EQ(entry.CopyBlockToRequest(kIsoWriteMultipleBlocks, request, &position, 1, 1),
              kQsdmErrBufferTooShort);

    position = 0;
    // Configuration words keep the byte order in which they arrive; they are not reversed like
    // blocks.
    ASSERT_EQ(entry.StoreResponseData(kIsoReadConfigWord, Hex("01 02 03 04"), &position, 0, 3),
              kQsdmOk);
    EXPECT_EQ(Stored(entry.configWordsRead[3], 4), Hex("01 02 03 04"));
    entry.configWordsToWrite[0] = {9, 8, 7, 6};
    position = 0;
    // Word 0 is copied into the request in stored order.
    ASSERT_EQ(entry.CopyBlockToRequest(kIsoWriteConfigWord, request, &position, 0, 0), kQsdmOk);
    EXPECT_EQ(Stored(request, 4), Hex("09 08 07 06"));
}

TEST(IsoEntryBlocks, RefusalsOfBlocksBanksAndCommands) {
    QSDM_IsoTableItem entry(0, nullptr);
    entry.InitDefault();
    const std::vector<std::uint8_t> answer = Hex("07 44 33 22 11");
    std::vector<std::uint8_t> request(8, 0);
    struct Case {
        const char* name;
        int result;
        int expected;
    };
    int position = 0;
    // `store` and `copy` reset the shared position and run on the same entry. Each case is
    // evaluated at the moment the array is built.
    const auto store = [&](std::uint8_t command, std::uint8_t bank, int block) {
        position = 0;
        return entry.StoreResponseData(command, answer, &position, bank, block);
    };
    const auto copy = [&](std::uint8_t command, std::uint8_t bank, int block) {
        position = 0;
        return entry.CopyBlockToRequest(command, request, &position, bank, block);
    };
    // The limits shown here are 256 security status bytes, banks 0 to 3, 64 blocks per bank and
    // configuration words 0 to 3.
    const Case cases[] = {
        {"block beyond the status bytes", store(kIsoReadMultipleBlocks, 3, 256),
         kQsdmErrArrayBoundary},
        {"negative block", store(kIsoReadMultipleBlocks, 3, -1), kQsdmErrArrayBoundary},
        {"bank 4", store(kIsoReadMultipleBlocks, 4, 0), kQsdmErrParameterOutOfRange},
        {"block beyond bank 1", store(kIsoReadMultipleBlocks, 1, 64), kQsdmErrArrayBoundary},
        {"word 4", store(kIsoReadConfigWord, 0, 4), kQsdmErrArrayBoundary},
        {"unknown answer", store(0x25, 0, 0), kQsdmErrUnknownIsoHostCommand},
        {"write bank 4", copy(kIsoWriteMultipleBlocks, 4, 0), kQsdmErrParameterOutOfRange},
        {"write beyond bank 0", copy(kIsoWriteMultipleBlocks, 0, 64), kQsdmErrArrayBoundary},
        {"write word 4", copy(kIsoWriteConfigWord, 0, 4), kQsdmErrArrayBoundary},
        {"unknown request", copy(0x23, 0, 0), kQsdmErrUnknownIsoHostCommand},
        {"block cut short",
         [&] {
             // The status byte and two block bytes are 3 of the 5 bytes needed, so the result is
             // the no-data error.
             position = 0;
             return entry.StoreResponseData(kIsoReadMultipleBlocks, Hex("07 44 33"), &position, 3,
                                            0);
         }(),
         kQsdmErrNoProtocolData},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
}

// ---- Buffered-read records ----

struct BufferedParse {
    // The entry has index 0 and no database; the flag bytes passed to ParseRecord decide which
    // groups are read.
    QSDM_BufferedReadTableItem entry{0, nullptr};
    int position = 0;
    int result = 0;
};

// Every call builds and resets a new entry, so the cases cannot affect one another.
BufferedParse ParseBuffered(std::uint8_t controlByte, const std::vector<std::uint8_t>& bytes,
                            std::array<std::uint8_t, 2> flags) {
    BufferedParse parse;
    parse.entry.InitDefault();
    parse.result = parse.entry.ParseRecord(controlByte, bytes, flags, &parse.position);
    return parse;
}

TEST(BufferedReadRecord, Record21WithIdentifierAndData) {
    const auto parse = ParseBuffered(0x21, transponder_records::kRecord21,
                                     {transponder_records::kRecord21Flags, 0});
    ASSERT_EQ(parse.result, kQsdmOk);
    const auto& entry = parse.entry;
    EXPECT_EQ(parse.position, 15);
    EXPECT_EQ(entry.transponderType, 0x03);
    EXPECT_EQ(Stored(entry.serialNumber, 8), Hex("E0 04 01 00 12 34 56 78"));
    EXPECT_EQ(entry.firstDataBlock, 2);
    EXPECT_EQ(entry.dataBlockCount, 1u);
    EXPECT_EQ(Stored(std::span(entry.data).subspan(8), 4), Hex("11 22 33 44"));
    EXPECT_EQ(entry.has.identifier, 1);
    EXPECT_EQ(entry.has.data, 1);

    const auto all = ParseBuffered(0x21, transponder_records::kRecord21All,
                                   {transponder_records::kRecord21AllFlags, 0});
    ASSERT_EQ(all.result, kQsdmOk);
    EXPECT_EQ(all.position, static_cast<int>(transponder_records::kRecord21All.size()));
    EXPECT_EQ(Stored(all.entry.time, 4), Hex("01 02 03 04"));
    EXPECT_EQ(Stored(all.entry.date, 5), Hex("15 06 1E 0C 1F"));
    EXPECT_EQ(all.entry.antenna, 5);
    // Three presence flags sum to 3 only if each of them is 1.
    EXPECT_EQ(all.entry.has.time + all.entry.has.date + all.entry.has.antenna, 3);

    // An I-CODE EPC in a 0x21 record: identifier type 1, and the EPC type picks the length.
    const auto epc = ParseBuffered(0x21, Hex("06 30 11 22 33 44 55 66 77 88 99 AA BB"), {0x01, 0});
    ASSERT_EQ(epc.result, kQsdmOk);
    EXPECT_EQ(epc.entry.serialNumberLength, 12);
    EXPECT_EQ(epc.entry.identifierType, 1);
    EXPECT_EQ(epc.entry.has.epc, 1);
}

TEST(BufferedReadRecord, Record22WithEveryGroup) {
    const auto parse = ParseBuffered(
        0x22, transponder_records::kRecord22All,
        {transponder_records::kRecord22AllFlags1, transponder_records::kRecord22AllFlags2});
    ASSERT_EQ(parse.result, kQsdmOk);
    const auto& e = parse.entry;
    // The position matches all 71 bytes of the record.
    EXPECT_EQ(parse.position, 71);
    EXPECT_EQ(e.transponderType, 0x03);
    EXPECT_EQ(e.afiGroup, (std::array<std::uint8_t, 2>{0xAA, 0xBB}));
    EXPECT_EQ(e.serialNumberLength, 8);
    EXPECT_EQ(Stored(e.serialNumber, 8), Hex("E0 04 01 00 12 34 56 78"));
    EXPECT_EQ(e.dataBlockCount, 2u);
    EXPECT_EQ(Stored(e.data, 8), Hex("D0 D1 D2 D3 D4 D5 D6 D7"));
    EXPECT_EQ(Stored(e.time, 4), Hex("01 02 03 04"));
    EXPECT_EQ(Stored(e.date, 5), Hex("15 06 1E 0C 1F"));
    EXPECT_EQ(e.antenna, 7);
    EXPECT_EQ(e.antennaExtensionValue, 0x1234);
    EXPECT_EQ(Stored(e.inputEvents, 2), Hex("81 82"));
    EXPECT_EQ(Stored(e.macAddress, 6), Hex("00 0A 1B 2C 3D 4E"));
    EXPECT_EQ(e.afiFlagByte, 0xA5);
    EXPECT_EQ(e.afiFlagCount, 3);
    EXPECT_EQ(e.rssiCount, 2);
    EXPECT_EQ(e.rssiValue[1], 0xB4);
    EXPECT_EQ(e.rssiWideValue[1], 0x0304);
    EXPECT_EQ(e.direction, 9);
    const QSDM_BufferedReadTableItem::Presence& has = e.has;
    for (std::uint8_t flag :
         {has.identifier, has.afi, has.data, has.time, has.date, has.antenna, has.antennaExtension,
          has.inputEvents, has.rssi, has.macAddress, has.afiFlagGroup, has.direction}) {
        EXPECT_EQ(flag, 1);
    }
}

// Every strict prefix of the complete 0x22 record and of the complete 0x21 record is refused as
// missing data.
TEST(BufferedReadRecord, Record22CutShortInsideEachGroup) {
    const auto& bytes = transponder_records::kRecord22All;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> received(bytes.begin(), bytes.begin() + cut);
        const auto parse = ParseBuffered(
            0x22, received,
            {transponder_records::kRecord22AllFlags1, transponder_records::kRecord22AllFlags2});
        EXPECT_EQ(parse.result, kQsdmErrNoProtocolData);
        // A refused parse never leaves the position beyond the bytes received.
        EXPECT_LE(parse.position, static_cast<int>(cut));
    }
    const auto& bytes21 = transponder_records::kRecord21All;
    for (std::size_t cut = 0; cut < bytes21.size(); ++cut) {
        const std::vector<std::uint8_t> received(bytes21.begin(), bytes21.begin() + cut);
        EXPECT_EQ(ParseBuffered(0x21, received, {transponder_records::kRecord21AllFlags, 0}).result,
                  kQsdmErrNoProtocolData)
            << cut;
    }
}

TEST(BufferedReadRecord, Record22PassesOverWhatItDoesNotParse) {
    const auto parse =
        ParseBuffered(0x22, transponder_records::kRecord22LongerThanItsGroups, {0x01, 0x00});
    ASSERT_EQ(parse.result, kQsdmOk);
    // The parse ends where the record's length says it ends, even though its groups use fewer
    // bytes.
    EXPECT_EQ(parse.position, 20);
    EXPECT_EQ(parse.entry.serialNumberLength, 10);
    // A record whose length runs past the answer.
    const std::vector<std::uint8_t> cut(
        transponder_records::kRecord22LongerThanItsGroups.begin(),
        transponder_records::kRecord22LongerThanItsGroups.end() - 1);
    // One byte less than the length announces is enough for the no-data error.
    EXPECT_EQ(ParseBuffered(0x22, cut, {0x01, 0x00}).result, kQsdmErrNoProtocolData);
}

TEST(BufferedReadRecord, EpcAndTid) {
    const auto parse = ParseBuffered(0x22, transponder_records::kRecord22EpcAndTid, {0x01, 0x00});
    ASSERT_EQ(parse.result, kQsdmOk);
    EXPECT_EQ(parse.entry.serialNumberLength, 16);
    EXPECT_EQ(parse.entry.identifierType, 2);
    // The TID words are byte-swapped here just as in the ISO inventory record.
    EXPECT_EQ(parse.entry.tid, (std::array<std::uint8_t, 4>{0x80, 0xE2, 0x05, 0x11}));

    const auto epc = ParseBuffered(0x22, transponder_records::kRecord22Epc, {0x01, 0x00});
    ASSERT_EQ(epc.result, kQsdmOk);
    EXPECT_EQ(epc.entry.has.epc, 1);
    EXPECT_EQ(epc.entry.epcType, 3);
}

TEST(BufferedReadRecord, LimitsOfTheGroups) {
    struct Case {
        const char* name;
        std::uint8_t controlByte;
        std::vector<std::uint8_t> bytes;
        std::array<std::uint8_t, 2> flags;
        int expected;
    };
    // 300 blocks of 4 bytes, 33 RSSI entries, a serial number of 97 bytes, AFI group lengths
    // below what they subtract.
    const std::vector<Case> cases = {
        {"300 blocks", 0x22, Hex("00 10 01 2C 04"), {0x02, 0}, kQsdmErrArrayBoundary},
        {"33 RSSI entries", 0x22, Hex("00 10 21"), {0x80, 0x10}, kQsdmErrArrayBoundary},
        {"97-byte IDD", 0x22, Hex("00 10 80 00 61"), {0x01, 0}, kQsdmErrArrayBoundary},
        {"AFI length 1", 0x22, Hex("00 10 03 00 01 AA BB"), {0x81, 0x04}, kQsdmErrArrayBoundary},
        {"EPC length 1", 0x22, Hex("00 10 84 01 01 30 00"), {0x01, 0}, kQsdmErrArrayBoundary},
        {"extended word beyond length",
         0x22,
         Hex("00 10 84 01 03 32 00 00 00"),
         {0x01, 0},
         kQsdmErrArrayBoundary},
        {"0x21 beyond the area", 0x21, Hex("FF FF"), {0x02, 0}, kQsdmErrArrayBoundary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parse = ParseBuffered(c.controlByte, c.bytes, c.flags);
        EXPECT_EQ(parse.result, c.expected);
        // A refused record leaves the data flag clear and the serial number length at its default.
        EXPECT_EQ(parse.entry.has.data, 0);
        EXPECT_EQ(parse.entry.serialNumberLength, 8);
    }
}

TEST(BufferedReadRecord, AfiFlagGroupKeepsAtMost32Bytes) {
    // The length is 0, the flag byte is A5, and 0x28 gives 40 bytes of AFI flag data.
    std::vector<std::uint8_t> bytes = Hex("00 00 A5 28");
    for (int i = 0; i < 40; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    bytes.push_back(0x09);  // direction
    const auto parse = ParseBuffered(0x22, bytes, {0x80, 0x24});
    ASSERT_EQ(parse.result, kQsdmOk);
    // All 40 bytes are passed over, but only the first 32 are kept.
    EXPECT_EQ(parse.entry.afiFlagCount, 32);
    EXPECT_EQ(parse.entry.afiFlagData[31], 31);
    EXPECT_EQ(parse.entry.direction, 0x09);
    // 4 header bytes + 40 flag bytes + 1 direction byte = 45, the whole vector, so the zero length
    // does not stop the parse early.
    EXPECT_EQ(parse.position, static_cast<int>(bytes.size()));
}

TEST(BufferedReadRecord, ReadInputStoresOneInputByte) {
    const auto parse = ParseBuffered(0x74, Hex("5A 77"), {0x80, 0x01});
    ASSERT_EQ(parse.result, kQsdmOk);
    // Control byte 0x74 reads exactly one input byte and leaves 0x77 unread.
    EXPECT_EQ(parse.position, 1);
    EXPECT_EQ(parse.entry.inputEvents[0], 0x5A);
    EXPECT_EQ(parse.entry.has.inputEvents, 1);
}

// The identifier of these types is the type alone: the serial number stays zeroed at the
// entry's length, and the identifier counts as present, as every identifier with a length does.
TEST(BufferedReadRecord, TypesThatCarryNothingMore) {
    for (std::uint8_t type : {0x82, 0x85, 0x87, 0x8A, 0xC1, 0xC3, 0xFF}) {
        SCOPED_TRACE(int{type});
        const auto parse = ParseBuffered(0x22, {0x00, 0x03, type}, {0x01, 0x00});
        EXPECT_EQ(parse.result, kQsdmOk);
        // 2 length bytes + 1 type byte = 3. Nothing follows the type.
        EXPECT_EQ(parse.position, 3);
        EXPECT_EQ(parse.entry.transponderType, type);
        EXPECT_EQ(parse.entry.serialNumberLength, 8);
        EXPECT_EQ(Stored(parse.entry.serialNumber, 8), std::vector<std::uint8_t>(8, 0));
        EXPECT_EQ(parse.entry.has.identifier, 1);
    }
    // An identifier whose length byte says 0 is no identifier.
    const auto empty = ParseBuffered(0x22, {0x00, 0x05, 0x03, 0x01, 0x00}, {0x01, 0x00});
    EXPECT_EQ(empty.result, kQsdmOk);
    EXPECT_EQ(empty.entry.serialNumberLength, 0);
    EXPECT_EQ(empty.entry.has.identifier, 0);
}

}  // namespace
