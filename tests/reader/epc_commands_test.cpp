// The EPC (0xB3) and custom UHF (0xB4) rows of the reader object against the simulated
// reader's EPC Class 1 Gen 2 tags: the inventory of EPC and TID into the ISO table, a block
// write addressed by the TID alone and read back, the custom answers in memory 10, and the
// tag's refusals.

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "datamodel/error_codes.h"
#include "sim/epc_commands.h"
#include "tests/datamodel/transponder_record_fixtures.h"
#include "tests/reader/iso_codec_fixture.h"  // Cat
#include "tests/reader/simulated_reader_fixture.h"

namespace {

using transponder_records::Hex;

// Tag A reports its EPC; tag B its EPC and 12-byte TID (the protocol-control word 0x3000 gives
// both EPCs 12 bytes).
const Bytes kEpcA = Hex("E2 00 10 20 30 40 50 60 70 80 90 A0");
const Bytes kEpcB = Hex("30 01 02 03 04 05 06 07 08 09 0A 0B");
const Bytes kTidB = Hex("E2 80 11 05 20 00 41 42 43 44 45 46");

constexpr const char* kCommand = "03 10 27 00 01 00 00";
constexpr const char* kMode = "03 10 27 01 01 00 00";
constexpr const char* kUidLength = "03 10 28 00 01 00 00";
constexpr const char* kUid = "03 10 113 00 96 00 00";
constexpr const char* kBank = "03 10 28 01 01 00 00";
constexpr const char* kWordAddress = "03 10 28 07 02 00 00";
constexpr const char* kWordCount = "03 10 28 09 01 00 00";
constexpr const char* kWordsRead = "03 10 28 18 08 00 00";

constexpr const char* kCustomCommand = "03 10 37 00 01 00 00";
constexpr const char* kManufacturer = "03 10 37 01 01 00 00";
constexpr const char* kCustomMode = "03 10 37 02 01 00 00";
constexpr const char* kCustomUidLength = "03 10 37 03 01 00 00";
constexpr const char* kCustomUid = "03 10 116 00 96 00 00";

constexpr std::uint8_t kStatusNoTransponder = 0x01;
constexpr std::uint8_t kStatusTransponderError = 0x95;

class EpcCommands : public SimulatedReaderTest {
protected:
    void SetUp() override {
        sim::SimOptions options;
        options.tags.push_back(
            sim::MakeEpcGen2Tag(kEpcA, sim::EpcGen2Memory::DefaultTid(kEpcA), false));
        options.tags.push_back(sim::MakeEpcGen2Tag(kEpcB, kTidB, true));
        StartReader(options);
        ASSERT_EQ(reader_.ResizeTable(kTableIso, 4), 0);
        // The field keeps answering 0xB3, and each request that reached it is kept.
        simulator_->WithReader([this](sim::SimulatedReader& reader) {
            reader.SetHandler(0xB3, [this, &reader](const sim::Command& command) {
                std::lock_guard lock(mutex_);
                epcRequests_.emplace_back(command.data.begin(), command.data.end());
                return sim::EpcCommand(reader.field().tags(), command);
            });
        });
    }

