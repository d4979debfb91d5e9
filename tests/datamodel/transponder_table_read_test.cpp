// Reading the transponder tables: the common checks and their order, each identifier of each
// table in its forms, EPC texts per type, capacity and fill, and what is recorded.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "datamodel/error_codes.h"
#include "datamodel/hex_text.h"
#include "tests/datamodel/transponder_table_fixture.h"

using transponder_records::Hex;
using Id = TableDataId;

namespace {

// Short names for the two table numbers that most tests read from.
constexpr std::uint32_t kBuffered = kTableBufferedRead;
constexpr std::uint32_t kIso = kTableIso;

class TableReadTest : public TransponderTableTest {
protected:
    // Both tables get 4 entries, and entry 0 of each is filled. The outcomes recorded during setup
    // are then discarded, so each test sees only what it records itself.
    void SetUp() override {
        ASSERT_EQ(tables_.ResizeTable(kBuffered, 4), 0);
        ASSERT_EQ(tables_.ResizeTable(kIso, 4), 0);
        StoreBufferedRecord(
            0, 0x22, transponder_records::kRecord22All,
            {transponder_records::kRecord22AllFlags1, transponder_records::kRecord22AllFlags2});
        // EPC type 3: E2 00 10 20 30 40 50 60.
        StoreInventoryRecord(0, transponder_records::InventoryRecordNamed("EpcClass1Gen2").bytes);
        TakeRecorded();
    }

    // Returns the text on success, and otherwise the negative result as decimal text. Expected
    // strings such as "-118" are therefore result codes.
    std::string Hex(std::uint32_t table, Id id, int index = 0) {
        std::string text;
        const int result = tables_.GetTableValue(index, table, id, &text);
        return result < 0 ? std::to_string(result) : text;
    }
    std::string HexElement(std::uint32_t table, Id id, int element, int index = 0) {
        std::string text;
        const int result = tables_.GetTableValue(index, table, id, element, &text);
        return result < 0 ? std::to_string(result) : text;
    }
    // The 64-bit return holds every unsigned 32-bit value as well as a negative result.
    std::int64_t U32(std::uint32_t table, Id id, int index = 0) {
        unsigned int value = 0;
        const int result = tables_.GetTableValue(index, table, id, &value);
        return result < 0 ? result : std::int64_t{value};
    }
    // The whole field, as hex, into a buffer of `length` bytes.
    std::string Whole(std::uint32_t table, Id id, int length, int index = 0) {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length));
        const int result = tables_.GetTableValue(index, table, id, buffer.data(), length);
        if (result < 0) {
            return std::to_string(result);
        }
        std::string text;
        QsdmBytesToHexString(buffer.data(), length, &text);
        return text;
    }
};

