// The smart-card rows of the reader object (0xC1 to 0xC3) against the simulated reader's
// card, over the reader protocol library and TCP/IP: files and values through the selected
// ISO entry, 16-byte blocks, the bytes of a card's refusal, and a change of key that reaches
// the card but neither the protocol log nor the last-frame text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datamodel/error_codes.h"
#include "tests/reader/simulated_reader_fixture.h"

namespace {

const Bytes kCardSerial = {0x00, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
const Bytes kZeroKey(16, 0x00);
const Bytes kNewKey = {0x3C, 0x91, 0x07, 0xE2, 0x5A, 0x6B, 0x7C, 0x8D,
                       0x9E, 0xAF, 0xB0, 0xC1, 0xD2, 0xE3, 0xF4, 0x05};
const Bytes kSampleApplication = {0x01, 0x00, 0x00};

constexpr std::uint8_t kStatusCardError = 0x97;
constexpr std::uint8_t kZeroKeyIndex = 0;
constexpr std::uint8_t kNewKeyIndex = 4;

// The 0xC1 fields: card command, application, the reader's key index, A (the card key),
// B (the file) and C.
constexpr const char* kC1Command = "03 10 41 00 01 00 00";
constexpr const char* kC1Application = "03 10 41 02 03 00 00";
constexpr const char* kC1ReaderKey = "03 10 41 05 01 00 00";
constexpr const char* kCardKey = "03 10 41 06 01 00 00";
constexpr const char* kFile = "03 10 41 07 01 00 00";
constexpr const char* kOffset = "03 10 41 09 03 00 00";
constexpr const char* kLength = "03 10 41 12 03 00 00";

Bytes ThreeBytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

Bytes FourBytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

class SmartCardRows : public SimulatedReaderTest {
protected:
    void SetUp() override {
        sim::SimOptions options;
        options.readerType = 42;
        options.tags.push_back(*sim::ParseTag("iso15693:E004010012345678"));
        options.tags.push_back(*sim::ParseTag("card:A1A2A3A4A5A6A7"));
        StartReader(options);
        ASSERT_EQ(reader_.ResizeTable(kTableIso, 4), 0);
        SetByte("03 10 08 00 01 00 00", 0x01);
        SetByte("03 10 08 01 01 00 00", 0x00);
        ASSERT_EQ(reader_.ExecuteCommand(0xB0), 0);
        SetByte("03 10 08 00 01 00 00", 0x25);
        SetByte("03 10 08 01 01 00 00", 0x21);
        SetField("03 10 110 00 96 00 00", kCardSerial);
        ASSERT_EQ(reader_.ExecuteCommand(0xB0), 0);
        std::string serial;
        for (const std::uint8_t byte : kCardSerial) {
            static const char* digits = "0123456789ABCDEF";
            serial += digits[byte >> 4];
            serial += digits[byte & 0x0F];
        }
        card_ = reader_.LocateTableEntry(0, kTableIso, TableDataId::SerialNumber, serial);
        ASSERT_GE(card_, 0);
        ASSERT_TRUE(Entry().flags.isSelected);
        ASSERT_EQ(WriteReaderKey(kZeroKeyIndex, kZeroKey), 0);
    }

    QSDM_IsoTableItem& Entry() { return *reader_.MutableTables().isoEntries()[card_]; }

    int WriteReaderKey(std::uint8_t index, const Bytes& key) {
        SetByte("03 10 21 00 01 00 00", 0x00);
        SetByte("03 10 21 01 01 00 00", index);
        SetByte("03 10 21 02 01 00 00", 0x01);
        SetByte("03 10 21 03 01 00 00", static_cast<std::uint8_t>(key.size()));
        Bytes field = key;
        field.resize(24, 0);
        SetField("03 10 21 04 24 00 00", field);
        return reader_.ExecuteCommand(0xA3);
    }

    // 0xC1 `command` on the sample application's `file`, authenticated as card key `cardKey`
    // with the reader's key `readerKey`.
    int C1(std::uint8_t command, std::uint8_t file, std::uint8_t cardKey = 0,
           std::uint8_t readerKey = kZeroKeyIndex) {
        SetByte(kC1Command, command);
        SetByte("03 10 41 01 01 00 00", 0x00);
        SetField(kC1Application, kSampleApplication);
        SetByte(kC1ReaderKey, readerKey);
        SetByte(kCardKey, cardKey);
        SetByte(kFile, file);
        SetByte("03 10 41 08 01 00 00", 0x00);
        return reader_.ExecuteCommand(0xC1);
    }

    std::uint32_t CardValue() {
        unsigned int value = 0;
        EXPECT_EQ(reader_.GetTableValue(card_, kTableIso, TableDataId::CardValue, &value), 0);
        return value;
    }

    sim::SimTag CardTag() {
        sim::SimTag tag;
        simulator_->WithReader(
            [&](sim::SimulatedReader& reader) { tag = reader.field().tags()[1]; });
        return tag;
    }

    int card_ = -1;
};

TEST_F(SmartCardRows, FileWrittenFromTheWriteAreaIsReadBackIntoTheReadArea) {
    const Bytes text = {'c', 'a', 'r', 'd', ' ', 'f', 'i', 'l', 'e'};
    std::ranges::copy(text, Entry().writeData.begin() + 20);
    SetField(kOffset, ThreeBytes(20));
    SetField(kLength, ThreeBytes(9));
    ASSERT_EQ(C1(0x3D, 0), 0);
    const sim::SimTag tag = CardTag();
    const sim::CardBytes& file =
        tag.card->applications().at(sim::SmartCard::kSampleApplication).files.at(0).data;
    EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 29), text);

