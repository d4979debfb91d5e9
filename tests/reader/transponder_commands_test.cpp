// The transponder commands of the reader object against the simulated reader's transponder
// field: inventories, blocks, select, system information, configuration words, buffered-read
// records, channel analysis and the RF reset, from the request fields to the ISO table.

#include <gtest/gtest.h>

#include <string>

#include "datamodel/error_codes.h"
#include "tests/reader/simulated_reader_fixture.h"

namespace {

// Field identifiers for the host command 0xB0: the ISO sub-command, its mode, the addressed serial
// number in a 96-wide field, and the block range and configuration-word number that some
// sub-commands take.
constexpr const char* kSubCommand = "03 10 08 00 01 00 00";
constexpr const char* kMode = "03 10 08 01 01 00 00";
constexpr const char* kUid = "03 10 110 00 96 00 00";
constexpr const char* kFirstBlock = "03 10 09 03 01 00 00";
constexpr const char* kBlockCount = "03 10 09 04 01 00 00";
constexpr const char* kConfigWordNumber = "03 10 09 06 01 00 00";
// Status that InventoryAll and the channel analysis treat as "more records follow"; each such
// answer is followed by another request.
constexpr std::uint8_t kStatusMoreData = 0x94;

const Bytes kUid1 = {0xE0, 0x04, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78};
const Bytes kUid2 = {0xE0, 0x04, 0x01, 0x00, 0x12, 0x34, 0x56, 0x79};
const Bytes kUid3 = {0xE0, 0x04, 0x01, 0x00, 0x12, 0x34, 0x56, 0x7A};
const Bytes kCardUid = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
// The 14443A card's 7-byte UID with a leading zero byte, which gives the 8-byte serial number that
// the ISO table search and the addressed commands use for the card.
const Bytes kCardSerial = {0x00, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
const Bytes kEpc = {0x30, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB};

// Each test starts from five simulated tags in a fixed order, which the tests use as indices: 0 to
// 2 are kUid1 to kUid3, 3 is the 14443A card and 4 is the EPC tag.
class TransponderCommands : public SimulatedReaderTest {
protected:
    void SetUp() override {
        sim::SimOptions options;
        options.readerType = 42;
        for (const Bytes& uid : {kUid1, kUid2, kUid3}) {
            options.tags.push_back(sim::MakeTag(sim::SimTag::Kind::kIso15693, uid));
        }
        options.tags.push_back(sim::MakeTag(sim::SimTag::Kind::kIso14443A, kCardUid));
        options.tags.push_back(sim::MakeTag(sim::SimTag::Kind::kEpc, kEpc));
        StartReader(options);
        // Ten entries leave room for all five tags; FullTableKeepsTheEntriesStoredBeforeIt shrinks
        // this to three to force an overflow.
        ASSERT_EQ(reader_.ResizeTable(kTableIso, 10), 0);
    }

    // The ISO host command `subCommand` in `mode`, addressed to `uid` when given.
    int Iso(std::uint8_t subCommand, std::uint8_t mode, const Bytes& uid = {}) {
        SetByte(kSubCommand, subCommand);
        SetByte(kMode, mode);
        // An empty `uid` leaves the serial-number field as the last call set it, so non-addressed
        // and selected-mode calls still send whatever serial was written before.
        if (!uid.empty()) {
            SetField(kUid, uid);
        }
        return reader_.ExecuteCommand(0xB0);
    }
    // Inventories until the reader has no more records; the last status.
    int InventoryAll(std::uint8_t mode, int* answers = nullptr) {
        int status = 0;
        int count = 0;
        // The cap of 20 answers stops the loop if the reader keeps answering 0x94; the status then
        // returned is 0x94, not 0, so callers asserting 0 fail instead of hanging.
        do {
            status = Iso(0x01, mode);
            ++count;
        } while (status == kStatusMoreData && count < 20);
        if (answers != nullptr) {
            *answers = count;
        }
        return status;
    }
    void RecordsPerAnswer(int count) {
        // Sets the number of records the simulator puts in one inventory or analysis answer; with
        // five tags and 2 per answer an inventory takes answers of 2, 2 and 1 records.
        simulator_->WithReader(
            [count](sim::SimulatedReader& reader) { reader.field().SetRecordsPerAnswer(count); });
    }
    sim::SimTag Tag(std::size_t index) {
        sim::SimTag tag;
        // The tag is copied inside WithReader, so the test inspects a snapshot rather than the
        // simulator's live tag.
        simulator_->WithReader(
            [&](sim::SimulatedReader& reader) { tag = reader.field().tags()[index]; });
        return tag;
    }
    // The table getters only check that the call does not fail; a failure shows up as an
    // expectation error and an empty or zeroed result.
    std::string TableHex(int index, std::uint32_t table, TableDataId id) {
        std::string text;
        EXPECT_GE(reader_.GetTableValue(index, table, id, &text), 0);
        return text;
    }
    std::string ElementHex(int index, std::uint32_t table, TableDataId id, int element) {
        std::string text;
        EXPECT_GE(reader_.GetTableValue(index, table, id, element, &text), 0);
        return text;
    }
    Bytes WholeBytes(int index, std::uint32_t table, TableDataId id, int count) {
        Bytes bytes(count);
        EXPECT_GE(reader_.GetTableValue(index, table, id, bytes.data(), count), 0);
        return bytes;
    }
    // Flags are read with EXPECT_EQ 0, stricter than the hex getters' EXPECT_GE.
    bool Flag(int index, TableDataId id) {
        bool value = false;
        EXPECT_EQ(reader_.GetTableValue(index, kTableIso, id, &value), 0);
        return value;
    }
    // Searches the ISO table from index 0 by upper-case hex text; callers assert the result is not
    // negative before using it as an index.
    int IndexOf(const Bytes& serial) {
        return reader_.LocateTableEntry(0, kTableIso, TableDataId::SerialNumber, HexText(serial));
    }
};

// Four runs cover plain and RSSI-flagged inventories, each in one answer or over several answers
// with more-data status.
TEST_F(TransponderCommands, InventoryFindsEveryTagInBothFormatsAndOverMoreData) {
    const std::vector<Bytes> serials = {kUid1, kUid2, kUid3, kCardSerial, kEpc};
    for (const bool flagged : {false, true}) {
        for (const int perAnswer : {255, 2}) {
            SCOPED_TRACE(testing::Message()
                         << "flagged " << flagged << ", per answer " << perAnswer);
            // The table is cleared before each run so every run must rebuild all five entries
            // itself.
            ASSERT_EQ(reader_.ClearTable(kTableIso, static_cast<int>(0xFFFF0000u)), 0);
            RecordsPerAnswer(perAnswer);
            int answers = 0;
            ASSERT_EQ(InventoryAll(flagged ? 0x10 : 0x00, &answers), 0);
            // With 255 records per answer all five tags fit in one answer; with 2 per answer it
            // takes three (2 + 2 + 1).
            EXPECT_EQ(answers, perAnswer == 2 ? 3 : 1);
            ASSERT_EQ(reader_.GetTableFill(kTableIso), 5);
            for (int i = 0; i < 5; ++i) {
                // Only the first 2 * size characters are compared, since entries may hold a longer
                // serial text than the tag's UID; entry order follows the tag order set up in
                // SetUp.
                EXPECT_EQ(TableHex(i, kTableIso, TableDataId::SerialNumber)
                              .substr(0, 2 * serials[i].size()),
                          HexText(serials[i]));
                EXPECT_EQ(Flag(i, TableDataId::HasRssi), flagged) << i;
            }
            // This field holds the record count of the last answer only: 1 after the 2 + 2 + 1
            // split, 5 after a single answer.
            EXPECT_EQ(Field("03 10 10 01 01 00 00", 1),
                      Bytes{static_cast<std::uint8_t>(perAnswer == 2 ? 1 : 5)});
        }
    }
}

TEST_F(TransponderCommands, FullTableKeepsTheEntriesStoredBeforeIt) {
    // Three entries for five tags: the inventory must report the overflow yet keep the first three
    // entries, so entry 2 still holds kUid3.
    ASSERT_EQ(reader_.ResizeTable(kTableIso, 3), 0);
    EXPECT_EQ(Iso(0x01, 0x00), kQsdmErrArrayBoundary);
    EXPECT_EQ(reader_.GetLastErrorCode(), kQsdmErrArrayBoundary);
    ASSERT_EQ(reader_.GetTableFill(kTableIso), 3);
    EXPECT_EQ(TableHex(2, kTableIso, TableDataId::SerialNumber).substr(0, 16), HexText(kUid3));
}

TEST_F(TransponderCommands, BlocksWrittenFromTheTableAreReadBackAndVerified) {
    ASSERT_EQ(InventoryAll(0x00), 0);
    const int index = IndexOf(kUid2);
    ASSERT_GE(index, 0);
    const Bytes block2 = {0x11, 0x22, 0x33, 0x44};
    const Bytes block3 = {0x55, 0x66, 0x77, 0x88};
    // Blocks 2 and 3 are staged in the entry's write data with four bytes each, then written by
    // 0x24 addressed to kUid2.
    ASSERT_EQ(
        reader_.SetTableValue(index, kTableIso, TableDataId::DataBlockToWrite, 2, block2.data(), 4),
        0);
    ASSERT_EQ(
        reader_.SetTableValue(index, kTableIso, TableDataId::DataBlockToWrite, 3, block3.data(), 4),
        0);
    SetByte(kFirstBlock, 2);
    SetByte(kBlockCount, 2);
    ASSERT_EQ(Iso(0x24, 0x01, kUid2), 0);
    // The tag holds the blocks in its own byte order.
    const sim::SimTag tag = Tag(1);
    // Tag 1 is kUid2; with four-byte blocks, block 2 starts at byte 8, so bytes 8 to 15 hold both
    // written blocks.
    EXPECT_EQ(Bytes(tag.blocks.begin() + 8, tag.blocks.begin() + 16),
              (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    // Before the read-back the entry's read data does not match what was written, so verification
    // fails; after 0x23 it passes.
    EXPECT_EQ(reader_.VerifyTableData(index, kTableIso, 2, 2), kQsdmErrDataNotEqual);
    ASSERT_EQ(Iso(0x23, 0x01, kUid2), 0);
    // After the read-back these fields hold 2 and 4, matching the two blocks of four bytes
    // requested and written.
    EXPECT_EQ(Field("03 10 10 02 01 00 00", 1), Bytes{2});
    EXPECT_EQ(Field("03 10 10 03 01 00 00", 1), Bytes{4});
    EXPECT_EQ(reader_.VerifyTableData(index, kTableIso, 2, 2), 0);
    EXPECT_TRUE(Flag(index, TableDataId::BlocksRead));
}

TEST_F(TransponderCommands, LockedBlockAndMissingBlockStoreOnlyWhatTheReaderSent) {
    ASSERT_EQ(InventoryAll(0x00), 0);
    SetByte(kFirstBlock, 5);
    SetByte(kBlockCount, 1);
    // Sub-command 0x22 on block 5 makes the following write to that block fail with status 0x03.
    ASSERT_EQ(Iso(0x22, 0x01, kUid1), 0);  // lock block 5
    // Each 0xEE preset shows afterwards whether the answer wrote the field or left it alone.
    SetByte("03 10 10 05 01 00 00", 0xEE);
    EXPECT_EQ(Iso(0x24, 0x01, kUid1), 0x03);
    EXPECT_EQ(Field("03 10 10 05 01 00 00", 1), Bytes{5});
    // A block beyond the tag's memory: the transponder's error byte, nothing more.
    SetByte(kFirstBlock, 40);
    SetByte("03 10 10 05 01 00 00", 0xEE);
    EXPECT_EQ(Iso(0x24, 0x01, kUid1), 0x95);
    // The transponder's error byte 0x10 goes to its own field, and the block field keeps its 0xEE
    // because the answer carried no block data.
    EXPECT_EQ(Field("03 10 11 25 01 00 00", 1), Bytes{0x10});
    EXPECT_EQ(Field("03 10 10 05 01 00 00", 1), Bytes{0xEE});
    EXPECT_EQ(reader_.GetLastStatusByte(), 0x95);
    // A 0x95 without its error byte stores nothing.
    SetByte("03 10 11 25 01 00 00", 0xEE);
    // From here every 0xB0 request is answered by the handler installed with Answer: status 0x95
    // with no data bytes.
    Answer(0xB0, 0x95);
    EXPECT_EQ(Iso(0x24, 0x01, kUid1), 0x95);
    EXPECT_EQ(Field("03 10 11 25 01 00 00", 1), Bytes{0xEE});
}

TEST_F(TransponderCommands, SelectedCardAnswersTheSelectedModeCommands) {
    ASSERT_EQ(InventoryAll(0x00), 0);
    const int card = IndexOf(kCardSerial);
    ASSERT_GE(card, 0);
    // Select with card information.
    ASSERT_EQ(Iso(0x25, 0x21, kCardSerial), 0);
    EXPECT_TRUE(Flag(card, TableDataId::IsSelected));
    EXPECT_EQ(Field("03 10 10 06 01 00 00", 1), Bytes{2});
    Bytes info(4);
    ASSERT_EQ(reader_.GetData(2048, info.data(), 4, kMemoryProtocolData), 0);
    const sim::SimTag cardTag = Tag(3);
    EXPECT_EQ(info, Bytes(cardTag.cardInfo.begin(), cardTag.cardInfo.begin() + 4));
    // The second host set reads the selected card's information.
    SetByte("03 10 14 00 01 00 00", 0x2B);
    ASSERT_EQ(reader_.ExecuteCommand(0xB2), 0);
    EXPECT_TRUE(Flag(card, TableDataId::HasCardInfo));
    EXPECT_EQ(TableHex(card, kTableIso, TableDataId::CardInfo2), "04");
    // A block of the selected card in selected mode.
    simulator_->WithReader([](sim::SimulatedReader& reader) {
        // The card tag uses 16-byte blocks, so block 1 is bytes 16 to 31; these are filled with 0
        // to 15 for the selected-mode read to return.
        auto& blocks = reader.field().tags()[3].blocks;
        for (int i = 0; i < 16; ++i) {
            blocks[16 + i] = static_cast<std::uint8_t>(i);
        }
    });
    SetByte(kFirstBlock, 1);
    SetByte(kBlockCount, 1);
    // Mode 0x02 with no serial written here reads from whichever card is selected.
    ASSERT_EQ(Iso(0x23, 0x02), 0);
    Bytes block(16);
    ASSERT_EQ(reader_.GetTableValue(card, kTableIso, TableDataId::DataBlock, 1, block.data(), 16),
              0);
    EXPECT_EQ(block, (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // The RF reset ends the selection on both sides.
    ASSERT_EQ(reader_.ExecuteCommand(0x69), 0);
    EXPECT_FALSE(Flag(card, TableDataId::IsSelected));
    EXPECT_FALSE(Tag(3).selected);
    EXPECT_EQ(Iso(0x23, 0x02), 0x01);
}

TEST_F(TransponderCommands, SystemInformationSecurityStatusAndConfigurationWords) {
    simulator_->WithReader([](sim::SimulatedReader& reader) {
        // AFI, DSFID and the lock of block 1 are set on tag 0 before the inventory, so system
        // information and security status read them back.
        auto& tag = reader.field().tags()[0];
        tag.afi = 0x42;
        tag.dsfid = 0x07;
        tag.locked[1] = 1;
    });
    ASSERT_EQ(InventoryAll(0x00), 0);
    const int index = IndexOf(kUid1);
    ASSERT_EQ(Iso(0x2B, 0x01, kUid1), 0);
    EXPECT_EQ(TableHex(index, kTableIso, TableDataId::Afi), "42");
    EXPECT_EQ(TableHex(index, kTableIso, TableDataId::Dsfid), "07");
    EXPECT_TRUE(Flag(index, TableDataId::HasAfi));
    SetByte(kFirstBlock, 0);
    SetByte(kBlockCount, 3);
    ASSERT_EQ(Iso(0x2C, 0x01, kUid1), 0);
    // Security status has one element per block: block 0 unlocked (00), block 1 locked (01).
    EXPECT_EQ(ElementHex(index, kTableIso, TableDataId::SecurityStatus, 0), "00");
    EXPECT_EQ(ElementHex(index, kTableIso, TableDataId::SecurityStatus, 1), "01");
    // A configuration word written from the table and read back.
    const Bytes word = {0xCA, 0xFE, 0xBA, 0xBE};
    ASSERT_EQ(
        reader_.SetTableValue(index, kTableIso, TableDataId::ConfigWordToWrite, 2, word.data(), 4),
        0);
    SetByte(kConfigWordNumber, 2);
    ASSERT_EQ(Iso(0xA1, 0x01, kUid1), 0);
    const sim::SimTag tag = Tag(0);
    EXPECT_EQ(Bytes(tag.configWords[2].begin(), tag.configWords[2].end()), word);
    ASSERT_EQ(Iso(0xA0, 0x01, kUid1), 0);
    EXPECT_EQ(ElementHex(index, kTableIso, TableDataId::ConfigWord, 2), "CAFEBABE");
    // Configuration words only go addressed.
    EXPECT_EQ(Iso(0xA1, 0x00), kQsdmErrNotSupported);
}

TEST_F(TransponderCommands, BufferedRecordsAreReadBackFromTheTable) {
    ASSERT_EQ(reader_.ResizeTable(kTableBufferedRead, 8), 0);
    simulator_->WithReader([](sim::SimulatedReader& reader) {
        // The simulator's selector is set before the reader is told to buffer, so the buffered
        // records carry block 0 of each tag; tag 0's block 0 begins with 0x5A.
        reader.field().selector() = {0x73, 0, 1};
        reader.field().tags()[0].blocks[0] = 0x5A;
    });
    SetField("03 10 03 11 01 00 00", {0});
    ASSERT_EQ(reader_.ExecuteCommand(0x35), 0);
    SetByte("03 10 02 00 01 00 00", 10);
    // 0x21 asks for up to 10 records; the buffer holds one per tag, so the answer count and the
    // table fill are both 5.
    ASSERT_EQ(reader_.ExecuteCommand(0x21), 0);
    EXPECT_EQ(Field("03 10 02 02 01 00 00", 1), Bytes{5});
    ASSERT_EQ(reader_.GetTableFill(kTableBufferedRead), 5);
    EXPECT_EQ(TableHex(0, kTableBufferedRead, TableDataId::SerialNumber).substr(0, 16),
              HexText(kUid1));
    EXPECT_EQ(WholeBytes(0, kTableBufferedRead, TableDataId::Date, 5),
              (Bytes{0x15, 0x06, 0x1E, 0x0C, 0x1F}));
    EXPECT_EQ(ElementHex(0, kTableBufferedRead, TableDataId::DataBlock, 0), "5A000000");
    // 0x22 carries the same records with their lengths.
    ASSERT_EQ(reader_.ClearTable(kTableBufferedRead, 0), 0);
    SetField("03 10 18 00 02 00 00", {0x00, 0x03});
    ASSERT_EQ(reader_.ExecuteCommand(0x22), 0);
    EXPECT_EQ(Field("03 10 18 03 01 00 00", 1), Bytes{0});
    EXPECT_EQ(Field("03 10 18 05 02 00 00", 2), (Bytes{0, 3}));
    ASSERT_EQ(reader_.GetTableFill(kTableBufferedRead), 3);
    EXPECT_EQ(TableHex(2, kTableBufferedRead, TableDataId::SerialNumber).substr(0, 16),
              HexText(kUid3));
    EXPECT_EQ(WholeBytes(1, kTableBufferedRead, TableDataId::Time, 4), (Bytes{1, 2, 3, 4}));
    // An empty buffer answers a status without records: the fill drops to 0.
    ASSERT_EQ(reader_.ExecuteCommand(0x33), 0);
    EXPECT_EQ(reader_.ExecuteCommand(0x21), 0x92);
    EXPECT_EQ(reader_.GetTableFill(kTableBufferedRead), 0);
}

TEST_F(TransponderCommands, ChannelAnalysisInItsThreeModes) {
    // A reference to the reader's analysis table, so each later read sees what the commands just
    // stored.
    const auto& table = reader_.GetTransponderTables().channelAnalysis();
    SetByte("03 10 19 00 01 00 00", 1);
    ASSERT_EQ(reader_.ExecuteCommand(0x68), 0);
    EXPECT_EQ(table.summary(), (std::array<std::uint32_t, 4>{0x10, 0x0120, 0x010030, 0x12345678}));
    // Mode 4 over an answer with more data.
    RecordsPerAnswer(4);
    SetByte("03 10 19 00 01 00 00", 4);
    // With 4 records per answer, mode 4 needs two answers: the first returns 0x94, the second 0,
    // and the entries of both add up to 6.
    EXPECT_EQ(reader_.ExecuteCommand(0x68), kStatusMoreData);
    ASSERT_EQ(reader_.ExecuteCommand(0x68), 0);
    ASSERT_EQ(table.entries().size(), 6u);
    EXPECT_EQ(table.entries()[5].value, 0x0105u);
    EXPECT_EQ(table.entries()[5].byte1, 6);
    SetByte("03 10 19 00 01 00 00", 8);
    ASSERT_EQ(reader_.ExecuteCommand(0x68), 0);
    EXPECT_EQ(table.series2()[0], 0x40);
    EXPECT_EQ(table.series1()[14], 0x40 + 29);
}

TEST_F(TransponderCommands, RefusedBeforeAnythingIsSent) {
    // Manufacturer codes outside their rows, an EPC command not served, a card command of the
    // 0xC2 family that does not exist, and a 0xC3 command with no card selected.
    SetByte("03 10 11 02 01 00 00", 0x03);
    EXPECT_EQ(reader_.ExecuteCommand(0xB1), kQsdmErrNotSupported);
    SetByte("03 10 86 01 01 00 00", 0x16);
    EXPECT_EQ(reader_.ExecuteCommand(0xB5), kQsdmErrNotSupported);
    SetByte("03 10 27 00 01 00 00", 0x40);
    EXPECT_EQ(reader_.ExecuteCommand(0xB3), kQsdmErrParameterOutOfRange);
    EXPECT_EQ(reader_.GetLastErrorCode(), kQsdmErrParameterOutOfRange);
    SetByte("03 10 37 01 01 00 00", 0x05);
    // Both controls are sent with the same settings; the last error code afterwards is the one
    // left by 0xC2.
    for (const std::uint8_t control : {0xB4, 0xC2}) {
        EXPECT_EQ(reader_.ExecuteCommand(control), kQsdmErrNotSupported) << int(control);
    }
    EXPECT_EQ(reader_.GetLastErrorCode(), kQsdmErrNotSupported);
    // No entry is selected in this test, so 0xC3 fails with a negative code rather than a status.
    EXPECT_LT(reader_.ExecuteCommand(0xC3), 0);
    for (const std::uint8_t control : {0xB1, 0xB3, 0xB4, 0xB5, 0xC2, 0xC3}) {
        EXPECT_EQ(simulator_->CommandCount(control), 0) << int(control);
    }
}

TEST_F(TransponderCommands, ManufacturerCommandsReachTheTags) {
    ASSERT_EQ(InventoryAll(0x00), 0);
    // Manufacturer 0x05 reads blocks of the addressed tag into its entry.
    simulator_->WithReader(
        [](sim::SimulatedReader& reader) { reader.field().tags()[2].blocks[8] = 0x99; });
    SetByte("03 10 11 00 01 00 00", 0x10);
    SetByte("03 10 11 01 01 00 00", 0x01);
    SetByte("03 10 11 02 01 00 00", 0x05);
    SetField("03 10 11 06 08 00 00", kUid3);
    // First block 2 and one block count of 2 for the manufacturer read, in its own fields rather
    // than kFirstBlock and kBlockCount.
    SetByte("03 10 12 28 01 00 00", 2);
    SetByte("03 10 12 29 01 00 00", 2);
    ASSERT_EQ(reader_.ExecuteCommand(0xB1), 0);
    EXPECT_EQ(ElementHex(IndexOf(kUid3), kTableIso, TableDataId::DataBlock, 2), "99000000");
    // A manufacturer answer of its documented length lands in its fields.
    SetByte("03 10 11 00 01 00 00", 0xA2);
    SetByte("03 10 11 02 01 00 00", 0x17);
    ASSERT_EQ(reader_.ExecuteCommand(0xB1), 0);
    EXPECT_EQ(Field("03 10 17 25 02 00 00", 2), (Bytes{0xA8, 0xA9}));
    // 0xB5 for manufacturer 0x04.
    SetByte("03 10 86 00 01 00 00", 0x60);
    SetByte("03 10 86 01 01 00 00", 0x04);
    ASSERT_EQ(reader_.ExecuteCommand(0xB5), 0);
    EXPECT_EQ(Field("03 10 87 12 08 00 00", 8),
              (Bytes{0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37}));
}

// The error statuses of the host commands store what their short answers carry, and only the
// bytes that came.
struct ErrorCase {
    // One error case: the request fields to set, the status and data bytes the simulator answers
    // with, and the single field whose contents are checked.
    const char* name;
    std::uint8_t control;
    std::vector<std::pair<const char*, Bytes>> request;
    std::uint8_t status;
    Bytes answer;
    const char* field;
    // When `stored` is empty, one byte of `field` is checked and must still be 0xEE.
    Bytes stored;  // empty: the field keeps its 0xEE
};

TEST_F(TransponderCommands, ErrorStatusesStoreOnlyTheBytesReceived) {
    // Request settings shared by the cases: a plain and an extended block write (mode 0x20) of
    // block count 0, and a manufacturer 0x04 request.
    const std::vector<std::pair<const char*, Bytes>> write = {
        {kSubCommand, {0x24}}, {kMode, {0x00}}, {kBlockCount, {0}}};
    const std::vector<std::pair<const char*, Bytes>> extendedWrite = {
        {kSubCommand, {0x24}}, {kMode, {0x20}}, {kBlockCount, {0}}};
    const std::vector<std::pair<const char*, Bytes>> custom = {{"03 10 11 00 01 00 00", {0xA2}},
                                                               {"03 10 11 01 01 00 00", {0}},
                                                               {"03 10 11 02 01 00 00", {0x04}}};
    // Cases run in order on one reader, so request fields set by an earlier case stay set unless a
    // later case overwrites them.
    const std::vector<ErrorCase> cases = {
        {"BlockErrorExtended",
         0xB0,
         extendedWrite,
         0x03,
         {0x00, 0x05},
         "03 10 10 04 02 00 00",
         {0x00, 0x05}},
        {"BlockErrorExtendedWithoutData",
         0xB0,
         extendedWrite,
         0x03,
         {},
         "03 10 10 05 01 00 00",
         {}},
        {"BlockErrorCode", 0xB0, write, 0x03, {0x12}, "03 10 10 05 01 00 00", {0x12}},
        {"BlockErrorCodeTooLong", 0xB0, write, 0x03, {0x12, 0x13}, "03 10 10 05 01 00 00", {}},
        {"TransponderErrorByte", 0xB0, write, 0x95, {0x0F, 0x07}, "03 10 11 25 01 00 00", {0x0F}},
        {"TransponderErrorAndCode",
         0xB0,
         write,
         0x95,
         {0x0F, 0x07},
         "03 10 10 05 01 00 00",
         {0x07}},
        {"TransponderErrorAndBlock",
         0xB0,
         extendedWrite,
         0x95,
         {0x0F, 0x01, 0x02},
         "03 10 10 04 02 00 00",
         {0x01, 0x02}},
        {"TransponderErrorWithoutData", 0xB0, write, 0x95, {}, "03 10 11 25 01 00 00", {}},
        {"CustomBlockError", 0xB1, custom, 0x03, {0x33}, "03 10 17 27 01 00 00", {0x33}},
        {"CustomTransponderError",
         0xB1,
         custom,
         0x95,
         {0x44, 0x55},
         "03 10 17 27 01 00 00",
         {0x55}},
        {"CustomTransponderErrorWithoutData", 0xB1, custom, 0x95, {}, "03 10 11 26 01 00 00", {}},
        {"SecondSetTransponderError",
         0xB2,
         {{"03 10 14 00 01 00 00", {0x2B}}},
         0x95,
         {0x66},
         "03 10 11 27 01 00 00",
         {0x66}},
        {"CustomB5TransponderError",
         0xB5,
         {{"03 10 86 00 01 00 00", {0x3C}}, {"03 10 86 01 01 00 00", {0x04}}},
         0x95,
         {0x77},
         "03 10 87 01 01 00 00",
         {0x77}},
        {"CardRefusal",
         0xC1,
         {{"03 10 41 00 01 00 00", {0xFA}}},
         0x97,
         {0x91, 0xAE, 0x01},
         "03 10 44 01 02 00 00",
         {0xAE, 0x01}},
        {"CardRefusalCutShort",
         0xC1,
         {{"03 10 41 00 01 00 00", {0xFA}}},
         0x97,
         {0x91, 0xAE},
         "03 10 44 01 02 00 00",
         {0xAE, 0xEE}},
        {"SecondCardFamilyRefusal",
         0xC2,
         {{"03 10 45 00 01 00 00", {0x78}}},
         0x97,
         {0x90},
         "03 10 47 00 01 00 00",
         {0x90}},
    };
    // The inventory fills the table so the addressed and card cases find entries.
    ASSERT_EQ(InventoryAll(0x00), 0);
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [ac, bytes] : c.request) {
            SetField(ac, bytes);
        }
        // Example: CardRefusalCutShort presets two bytes to EE EE, answers 91 AE, and expects AE
        // EE, so only the one detail byte received is stored.
        const int length = c.stored.empty() ? 1 : static_cast<int>(c.stored.size());
        SetField(c.field, Bytes(length, 0xEE));
        // Answer replaces the simulator's handler for this control byte, so each case gets its own
        // status and data regardless of the tag field.
        Answer(c.control, c.status, c.answer);
        EXPECT_EQ(reader_.ExecuteCommand(c.control), c.status);
        EXPECT_EQ(Field(c.field, length), c.stored.empty() ? Bytes(1, 0xEE) : c.stored);
    }
}

}  // namespace

namespace {

TEST_F(TransponderCommands, SmartCardRowsSendTheSelectedCardsDataAndStoreItsAnswers) {
    ASSERT_EQ(InventoryAll(0x00), 0);
    // The codec works on whichever entry is selected.
    ASSERT_GE(reader_.GetTableFill(kTableIso), 2);
    // Entry 1 is marked selected directly, without a select command, to show that the 0xC1 codec
    // takes the selected entry's write and read data.
    QSDM_IsoTableItem& entry = *reader_.MutableTables().isoEntries()[1];
    entry.flags.isSelected = 1;
    entry.writeData[4] = 0x5A;
    entry.writeData[5] = 0x5B;
    SetByte("03 10 41 00 01 00 00", 0x3D);
    // Offset 4 and length 2, each as three bytes in the fields, high byte first.
    SetField("03 10 41 09 03 00 00", {0, 0, 4});
    SetField("03 10 41 12 03 00 00", {0, 0, 2});
    Answer(0xC1, 0x00);
    ASSERT_EQ(reader_.ExecuteCommand(0xC1), 0);
    const Bytes sent = LastRequest();
    ASSERT_GE(sent.size(), 8u);
    // The request ends with offset and length low byte first (4,0,0 and 2,0,0), then the two bytes
    // from the entry's write data at offset 4.
    EXPECT_EQ(Bytes(sent.end() - 8, sent.end()), (Bytes{4, 0, 0, 2, 0, 0, 0x5A, 0x5B}));

    // A file read: a short answer stores nothing, a whole one lands at its offset.
    SetByte("03 10 41 00 01 00 00", 0xBD);
    std::fill(entry.readData.begin(), entry.readData.end(), 0);
    // One data byte for a read of length 2 is a short answer: the command fails with
    // kQsdmErrNoProtocolData and readData[4] stays 0.
    Answer(0xC1, 0x00, {0x71});
    EXPECT_EQ(reader_.ExecuteCommand(0xC1), kQsdmErrNoProtocolData);
    EXPECT_EQ(reader_.GetLastErrorCode(), kQsdmErrNoProtocolData);
    EXPECT_EQ(entry.readData[4], 0);
    Answer(0xC1, 0x00, {0x71, 0x72});
    ASSERT_EQ(reader_.ExecuteCommand(0xC1), 0);
    EXPECT_EQ(Bytes(entry.readData.begin() + 4, entry.readData.begin() + 6), (Bytes{0x71, 0x72}));

    // A 0xC3 answer kept whole in the temporary protocol data.
    SetByte("03 10 75 00 01 00 00", 0x60);
    SetByte("03 10 75 01 01 00 00", 0x00);
    Answer(0xC3, 0x00, {1, 2, 3});
    ASSERT_EQ(reader_.ExecuteCommand(0xC3), 0);
    // The whole three-byte answer is kept, and its length is stored high byte first as 0, 3.
    EXPECT_EQ(Field("03 10 129 00 02 00 00", 2), (Bytes{0, 3}));
}

}  // namespace