TEST_F(TableReadTest, CommonChecksInOrder) {
    // A table object with no entries that shares the same recorder, so its outcomes join
    // `recorded_` in call order.
    TransponderTables fresh(&database_, [this](int r) {
        recorded_.push_back(r);
        return r;
    });
    std::uint8_t byte = 0;
    std::uint8_t buffer[4] = {};
    struct Case {
        const char* name;
        int result;
        int expected;
        std::vector<int> recorded;
    };
    // The results show the order of the checks. A null output is refused before the index is
    // looked at (-5 is not returned). A negative index is handed back before the table is looked
    // at (table 9 is unknown). A zero length succeeds before the table is checked. A successful
    // read is recorded too.
    const Case cases[] = {
        {"null output before anything else",
         tables_.GetTableValue(-5, 9, Id::Time, static_cast<bool*>(nullptr)),
         kQsdmErrNullPointer,
         {}},
        {"negative index handed on", tables_.GetTableValue(-120, 9, Id::Time, &byte), -120, {-120}},
        {"zero length before the table",
         tables_.GetTableValue(0, 9, Id::Time, buffer, 0),
         kQsdmOk,
         {}},
        {"negative length",
         tables_.GetTableValue(0, 9, Id::Time, buffer, -1),
         kQsdmErrBufferTooShort,
         {kQsdmErrBufferTooShort}},
        {"table without entries",
         fresh.GetTableValue(0, kIso, Id::Afi, &byte),
         kQsdmErrTableSizeZero,
         {kQsdmErrTableSizeZero}},
        {"index beyond the entries",
         tables_.GetTableValue(4, kIso, Id::Afi, &byte),
         kQsdmErrArrayBoundary,
         {kQsdmErrArrayBoundary}},
        {"unknown table",
         tables_.GetTableValue(0, 4, Id::Afi, &byte),
         kQsdmErrUnknownTable,
         {kQsdmErrUnknownTable}},
        {"last entry", tables_.GetTableValue(3, kIso, Id::Afi, &byte), kQsdmOk, {kQsdmOk}},
        {"field not in this form",
         tables_.GetTableValue(0, kIso, Id::MacAddress, &byte),
         kQsdmErrParameterOutOfRange,
         {kQsdmErrParameterOutOfRange}},
        {"field of the table in another form",
         tables_.GetTableValue(0, kBuffered, Id::Date, &byte),
         kQsdmErrNotSupported,
         {kQsdmErrNotSupported}},
    };
    // The cases ran in order as the array was built; what they recorded follows that order.
    std::vector<int> all;
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
        all.insert(all.end(), c.recorded.begin(), c.recorded.end());
    }
    // Both table objects record into one list, in the order in which the array was built.
    EXPECT_EQ(TakeRecorded(), all);
}

TEST_F(TableReadTest, HexTextOfEachIdentifier) {
    struct Case {
        std::uint32_t table;
        Id id;
        std::string expected;
    };
    const Case cases[] = {
        {kBuffered, Id::FirstDataBlock, "00"},
        {kBuffered, Id::DataBlockCount, "00000002"},
        {kBuffered, Id::AntennaNumber, "07"},
        {kBuffered, Id::InputEventsByte1, "81"},
        {kBuffered, Id::InputEventsByte2, "82"},
        {kBuffered, Id::MacAddress, "00:0A:1B:2C:3D:4E"},
        {kBuffered, Id::BlockSize, "04"},
        {kBuffered, Id::RssiEntryCount, "02"},
        {kBuffered, Id::TransponderType, "03"},
        {kBuffered, Id::SerialNumber, "E004010012345678"},
        {kBuffered, Id::SerialNumberLength, "08"},
        {kBuffered, Id::Afi, "AA"},
        {kBuffered, Id::Dsfid, "BB"},
        {kBuffered, Id::ProtocolControlWord, "0000"},
        {kBuffered, Id::Epc, "-143"},
        {kBuffered, Id::Time, "-118"},
        {kBuffered, Id::HasData, "-118"},
        {kBuffered, Id::EpcManager, "-106"},
        {kBuffered, Id::ConfigWord, "-106"},
        {kIso, Id::TransponderType, "84"},
        {kIso, Id::SerialNumber, "E20010203040506070809 0A0"},
        {kIso, Id::Epc, "03.2200102.0060.00405060"},
        {kIso, Id::EpcHeader, "03"},
        {kIso, Id::EpcManager, "2200102"},
        {kIso, Id::EpcObjectClass, "00060"},
        {kIso, Id::EpcSerialNumber, "405060"},
        {kIso, Id::EpcType, "03"},
        {kIso, Id::IdentifierType, "01"},
        {kIso, Id::Dsfid, "01"},
        {kIso, Id::IdentifierTypeAlt1, "01"},
        {kIso, Id::ProtocolControlWord, "3000"},
        {kIso, Id::CardValue, "00000000"},
        {kIso, Id::MemorySize, "0000"},
        {kIso, Id::RssiEntryCount, "00"},
        {kIso, Id::BlockSize, "-118"},
        {kIso, Id::MemorySizeLength, "-118"},
        {kIso, Id::DataBlock, "-118"},
        {kIso, Id::Time, "-106"},
        {kIso, Id::HasData, "-106"},
    };
    for (const auto& c : cases) {
        std::string expected = c.expected;
        // Spaces only group long expected strings for reading; they are removed before comparing.
        std::erase(expected, ' ');
        EXPECT_EQ(Hex(c.table, c.id), expected)
            << "table " << c.table << " id " << std::hex << static_cast<std::uint32_t>(c.id);
    }
}