    // Read back from byte 18: two bytes the write left alone, then the text.
    SetField(kOffset, ThreeBytes(18));
    SetField(kLength, ThreeBytes(11));
    ASSERT_EQ(C1(0xBD, 0), 0);
    Bytes expected = {0, 0};
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(Bytes(Entry().readData.begin() + 18, Entry().readData.begin() + 29), expected);

    // A record written the same way and read back by 0xBB.
    SetField(kOffset, ThreeBytes(0));
    SetField(kLength, ThreeBytes(8));
    std::ranges::copy(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, Entry().writeData.begin());
    ASSERT_EQ(C1(0x3B, 2), 0);
    SetField("03 10 41 15 03 00 00", ThreeBytes(0));
    SetField("03 10 41 18 03 00 00", ThreeBytes(1));
    SetField("03 10 41 21 03 00 00", ThreeBytes(8));
    std::fill(Entry().readData.begin(), Entry().readData.end(), 0);
    ASSERT_EQ(C1(0xBB, 2), 0);
    EXPECT_EQ(Bytes(Entry().readData.begin(), Entry().readData.begin() + 8),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SmartCardRows, ValuesAreCreditedDebitedAndReadIntoTheEntry) {
    ASSERT_EQ(C1(0x6C, 1), 0);
    EXPECT_EQ(CardValue(), 100u);
    SetField("03 10 41 24 04 00 00", FourBytes(0x0102));
    ASSERT_EQ(C1(0x0C, 1), 0);
    SetField("03 10 41 28 04 00 00", FourBytes(58));
    ASSERT_EQ(C1(0xDC, 1), 0);
    ASSERT_EQ(C1(0x6C, 1), 0);
    EXPECT_EQ(CardValue(), 100u + 0x0102 - 58);
    // 0xC3 in the card's session: select, authenticate, read the value again.
    SetByte("03 10 75 00 01 00 00", 0x5A);
    SetByte("03 10 75 01 01 00 00", 0x00);
    SetByte("03 10 76 00 01 00 00", 0x00);
    SetField("03 10 41 02 03 00 00", kSampleApplication);
    ASSERT_EQ(reader_.ExecuteCommand(0xC3), 0);
    SetByte("03 10 75 00 01 00 00", 0xFA);
    SetByte("03 10 41 05 01 00 00", kZeroKeyIndex);
    SetByte("03 10 41 06 01 00 00", 0);
    ASSERT_EQ(reader_.ExecuteCommand(0xC3), 0);
    SetField("03 10 41 28 04 00 00", FourBytes(8));
    SetByte("03 10 75 00 01 00 00", 0xDC);
    ASSERT_EQ(reader_.ExecuteCommand(0xC3), 0);
    SetByte("03 10 75 00 01 00 00", 0x6C);
    ASSERT_EQ(reader_.ExecuteCommand(0xC3), 0);
    EXPECT_EQ(CardValue(), 100u + 0x0102 - 58 - 8);
    // An answer kept whole in memory 10: the card's version.
    SetByte("03 10 75 00 01 00 00", 0x60);
    ASSERT_EQ(reader_.ExecuteCommand(0xC3), 0);
    EXPECT_EQ(Field("03 10 129 00 02 00 00", 2), (Bytes{0, 28}));
    Bytes uid(7);
    ASSERT_EQ(reader_.GetData(129 * 32 + 2 + 14, uid.data(), 7, kMemoryProtocolData), 0);
    EXPECT_EQ(uid, Bytes(kCardSerial.begin() + 1, kCardSerial.end()));
}

TEST_F(SmartCardRows, BlocksOfSixteenBytesAreWrittenAndReadThroughTheEntry) {
    for (int i = 0; i < 32; ++i) {
        Entry().writeData[3 * 16 + i] = static_cast<std::uint8_t>(0xC0 + i);
    }
    SetByte("03 10 45 00 01 00 00", 0xA0);
    SetByte("03 10 45 01 01 00 00", 0x00);
    SetField("03 10 45 12 02 00 00", {0x00, 0x03});
    SetByte("03 10 45 14 01 00 00", 2);
    ASSERT_EQ(reader_.ExecuteCommand(0xC2), 0);
    const sim::SimTag tag = CardTag();
    EXPECT_EQ(Bytes(tag.blocks.begin() + 48, tag.blocks.begin() + 80),
              Bytes(Entry().writeData.begin() + 48, Entry().writeData.begin() + 80));

    Entry().blockSize = 4;
    SetByte("03 10 45 00 01 00 00", 0x30);
    ASSERT_EQ(reader_.ExecuteCommand(0xC2), 0);
    EXPECT_EQ(Entry().blockSize, 16);
    EXPECT_TRUE(Entry().flags.blocksRead);
    EXPECT_EQ(Bytes(Entry().readData.begin() + 48, Entry().readData.begin() + 80),
              Bytes(Entry().writeData.begin() + 48, Entry().writeData.begin() + 80));
}

// A card's refusal: status 0x97, its error byte and two detail bytes in each command's fields,
// and nothing stored from the answer.
TEST_F(SmartCardRows, RefusalsStoreTheirThreeBytes) {
    struct Case {
        std::uint8_t control;
        const char* errorField;
        const char* detailField;
        Bytes expected;  // error byte, then the card command and the step that failed
    };
    const Case cases[] = {
        {0xC1, "03 10 44 00 01 00 00", "03 10 44 01 02 00 00", {0xF0, 0xBD, 0x03}},
        {0xC3, "03 10 44 03 01 00 00", "03 10 44 04 02 00 00", {0xA0, 0x5A, 0x01}},
        {0xC2, "03 10 47 00 01 00 00", "03 10 47 01 02 00 00", {0xBE, 0x30, 0x03}},
    };
    SetField(kOffset, ThreeBytes(0));
    SetField(kLength, ThreeBytes(4));
    SetByte("03 10 75 00 01 00 00", 0x5A);
    SetByte("03 10 75 01 01 00 00", 0x00);
    SetByte("03 10 45 00 01 00 00", 0x30);
    SetByte("03 10 45 01 01 00 00", 0x00);
    SetField("03 10 45 12 02 00 00", {0x00, 0x3F});
    SetByte("03 10 45 14 01 00 00", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.control));
        SetField(c.errorField, {0xEE});
        SetField(c.detailField, {0xEE, 0xEE});
        std::fill(Entry().readData.begin(), Entry().readData.end(), 0x55);
        Entry().flags.blocksRead = 0;
        const int status = c.control == 0xC1 ? C1(0xBD, 9) : reader_.ExecuteCommand(c.control);
        EXPECT_EQ(status, kStatusCardError);
        EXPECT_EQ(reader_.GetLastStatusByte(), kStatusCardError);
        EXPECT_EQ(Field(c.errorField, 1), Bytes{c.expected[0]});
        EXPECT_EQ(Field(c.detailField, 2), Bytes(c.expected.begin() + 1, c.expected.end()));
        EXPECT_EQ(Entry().readData[0], 0x55);
        EXPECT_FALSE(Entry().flags.blocksRead);
        // The application that the 0xC3 case selects, which the card does not have.
        SetField(kC1Application, {0x07, 0x07, 0x07});
    }
}