    int Inventory(std::uint8_t mode) {
        SetByte("03 10 08 00 01 00 00", 0x01);
        SetByte("03 10 08 01 01 00 00", mode);
        return reader_.ExecuteCommand(0xB0);
    }
    // Names tag B in 0xB3 requests by the whole UID its inventory reported.
    void AddressTagB(std::uint8_t mode) {
        SetByte(kMode, mode);
        SetByte(kUidLength, static_cast<std::uint8_t>(kEpcB.size() + kTidB.size()));
        SetField(kUid, Cat({kEpcB, kTidB}));
    }
    int IndexOf(const Bytes& serial) {
        return reader_.LocateTableEntry(0, kTableIso, TableDataId::SerialNumber, HexText(serial));
    }
    std::string TableHex(int index, TableDataId id) {
        std::string text;
        EXPECT_GE(reader_.GetTableValue(index, kTableIso, id, &text), 0);
        return text;
    }
    sim::SimTag Tag(std::size_t index) {
        sim::SimTag tag;
        simulator_->WithReader(
            [&](sim::SimulatedReader& reader) { tag = reader.field().tags()[index]; });
        return tag;
    }
    std::vector<Bytes> EpcRequests() {
        std::lock_guard lock(mutex_);
        return epcRequests_;
    }

private:
    std::mutex mutex_;
    std::vector<Bytes> epcRequests_;
};

TEST_F(EpcCommands, InventoryStoresEpcAndTidInTheIsoTable) {
    for (const std::uint8_t mode : {0x00, 0x10}) {
        SCOPED_TRACE(mode == 0 ? "plain records" : "flagged records");
        ASSERT_EQ(reader_.ClearTable(kTableIso, static_cast<int>(0xFFFF0000u)), 0);
        ASSERT_EQ(Inventory(mode), 0);
        ASSERT_EQ(reader_.GetTableFill(kTableIso), 2);
        const int a = IndexOf(kEpcA);
        const int b = IndexOf(Cat({kEpcB, kTidB}));
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        for (const int index : {a, b}) {
            std::uint8_t type = 0;
            ASSERT_EQ(reader_.GetTableValue(index, kTableIso, TableDataId::TransponderType, &type),
                      0);
            EXPECT_EQ(type, 0x84);
            EXPECT_EQ(TableHex(index, TableDataId::ProtocolControlWord), "3000");
        }
        std::uint8_t identifierType = 0;
        ASSERT_EQ(reader_.GetTableValue(b, kTableIso, TableDataId::IdentifierType, &identifierType),
                  0);
        EXPECT_EQ(identifierType, 2);
        ASSERT_EQ(reader_.GetTableValue(a, kTableIso, TableDataId::IdentifierType, &identifierType),
                  0);
        EXPECT_EQ(identifierType, 1);
        // The TID's first two words, each byte-swapped, as the TID bank's first block.
        Bytes tid(4);
        ASSERT_EQ(reader_.GetTableValue(b, kTableIso, TableDataId::TidBankBlock, 0, tid.data(), 4),
                  0);
        EXPECT_EQ(tid, Hex("80 E2 05 11"));
    }
}

TEST_F(EpcCommands, BlockWriteByTheTidAloneIsReadBack) {
    ASSERT_EQ(Inventory(0x00), 0);
    const int b = IndexOf(Cat({kEpcB, kTidB}));
    ASSERT_GE(b, 0);
    // Blocks 1 and 2 of the entry's write area, in the transponder's numbering of their bytes.
    const Bytes block1 = Hex("01 02 03 04");
    const Bytes block2 = Hex("05 06 07 08");
    ASSERT_EQ(
        reader_.SetTableValue(b, kTableIso, TableDataId::DataBlockToWrite, 1, block1.data(), 4), 0);
    ASSERT_EQ(
        reader_.SetTableValue(b, kTableIso, TableDataId::DataBlockToWrite, 2, block2.data(), 4), 0);
    SetByte(kCommand, 0x24);
    AddressTagB(0x11);
    SetByte("03 10 28 03 01 00 00", 1);
    SetByte("03 10 28 04 01 00 00", 2);
    ASSERT_EQ(reader_.ExecuteCommand(0xB3), 0);
    // Only the TID went out, after its length byte; the blocks most significant byte first.
    const Bytes sent = Cat({{0x24, 0x11, 12}, kTidB, {1, 2, 4}, Hex("04 03 02 01 08 07 06 05")});
    ASSERT_FALSE(EpcRequests().empty());
    EXPECT_EQ(EpcRequests().back(), sent);
    const Bytes written = Hex("04 03 02 01 08 07 06 05");
    const Bytes userB = Tag(1).gen2.banks[sim::EpcGen2Memory::kUserBank];
    EXPECT_EQ(Bytes(userB.begin() + 4, userB.begin() + 12), written);
    EXPECT_EQ(Tag(0).gen2.banks[sim::EpcGen2Memory::kUserBank], Bytes(64, 0));

    // Read back: four words of the user bank from word 2.
    SetByte(kCommand, 0x26);
    AddressTagB(0x31);
    SetByte(kBank, 0x03);
    SetField(kWordAddress, {0x00, 0x02});
    SetByte(kWordCount, 4);
    ASSERT_EQ(reader_.ExecuteCommand(0xB3), 0);
    EXPECT_EQ(Field(kWordsRead, 8), written);

    // And into the entry's read area: four user words from word 0 land 8 bytes in, as received.
    SetByte(kCommand, 0x31);
    AddressTagB(0x11);
    SetByte("03 10 29 05 01 00 00", 1);
    SetByte("03 10 29 06 01 00 00", 0x00);
    SetByte("03 10 29 07 01 00 00", 2);
    SetField("03 10 29 08 02 00 00", {0x00, 0x00});
    SetByte("03 10 29 10 01 00 00", 4);
    ASSERT_EQ(reader_.ExecuteCommand(0xB3), 0);
    EXPECT_EQ(Field("03 10 28 27 01 00 00", 1), Bytes{8});
    Bytes area(8);
    ASSERT_EQ(reader_.GetTableValue(b, kTableIso, TableDataId::DataBlock, 2, area.data(), 4), 0);
    ASSERT_EQ(reader_.GetTableValue(b, kTableIso, TableDataId::DataBlock, 3, area.data() + 4, 4),
              0);
    EXPECT_EQ(area, Cat({Bytes(4), Hex("04 03 02 01")}));
}

TEST_F(EpcCommands, TagRefusalsAreRecorded) {
    ASSERT_EQ(Inventory(0x00), 0);
    // A block write into the TID bank: the tag's error code, and the block in two bytes.
    SetByte(kCommand, 0x24);
    AddressTagB(0x31);
    SetByte(kBank, 0x02);
    SetField("03 10 28 02 02 00 00", {0x00, 0x03});
    SetByte("03 10 28 04 01 00 00", 1);
    EXPECT_EQ(reader_.ExecuteCommand(0xB3), kStatusTransponderError);
    EXPECT_EQ(Field("03 10 11 28 01 00 00", 1), Bytes{sim::kGen2ErrorMemoryLocked});
    EXPECT_EQ(Field("03 10 33 00 02 00 00", 2), Hex("00 03"));
    EXPECT_EQ(Tag(1).gen2.Tid(), kTidB);

    // Tag B leaves the field: the entry still names it, the reader finds none.
    simulator_->WithReader([](sim::SimulatedReader& reader) { reader.field().tags().pop_back(); });
    SetByte(kCommand, 0x26);
    SetField(kWordAddress, {0x00, 0x00});
    SetByte(kWordCount, 1);
    SetByte(kBank, 0x03);
    EXPECT_EQ(reader_.ExecuteCommand(0xB3), kStatusNoTransponder);
}

struct CustomCase {
    const char* name;
    std::uint8_t manufacturer;
    std::uint8_t command;
    std::vector<std::pair<const char*, Bytes>> fields;  // request fields
    int result;
    std::vector<std::pair<const char*, Bytes>> stored;  // answer fields afterwards
};

TEST_F(EpcCommands, CustomAnswersGoToMemoryTen) {
    ASSERT_EQ(Inventory(0x00), 0);
    const std::vector<CustomCase> cases = {
        {"Mfr16UidByTheTid", 0x16, 0x00, {}, 0, {{"03 10 40 19 12 00 00", kTidB}}},
        {"Mfr16UidAndValues",
         0x16,
         0x01,
         {{"03 10 46 00 01 00 00", {0x02}}},
         0,
         {{"03 10 40 19 12 00 00", kTidB},
          {"03 10 40 04 04 00 00", Hex("60 61 62 63")},
          {"03 10 40 08 04 00 00", Hex("64 65 66 67")}}},
        {"Mfr04TwoBytes",
         0x04,
         0x06,
         {{"03 10 37 10 02 00 00", {1, 2}}},
         0,
         {{"03 10 40 02 02 00 00", Hex("80 81")}}},
        {"Mfr36Sixteen",
         0x36,
         0xA3,
         {},
         0,
         {{"03 10 84 00 04 00 00", Hex("80 81 82 83")},
          {"03 10 84 04 05 00 00", Hex("84 85 86 87 88")},
          {"03 10 84 09 01 00 00", Hex("89")},
          {"03 10 84 14 02 00 00", Hex("8E 8F")}}},
        {"Mfr36Twenty",
         0x36,
         0xA8,
         {},
         0,
         {{"03 10 84 28 04 00 00", Hex("8C 8D 8E 8F")},
          {"03 10 85 00 03 00 00", Hex("90 91 92")},
          {"03 10 85 03 01 00 00", Hex("93")}}},
        {"Mfr36ReadOfFour",
         0x36,
         0xAF,
         {{"03 10 83 13 01 00 00", {0x04}}},
         0,
         {{"03 10 85 17 08 00 00", Hex("70 71 72 73 00 00 00 00")}}},
        {"Mfr36ReadOverItsField",
         0x36,
         0xAF,
         {{"03 10 83 13 01 00 00", {0x0C}}},
         kQsdmErrBufferTooShort,
         {{"03 10 85 17 08 00 00", Bytes(8, 0xEE)}}},
        {"Mfr16AnswerOverItsField",
         0x16,
         0x02,
         {{"03 10 46 01 01 00 00", {1}}, {"03 10 46 02 01 00 00", {9}}},
         kQsdmErrBufferTooShort,
         {{"03 10 40 12 07 00 00", Bytes(7, 0xEE)}}},
        {"Mfr16AnswerOfThree",
         0x16,
         0x02,
         {{"03 10 46 01 01 00 00", {1}}, {"03 10 46 02 01 00 00", {3}}},
         0,
         {{"03 10 40 12 07 00 00", Hex("50 51 52 00 00 00 00")}}},
    };
    for (const CustomCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Addressed to tag B by its whole UID: the reader sends its TID.
        SetByte(kCustomCommand, c.command);
        SetByte(kManufacturer, c.manufacturer);
        SetByte(kCustomMode, 0x11);
        SetByte(kCustomUidLength, static_cast<std::uint8_t>(kEpcB.size() + kTidB.size()));
        SetField(kCustomUid, Cat({kEpcB, kTidB}));
        // Answer fields hold 0xEE bytes before the command.
        for (const auto& [ac, bytes] : c.stored) {
            SetField(ac, Bytes(bytes.size(), 0xEE));
        }
        for (const auto& [ac, bytes] : c.fields) {
            SetField(ac, bytes);
        }
        EXPECT_EQ(reader_.ExecuteCommand(0xB4), c.result);
        for (const auto& [ac, bytes] : c.stored) {
            EXPECT_EQ(Field(ac, static_cast<int>(bytes.size())), bytes) << ac;
        }
    }
}

}  // namespace