TEST_F(TableReadTest, NumbersBytesAndFlags) {
    auto& iso = *tables_.isoEntries()[0];
    iso.cardValue = 0x89ABCDEF;
    iso.memorySize = {0x01, 0x02, 0x03};
    iso.flags.isSelected = 1;
    EXPECT_EQ(U32(kBuffered, Id::Time), 0x01020304);
    EXPECT_EQ(U32(kBuffered, Id::DataBlockCount), 2);
    EXPECT_EQ(U32(kBuffered, Id::Date), kQsdmErrNotSupported);
    EXPECT_EQ(U32(kIso, Id::CardValue), 0x89ABCDEF);
    // With the default memory size length of 2, only the first two of the three bytes are read:
    // 0x0102.
    EXPECT_EQ(U32(kIso, Id::MemorySize), 0x0102);
    EXPECT_EQ(U32(kIso, Id::IsSelected), 1);
    EXPECT_EQ(U32(kIso, Id::EpcHeader), 3);
    EXPECT_EQ(U32(kIso, Id::EpcManager), kQsdmErrNotSupported);
    iso.memorySizeLength = 3;
    // After the length is raised to 3, all three bytes are read: 0x010203.
    EXPECT_EQ(U32(kIso, Id::MemorySize), 0x010203);
    EXPECT_EQ(Hex(kIso, Id::MemorySize), "010203");
    EXPECT_EQ(Whole(kIso, Id::MemorySize, 2), "0102");
    EXPECT_EQ(Whole(kIso, Id::MemorySize, 3), "010203");
    // A one-byte buffer is too short for a 2-byte field.
    EXPECT_EQ(Whole(kIso, Id::MemorySize, 1), "-105");

    std::uint64_t u64 = 0;
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::SerialNumber, &u64), 0);
    // The first eight serial number bytes are read as a big-endian 64-bit number.
    EXPECT_EQ(u64, 0xE200102030405060u);
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::EpcManager, &u64), 0);
    EXPECT_EQ(u64, 0x2200102u);
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::CardValue, &u64), 0);
    EXPECT_EQ(u64, 0x89ABCDEFu);

    std::uint8_t u8 = 0;
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::BlockSize, &u8), 0);
    EXPECT_EQ(u8, 4);
    bool flag = false;
    ASSERT_EQ(tables_.GetTableValue(0, kBuffered, Id::HasMacAddress, &flag), 0);
    EXPECT_TRUE(flag);
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::HasIdentifierAlt2, &flag), 0);
    EXPECT_TRUE(flag);
    // HasIdentifier is not supported in the byte form.
    EXPECT_EQ(tables_.GetTableValue(0, kIso, Id::HasIdentifier, &u8), kQsdmErrNotSupported);

    EXPECT_EQ(Whole(kBuffered, Id::Time, 4), "01020304");
    EXPECT_EQ(Whole(kBuffered, Id::Time, 3), "-105");
    EXPECT_EQ(Whole(kBuffered, Id::Date, 5), "15061E0C1F");
    // The 32-bit count 2 is written big-endian into the 2-byte buffer as 00 02.
    EXPECT_EQ(Whole(kBuffered, Id::DataBlockCount, 2), "0002");
    EXPECT_EQ(Whole(kBuffered, Id::MacAddress, 6), "000A1B2C3D4E");
    EXPECT_EQ(Whole(kBuffered, Id::Epc, 8), "E004010012345678");
    EXPECT_EQ(Whole(kBuffered, Id::Epc, 7), "-105");
    EXPECT_EQ(Whole(kIso, Id::Epc, 8), "E200102030405060");
    // Four configuration words of 4 bytes each need 16 bytes, so 15 is too short.
    EXPECT_EQ(Whole(kIso, Id::ConfigWord, 15), "-105");
    // 256 blocks × 4 bytes = 1024; one byte less is refused.
    EXPECT_EQ(Whole(kBuffered, Id::DataBlock, 1023), "-105");
    EXPECT_EQ(Whole(kBuffered, Id::DataBlock, 1024).substr(0, 16), "D0D1D2D3D4D5D6D7");
    iso.epcType = 4;
    // EPC type 4 is refused in both the byte and the text form.
    EXPECT_EQ(Whole(kIso, Id::Epc, 12), "-134");
    EXPECT_EQ(Hex(kIso, Id::EpcHeader), "-134");
}