// The key of a change-key request travels to the card but is shown nowhere: neither in the
// protocol log file nor in the last-frame text.
TEST_F(SmartCardRows, ChangedKeyReachesTheCardButNeitherTheLogNorTheFrameText) {
    const std::string folder = testing::TempDir() + "/card-key-log";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/qsvrx_log.txt";
    const int handle = reader_.GetReaderHandle();
    ASSERT_EQ(QSVRX_SetReaderPara(handle, "LogFilename", path.c_str()), 0);
    ASSERT_EQ(QSVRX_SetReaderPara(handle, "LogFile", "1"), 0);
    ASSERT_EQ(QSVRX_SetReaderPara(handle, "LOGPROT", "1"), 0);

    // Card key 1 changed under key 0: the new key, then the old one, in their 24-byte fields.
    Bytes newField = kNewKey;
    newField.resize(24, 0);
    SetField("03 10 42 03 01 00 00", {0x01});
    SetField("03 10 42 05 01 00 00", {16});
    SetField("03 10 42 06 24 00 00", newField);
    SetField("03 10 43 00 24 00 00", Bytes(24, 0));
    SetField("03 10 42 04 01 00 00", {0x02});
    ASSERT_EQ(C1(0xC4, 0), 0);
    char sent[QSVRX_MAX_PARA_TEXT] = {};
    ASSERT_EQ(QSVRX_GetReaderPara(handle, "SENDSTR", sent), 0);
    const std::string sentText = sent;
    EXPECT_NE(sentText.find("C1 C4 **"), std::string::npos) << sentText;
    EXPECT_EQ(sentText.find("3C 91 07"), std::string::npos) << sentText;

    // The card took it: card key 1 opens with the new key and no longer with the old one.
    ASSERT_EQ(WriteReaderKey(kNewKeyIndex, kNewKey), 0);
    EXPECT_EQ(C1(0xFA, 0, 1, kNewKeyIndex), 0);
    EXPECT_EQ(C1(0xFA, 0, 1, kZeroKeyIndex), kStatusCardError);
    EXPECT_EQ(Field("03 10 44 00 01 00 00", 1), Bytes{0xAE});

    ASSERT_EQ(QSVRX_SetReaderPara(handle, "LogFile", "0"), 0);
    std::ifstream file(path);
    std::stringstream log;
    log << file.rdbuf();
    const std::string text = log.str();
    EXPECT_NE(text.find("C1 C4"), std::string::npos) << text;
    for (const char* piece : {"3C 91 07", "3C9107", "E2 5A 6B", "E25A6B"}) {
        EXPECT_EQ(text.find(piece), std::string::npos) << piece << "\n" << text;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