TEST_F(TableReadTest, ElementsOfBlocksWordsAndLists) {
    auto& iso = *tables_.isoEntries()[0];
    iso.readData[4] = 0xAB;
    iso.configWordsToWrite[3] = {1, 2, 3, 4};
    iso.securityStatus[255] = 0x5C;
    // Element 1 covers read bytes 4 to 7, in stored order.
    EXPECT_EQ(HexElement(kIso, Id::DataBlock, 1), "AB000000");
    // The read area of the default layout holds 8192 bytes: 2048 blocks of 4.
    EXPECT_EQ(HexElement(kIso, Id::DataBlock, 2047), "00000000");
    EXPECT_EQ(HexElement(kIso, Id::DataBlock, 2048), "-104");
    EXPECT_EQ(HexElement(kIso, Id::DataBlock, -1), "-104");
    EXPECT_EQ(HexElement(kIso, Id::ConfigWordToWrite, 3), "01020304");
    EXPECT_EQ(HexElement(kIso, Id::ConfigWordToWrite, 4), "-104");
    EXPECT_EQ(HexElement(kIso, Id::SecurityStatus, 255), "5C");
    EXPECT_EQ(HexElement(kIso, Id::SecurityStatus, 256), "-104");
    EXPECT_EQ(HexElement(kIso, Id::TidBankBlock, 63), "00000000");
    EXPECT_EQ(HexElement(kIso, Id::TidBankBlock, 64), "-104");
    EXPECT_EQ(HexElement(kBuffered, Id::DataBlock, 255), "00000000");
    EXPECT_EQ(HexElement(kBuffered, Id::DataBlock, 256), "-104");

    std::uint8_t bytes[8] = {};
    // One block element needs 4 bytes of output.
    EXPECT_EQ(tables_.GetTableValue(0, kIso, Id::DataBlock, 1, bytes, 3), kQsdmErrBufferTooShort);
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::DataBlock, 1, bytes, 4), 0);
    EXPECT_EQ(bytes[0], 0xAB);
    // RSSI elements read whatever the count says.
    ASSERT_EQ(tables_.GetTableValue(0, kBuffered, Id::Rssi, 31, bytes, 1), 0);
    // The buffered RSSI arrays have 32 slots (0 to 31).
    EXPECT_EQ(tables_.GetTableValue(0, kBuffered, Id::Rssi, 32, bytes, 1), kQsdmErrArrayBoundary);
    ASSERT_EQ(tables_.GetTableValue(0, kBuffered, Id::AntennaNumber, 1, bytes, 1), 0);
    EXPECT_EQ(bytes[0], 2);
    // The ISO RSSI arrays have 8 slots (0 to 7).
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::RssiEntryInfo, 7, bytes, 1), 0);
    EXPECT_EQ(tables_.GetTableValue(0, kIso, Id::RssiEntryInfo, 8, bytes, 1),
              kQsdmErrArrayBoundary);

    // Byte ranges may end exactly at the end of the area.
    EXPECT_EQ(tables_.GetTableValue(0, kIso, Id::DataBytes, 8188, bytes, 4), 0);
    // 8189 + 4 = 8193, one byte past the 8192-byte area.
    EXPECT_EQ(tables_.GetTableValue(0, kIso, Id::DataBytes, 8189, bytes, 4), kQsdmErrArrayBoundary);
    EXPECT_EQ(tables_.GetTableValue(0, kIso, Id::DataBytesToWrite, -1, bytes, 4),
              kQsdmErrArrayBoundary);
    // Two bytes from offset 4 begin with the 0xAB set at readData[4].
    ASSERT_EQ(tables_.GetTableValue(0, kIso, Id::DataBytes, 4, bytes, 2), 0);
    EXPECT_EQ(bytes[0], 0xAB);
}

TEST_F(TableReadTest, RssiLists) {
    // Table 1: 1 + 4 bytes per entry; two entries need 9.
    EXPECT_EQ(Whole(kBuffered, Id::Rssi, 8), "-105");
    // The count byte 02 is followed by entry 1: antenna 02, value B4 and wide value 03 04.
    EXPECT_EQ(Whole(kBuffered, Id::Rssi, 9), "0201C8010202B40304");
    auto& iso = *tables_.isoEntries()[0];
    iso.rssiCount = 1;
    iso.rssiAntenna[0] = 3;
    iso.rssiInfo[0] = 0x11;
    iso.rssiValue[0] = 0x9A;
    iso.rssiWideValue[0] = 0x0102;
    // 1 count byte + 5 bytes for the one entry (antenna, info, value, 2-byte wide value) = 6.
    EXPECT_EQ(Whole(kIso, Id::Rssi, 5), "-105");
    EXPECT_EQ(Whole(kIso, Id::Rssi, 6), "0103119A0102");
    iso.rssiCount = 9;
    // A count of 9 is beyond the 8 ISO slots and is refused even with plenty of room.
    EXPECT_EQ(Whole(kIso, Id::Rssi, 64), "-104");
}

TEST_F(TableReadTest, SerialNumberLengthBeyondTheFieldIsClampedOnRead) {
    // The command layer works on entries directly; reads never pass the 96-byte field.
    tables_.isoEntries()[0]->serialNumberLength = 200;
    // 96 bytes give 192 hex characters.
    EXPECT_EQ(Hex(kIso, Id::SerialNumber).size(), 192u);
    EXPECT_EQ(Whole(kIso, Id::SerialNumber, 96).size(), 192u);
}

TEST_F(TableReadTest, EpcTextsOfEveryTypeWithAllBitsSet) {
    struct Case {
        std::uint8_t epcType;
        std::string text;
        std::string manager, objectClass, serialNumber;
        // `textRoom` is the text's length plus one for the terminator. For type 0: 2 + 1 + 7 + 1 +
        // 6 + 1 + 9 = 27 characters, so 28 bytes.
        int textRoom;
    };
    const Case cases[] = {
        {0, "FF.FFFFFFF.FFFFFF.FFFFFFFFF", "FFFFFFF", "FFFFFF", "FFFFFFFFF", 28},
        {1, "03.1FFFFF.1FFFF.FFFFFF", "1FFFFF", "1FFFF", "FFFFFF", 23},
        {2, "03.7FFF.1FFF.3FFFFFFFF", "007FFF", "01FFF", "3FFFFFFFF", 23},
        {3, "03.3FFFFFF.1FFF.007FFFFF", "3FFFFFF", "01FFF", "7FFFFF", 25},
    };
    auto& iso = *tables_.isoEntries()[1];
    // Raises the fill so that it covers entry 1.
    tables_.SetIsoFill(2);
    iso.serialNumber.fill(0xFF);
    iso.flags.isEpc = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.epcType});
        iso.epcType = c.epcType;
        EXPECT_EQ(Hex(kIso, Id::Epc, 1), c.text);
        EXPECT_EQ(Hex(kIso, Id::EpcManager, 1), c.manager);
        EXPECT_EQ(Hex(kIso, Id::EpcObjectClass, 1), c.objectClass);
        EXPECT_EQ(Hex(kIso, Id::EpcSerialNumber, 1), c.serialNumber);
        std::vector<char> text(static_cast<std::size_t>(c.textRoom), 'x');
        // A buffer one byte short of text plus terminator is refused.
        EXPECT_EQ(iso.FormatEpc(text.data(), c.textRoom - 1), kQsdmErrBufferTooShort);
        ASSERT_EQ(iso.FormatEpc(text.data(), c.textRoom), 0);
        EXPECT_EQ(std::string(text.data()), c.text);
        // The char form asks room for the text it produces, however many digits that is.
        for (const auto& [id, value] : {std::pair{Id::EpcManager, c.manager},
                                        std::pair{Id::EpcSerialNumber, c.serialNumber}}) {
            // Room for the value and its terminator. Passing only `value.size()` leaves no room
            // for the terminator.
            std::vector<char> part(value.size() + 1, 'x');
            EXPECT_EQ(
                tables_.GetTableValue(1, kIso, id, part.data(), static_cast<int>(value.size())),
                kQsdmErrBufferTooShort);
            ASSERT_EQ(
                tables_.GetTableValue(1, kIso, id, part.data(), static_cast<int>(part.size())), 0);
            EXPECT_EQ(std::string(part.data()), value);
        }
    }
    iso.flags.isEpc = 0;
    // With the EPC flag cleared, the EPC parts are refused.
    EXPECT_EQ(Hex(kIso, Id::EpcObjectClass, 1), "-143");
    EXPECT_EQ(iso.GetEpcManager(), kQsdmErrIddNotEpc);
}

TEST_F(TableReadTest, CharTextNeedsRoomForTheTerminator) {
    char text[18];
    // 17 characters of MAC text need 18 bytes with the terminator.
    EXPECT_EQ(tables_.GetTableValue(0, kBuffered, Id::MacAddress, text, 17),
              kQsdmErrBufferTooShort);
    ASSERT_EQ(tables_.GetTableValue(0, kBuffered, Id::MacAddress, text, 18), 0);
    EXPECT_STREQ(text, "00:0A:1B:2C:3D:4E");
    char count[9];
    EXPECT_EQ(tables_.GetTableValue(0, kBuffered, Id::DataBlockCount, count, 8),
              kQsdmErrBufferTooShort);
    ASSERT_EQ(tables_.GetTableValue(0, kBuffered, Id::DataBlockCount, count, 9), 0);
    EXPECT_STREQ(count, "00000002");
    // Clears the list so that only the failing read below is counted; it is recorded once.
    TakeRecorded();
    EXPECT_EQ(tables_.GetTableValue(0, kBuffered, Id::Date, count, 9), kQsdmErrNotSupported);
    EXPECT_EQ(TakeRecorded(), std::vector<int>{kQsdmErrNotSupported});
}

TEST_F(TableReadTest, ChannelAnalysisTable) {
    std::array<std::uint32_t, kChannelAnalysisWords> words{};
    for (std::size_t i = 0; i < 30; ++i) {
        words[i] = static_cast<std::uint32_t>(0x100 + i);  // only the low byte counts
    }
    // Mode 8 keeps 30 words in two series of 15. Series 1 reads from word 15 and series 2 from
    // word 0, as the checks below show.
    ASSERT_EQ(tables_.StoreChannelAnalysis(8, words), 0);
    std::uint8_t u8 = 0;
    ASSERT_EQ(tables_.GetTableValue(0, kTableChannelAnalysis, Id::ChannelArray1, &u8), 0);
    EXPECT_EQ(u8, 15) << "series 1 starts with the sixteenth value";
    unsigned int u32 = 0;
    ASSERT_EQ(tables_.GetTableValue(14, kTableChannelAnalysis, Id::ChannelArray2, &u32), 0);
    EXPECT_EQ(u32, 14u);
    // Index 15 is past the 15 values of a series.
    EXPECT_EQ(tables_.GetTableValue(15, kTableChannelAnalysis, Id::ChannelArray2, &u32),
              kQsdmErrParameterOutOfRange);
    EXPECT_EQ(tables_.GetTableValue(0, kTableChannelAnalysis, Id::ChannelEntryValue, &u32),
              kQsdmErrParameterOutOfRange);
    // For the same identifier, the byte form gives a different error from the 32-bit form.
    EXPECT_EQ(tables_.GetTableValue(0, kTableChannelAnalysis, Id::ChannelEntryValue, &u8),
              kQsdmErrNotSupported);
    EXPECT_EQ(tables_.GetTableValue(0, kTableChannelAnalysis, Id::Afi, &u8),
              kQsdmErrParameterOutOfRange);
    bool flag = false;
    EXPECT_EQ(tables_.GetTableValue(0, kTableChannelAnalysis, Id::Afi, &flag),
              kQsdmErrNotSupported);
    EXPECT_EQ(tables_.GetTableCapacity(kTableChannelAnalysis), kQsdmErrNotSupported);

    words = {};
    words[1] = 2;
    words[2] = 0x12;
    words[3] = 0x34;
    words[4] = 0xA1;
    words[5] = 0xA2;
    // In mode 4, word 1 gives the entry count (2). Entry 0 uses words 2 and 3 as a big-endian
    // value, (0x12 << 8) | 0x34 = 0x1234, and words 4 and 5 as its two bytes.
    ASSERT_EQ(tables_.StoreChannelAnalysis(4, words), 0);
    EXPECT_EQ(tables_.GetTableCapacity(kTableChannelAnalysis), 2);
    ASSERT_EQ(tables_.GetTableValue(0, kTableChannelAnalysis, Id::ChannelEntryValue, &u32), 0);
    EXPECT_EQ(u32, 0x1234u);
    ASSERT_EQ(tables_.GetTableValue(0, kTableChannelAnalysis, Id::ChannelEntryByte2, &u8), 0);
    EXPECT_EQ(u8, 0xA2);
    EXPECT_EQ(tables_.GetTableValue(2, kTableChannelAnalysis, Id::ChannelEntryByte1, &u8),
              kQsdmErrParameterOutOfRange);

    words = {0x11111111, 0x22222222, 0x33333333, 0xFEDCBA98};
    // In mode 5 the summary holds four words.
    ASSERT_EQ(tables_.StoreChannelAnalysis(5, words), 0) << "mode 5 is mode 1";
    // The summary element is read even with entry index 99.
    EXPECT_EQ(HexElement(kTableChannelAnalysis, Id::ChannelSummary, 3, 99), "FEDCBA98");
    EXPECT_EQ(HexElement(kTableChannelAnalysis, Id::ChannelSummary, 4), "-104");
}

// Capacity and fill reads record nothing on success, but an unknown table is recorded.
TEST_F(TableReadTest, CapacityAndFillAreNotRecorded) {
    tables_.SetBufferedReadFill(1);
    EXPECT_EQ(tables_.GetTableCapacity(kBuffered), 4);
    EXPECT_EQ(tables_.GetTableFill(kBuffered), 1);
    // The ISO fill is 1 from the inventory record stored in setup.
    EXPECT_EQ(tables_.GetTableFill(kIso), 1);
    EXPECT_TRUE(TakeRecorded().empty());
    EXPECT_EQ(tables_.GetTableFill(kTableChannelAnalysis), kQsdmErrUnknownTable);
    EXPECT_EQ(tables_.GetTableCapacity(0), kQsdmErrUnknownTable);
    EXPECT_EQ(TakeRecorded(), (std::vector<int>{kQsdmErrUnknownTable, kQsdmErrUnknownTable}));
}

}  // namespace
