// The simulated field's EPC Class 1 Gen 2 tags: their records against the shared record
// fixtures, the layouts of the EPC (0xB3) and custom UHF (0xB4) requests, and what the
// commands do to the tag they name and to no other.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/epc_commands.h"
#include "sim/transponder_field.h"
#include "tests/datamodel/transponder_record_fixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using transponder_records::Hex;
using transponder_records::InventoryRecordNamed;

// The tags of the shared fixtures: one reporting its EPC, one its EPC and a 4-byte TID.
const Bytes kEpcA = Hex("E2 00 10 20 30 40 50 60 70 80 90 A0");
// Tag B reports its TID, so kTidB also appears in its records and can address it.
const Bytes kEpcB = Hex("30 01 02 03 04 05 06 07 08 09 0A 0B");
const Bytes kTidB = Hex("E2 80 11 05");
// The UID of the ISO 15693 tag, which is also used to show that EPC addressing does not match a
// non-EPC tag.
const Bytes kIsoUid = Hex("E0 04 01 00 12 34 56 78");

// Concatenates the parts in order; an empty list gives an empty vector.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Gives first, first+1, and so on; the cast wraps past 0xFF. For example, Count(64, 0x00) yields
// 0x00 to 0x3F, the user bank of tag A.
Bytes Count(std::size_t length, std::uint8_t first) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// An ISO 15693 tag first (EPC commands pass it by), then the two EPC tags; tag A's user bank
// holds 0x00 to 0x3F.
class EpcField : public ::testing::Test {
protected:
    // The order of AddTag matters: TagA and TagB index the tag list at 1 and 2, and inventory
    // records follow this order.
    void SetUp() override {
        field_.AddTag(sim::MakeTag(sim::SimTag::Kind::kIso15693, kIsoUid));
        field_.AddTag(sim::MakeEpcGen2Tag(kEpcA, sim::EpcGen2Memory::DefaultTid(kEpcA), false));
        field_.AddTag(sim::MakeEpcGen2Tag(kEpcB, kTidB, true));
        TagA().gen2.banks[sim::EpcGen2Memory::kUserBank] = Count(64, 0x00);
    }

    // Control byte 0xB3 goes to EpcCommand and every other byte to CustomUhfCommand. Both get the
    // whole tag list, so the tests reach the handlers without the field's own dispatch.
    sim::Reply Send(std::uint8_t control, const Bytes& data) {
        sim::Command command;
        command.controlByte = control;
        command.data = data;
        return control == 0xB3 ? sim::EpcCommand(field_.tags(), command)
                               : sim::CustomUhfCommand(field_.tags(), command);
    }
    // Valid only while SetUp's three tags are in place; tests that replace tags() do not use TagA
    // or TagB afterwards.
    sim::SimTag& TagA() { return field_.tags()[1]; }
    sim::SimTag& TagB() { return field_.tags()[2]; }

    sim::TransponderField field_;
};

// The flagged record has 8 more bytes at its end, and its first byte is left out of the
// comparison.
TEST_F(EpcField, RecordsAreTheSharedFixtures) {
    EXPECT_EQ(TagA().InventoryRecord(false), InventoryRecordNamed("EpcClass1Gen2").bytes);
    EXPECT_EQ(TagB().InventoryRecord(false), InventoryRecordNamed("EpcClass1Gen2WithTid").bytes);
    const Bytes flagged = TagA().InventoryRecord(true);
    const Bytes fixture = InventoryRecordNamed("FlaggedEpcClass1Gen2").bytes;
    ASSERT_EQ(flagged.size(), fixture.size() + 8);  // and one RSSI entry
    EXPECT_EQ(Bytes(flagged.begin() + 1, flagged.end() - 8),
              Bytes(fixture.begin() + 1, fixture.end()));

    // The 0x22 buffered-read records: identifier type and protocol-control word as well.
    ASSERT_EQ(field_.SoftwareTrigger({.controlByte = 0x35, .data = Bytes(5)}).status, 0x00);
    const Bytes read = Bytes{0x00, 0x03};
    const sim::Reply records = field_.ReadBuffer({.controlByte = 0x22, .data = read});
    ASSERT_EQ(records.status, 0x00);
    const Bytes& data = records.data;
    const Bytes tail =
        Join({transponder_records::kRecord22Epc, transponder_records::kRecord22EpcAndTid});
    ASSERT_GE(data.size(), tail.size());
    EXPECT_EQ(Bytes(data.end() - static_cast<std::ptrdiff_t>(tail.size()), data.end()), tail);
}

TEST_F(EpcField, InventoryReportsEpcOrEpcAndTid) {
    // Inventory (0xB0 with 01 00) answers a tag count of 3, then one record per tag in field
    // order.
    const sim::Reply reply = field_.IsoCommand({.controlByte = 0xB0, .data = Bytes{0x01, 0x00}});
    ASSERT_EQ(reply.status, 0x00);
    EXPECT_EQ(reply.data, Join({{3},
                                InventoryRecordNamed("Iso15693").bytes,
                                InventoryRecordNamed("EpcClass1Gen2").bytes,
                                InventoryRecordNamed("EpcClass1Gen2WithTid").bytes}));
}

// A field holding one tag with a 4-byte EPC. In the 0x2B answer, the eight bytes after the first
// are that EPC padded with four zero bytes.
TEST_F(EpcField, HostCommandsOnAShortEpcStayInsideIt) {
    field_.tags() = {sim::MakeEpcGen2Tag(Hex("30 00 11 22"), kTidB, false)};
    const sim::Reply info = field_.IsoCommand({.controlByte = 0xB0, .data = Bytes{0x2B, 0x00}});
    ASSERT_EQ(info.status, 0x00);
    EXPECT_EQ(Bytes(info.data.begin() + 1, info.data.begin() + 9), Hex("30 00 11 22 00 00 00 00"));
    // The tag has no ISO blocks.
    EXPECT_EQ(field_.IsoCommand({.controlByte = 0xB0, .data = Bytes{0x23, 0x00, 0, 1}}).status,
              0x95);
}

// Either answer holds the exact reply data, or answer is empty and only length is checked, for
// data the tags make up.
struct RequestCase {
    const char* name;
    std::uint8_t control;
    Bytes request;
    std::uint8_t status;
    // The answer; for data that the tags make up, only its length.
    std::optional<Bytes> answer;
    std::size_t length = 0;
};

// 0x81 marks a cut or malformed request, 0x82 an unknown command, 0x01 a request that names no
// matching tag, and 0x95 a memory error whose data is checked too. In ReadWordsByEpc, word 0x0002
// is byte 4 of tag A's user bank, so two words give 04 05 06 07. In FirstEpcTagWithoutAddress,
// mode 0x20 passes the ISO tag and reads word 0x1F, bytes 62 and 63 (3E 3F). Two words from 0x1F
// would end at byte 66 of 64, hence 0x95.
TEST_F(EpcField, RequestsAreCheckedAndAnswered) {
    const Bytes byEpcA = Join({{12}, kEpcA});
    const Bytes byTidB = Join({{4}, kTidB});
    const std::vector<RequestCase> cases = {
        // 0xB3: addressing.
        {"CommandOnly", 0xB3, {0x26}, 0x81, Bytes{}},
        {"UnknownCommand", 0xB3, {0x27, 0x00}, 0x82, Bytes{}},
        {"AddressModeThree", 0xB3, {0x26, 0x23, 0x03, 0x00, 0x00, 1}, 0x81, Bytes{}},
        {"UidCut", 0xB3, Join({{0x26, 0x31, 12}, Bytes(kEpcA.begin(), kEpcA.begin() + 5)}), 0x81,
         Bytes{}},
        {"UnknownUid", 0xB3, Join({{0x26, 0x31, 12}, Bytes(12, 0x99), {0x03, 0, 0, 1}}), 0x01,
         Bytes{}},
        {"IsoTagIsNoEpcTag", 0xB3, Join({{0x26, 0x21}, kIsoUid, {0x03, 0, 0, 1}}), 0x01, Bytes{}},
        {"TidOfATagReportingItsEpc", 0xB3,
         Join({{0x26, 0x31, 12}, sim::EpcGen2Memory::DefaultTid(kEpcA), {0x03, 0, 0, 1}}), 0x01,
         Bytes{}},
        {"ReadWordsByEpc", 0xB3, Join({{0x26, 0x31}, byEpcA, {0x03, 0x00, 0x02, 2}}), 0x00,
         Hex("04 05 06 07")},
        {"ReadTidByTid", 0xB3, Join({{0x26, 0x31}, byTidB, {0x02, 0x00, 0x00, 2}}), 0x00, kTidB},
        {"FirstEpcTagWithoutAddress", 0xB3, {0x26, 0x20, 0x03, 0x00, 0x1F, 1}, 0x00, Hex("3E 3F")},
        {"AccessDataInTheBankPart",
         0xB3,
         {0x26, 0x20, 0x83, 4, 1, 2, 3, 4, 0x00, 0x00, 1},
         0x00,
         Hex("00 01")},
        {"AccessDataCut", 0xB3, {0x26, 0x20, 0x83, 4, 1, 2, 0x00, 0x00, 1}, 0x81, Bytes{}},
        {"WordsWithoutTheBankPart", 0xB3, {0x26, 0x00, 0x00, 0x00, 1}, 0x81, Bytes{}},
        {"WordsBeyondTheUserBank", 0xB3, {0x26, 0x20, 0x03, 0x00, 0x1F, 2}, 0x95, Hex("03")},
        {"BlockWriteToTheTid", 0xB3, Join({{0x24, 0x20, 0x02, 0x00, 0x01, 1, 4}, Bytes(4)}), 0x95,
         Hex("04 00 01")},
        {"BlockWriteBeyondTheBank", 0xB3, Join({{0x24, 0x00, 16, 1, 4}, Bytes(4)}), 0x95,
         Hex("03 10")},
        {"BlockWriteOfOddSize", 0xB3, Join({{0x24, 0x00, 0, 1, 3}, Bytes(3)}), 0x95, Hex("03 00")},
        {"BlockWriteCut", 0xB3, Join({{0x24, 0x00, 0, 2, 4}, Bytes(4)}), 0x81, Bytes{}},
        {"KillData", 0xB3, {0x18, 0x00, 4, 1, 2, 3, 4}, 0x00, Bytes{}},
        {"KillDataWithoutTheExtraByte", 0xB3, {0x18, 0x08, 4, 1, 2, 3, 4}, 0x81, Bytes{}},
        {"LockOfType84", 0xB3, {0x22, 0x00, 0x84, 2, 9, 9, 3, 1, 2, 3}, 0x00, Bytes{}},
        {"LockOfType84Cut", 0xB3, {0x22, 0x00, 0x84, 2, 9, 9, 3, 1, 2}, 0x81, Bytes{}},
        {"LockOfType89", 0xB3, {0x22, 0x00, 0x89, 2, 9, 9, 0}, 0x00, Bytes{}},
        {"LockOfAnotherType", 0xB3, {0x22, 0x00, 0x01, 7}, 0x00, Bytes{}},
        {"Command30", 0xB3, {0x30, 0x20, 0x01, 1, 2, 3, 4}, 0x00, Bytes{}},
        {"Command30Long", 0xB3, {0x30, 0x00, 1, 2, 3, 4, 5}, 0x81, Bytes{}},
        {"ShortEpcRecord",
         0xB3,
         {0x31, 0x00, 0, 0, 0, 0x80, 0, 0, 0, 0, 0},
         0x00,
         std::nullopt,
         27},
        {"LongEpcRecord", 0xB3, {0x31, 0x00, 0, 0, 1, 0x80, 0, 0, 0, 0, 0}, 0x00, std::nullopt, 43},
        {"UserWordsWithTheirLength",
         0xB3,
         {0x31, 0x00, 0, 0, 1, 0x00, 2, 0x00, 0x01, 2, 0},
         0x00,
         Hex("04 02 03 04 05")},
        {"KindZeroWithoutRecord", 0xB3, {0x31, 0x00, 0, 0, 0, 0x00, 0, 0, 0, 0, 0}, 0x00, Bytes{}},
        {"Command31WithoutItsZero",
         0xB3,
         {0x31, 0x00, 0, 1, 0, 0x80, 0, 0, 0, 0, 0},
         0x81,
         Bytes{}},
        // 0xB4.
        {"OtherManufacturer", 0xB4, {0x00, 0x05, 0x00}, 0x82, Bytes{}},
        {"UnknownCommand", 0xB4, {0xB0, 0x36, 0x00}, 0x82, Bytes{}},
        {"Mfr04TwoBytes", 0xB4, {0x06, 0x04, 0x00, 1, 2}, 0x00, std::nullopt, 2},
        {"Mfr04TwoBytesCut", 0xB4, {0x06, 0x04, 0x00, 1}, 0x81, Bytes{}},
        {"Mfr04BankPartAndAccess",
         0xB4,
         {0x06, 0x04, 0x20, 0x83, 2, 7, 7, 1, 2},
         0x00,
         std::nullopt,
         2},
        {"Mfr04Command04NamesNoTag", 0xB4, {0x04, 0x04, 0x01}, 0x00, Bytes{}},
        {"Mfr04Command00", 0xB4, {0x00, 0x04, 0x00, 1, 2}, 0x00, Bytes{}},
        {"Mfr04Command00Extended", 0xB4, {0x00, 0x04, 0x20, 0x03, 1, 2, 3}, 0x00, Bytes{}},
        {"Mfr04Sixteen", 0xB4, Join({{0x12, 0x04, 0x00, 1}, Bytes(16)}), 0x00, Bytes{}},
        {"Mfr16UidByTid", 0xB4, Join({{0x00, 0x16, 0x11}, byTidB}), 0x00, Join({kTidB, Bytes(8)})},
        {"Mfr16UidAndValues", 0xB4, Join({{0x01, 0x16, 0x11}, byTidB, {0x02}}), 0x00, std::nullopt,
         20},
        {"Mfr16ValuesOnly", 0xB4, {0x01, 0x16, 0x00, 0x00}, 0x00, std::nullopt, 8},
        {"Mfr16ThreeBytesAnsweredByFive",
         0xB4,
         {0x02, 0x16, 0x00, 3, 5, 0, 0, 1, 2, 3},
         0x00,
         std::nullopt,
         5},
        {"Mfr16NoneMeansEight", 0xB4, Join({{0x02, 0x16, 0x00, 0, 2, 0, 0}, Bytes(8)}), 0x00,
         std::nullopt, 2},
        {"Mfr16NoneWithThreeBytes", 0xB4, {0x02, 0x16, 0x00, 0, 2, 0, 0, 1, 2, 3}, 0x81, Bytes{}},
        {"Mfr36Sixteen", 0xB4, {0xA3, 0x36, 0x00}, 0x00, std::nullopt, 16},
        {"Mfr36Twenty", 0xB4, {0xA8, 0x36, 0x00}, 0x00, std::nullopt, 20},
        {"Mfr36Nine", 0xB4, {0xA9, 0x36, 0x20, 0x01}, 0x00, std::nullopt, 9},
        {"Mfr36Two", 0xB4, {0xAD, 0x36, 0x00, 5}, 0x00, std::nullopt, 2},
        {"Mfr36Eight", 0xB4, {0xAB, 0x36, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 0x00, Bytes{}},
        {"Mfr36ReadOfFour", 0xB4, {0xAF, 0x36, 0x00, 0x04}, 0x00, std::nullopt, 4},
        {"Mfr36WriteOfTwo", 0xB4, {0xAF, 0x36, 0x00, 0xA2, 1, 2}, 0x00, Bytes{}},
        {"Mfr36WriteCut", 0xB4, {0xAF, 0x36, 0x00, 0xA2, 1}, 0x81, Bytes{}},
        {"Mfr36UnknownUid", 0xB4, Join({{0xA3, 0x36, 0x01}, Bytes(8, 0x99)}), 0x01, Bytes{}},
    };
    // Names repeat (UnknownCommand appears under both control bytes), so the trace identifies the
    // case by its place in the list.
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::Reply reply = Send(c.control, c.request);
        EXPECT_EQ(reply.status, c.status);
        if (c.answer) {
            EXPECT_EQ(reply.data, *c.answer);
        } else {
            EXPECT_EQ(reply.data.size(), c.length);
        }
    }
    // None of them wrote anything.
    EXPECT_EQ(TagA().gen2.banks[sim::EpcGen2Memory::kUserBank], Count(64, 0x00));
    // This includes the cases with write, kill and lock commands that answered 0x00: neither user
    // bank nor tag B's TID changed.
    EXPECT_EQ(TagB().gen2.banks[sim::EpcGen2Memory::kUserBank], Bytes(64, 0));
    EXPECT_EQ(TagB().gen2.Tid(), kTidB);
}

TEST_F(EpcField, WritesReachOnlyTheTagNamed) {
    // Two blocks of 4 bytes from block 1 of tag B's user bank, addressed by its TID.
    const Bytes blocks = Hex("B1 B2 B3 B4 B5 B6 B7 B8");
    ASSERT_EQ(Send(0xB3, Join({{0x24, 0x11, 4}, kTidB, {1, 2, 4}, blocks})).status, 0x00);
    // Word address 2 is byte 4, the same place as block 1 of 4 bytes, so reading four words
    // returns exactly the two written blocks.
    EXPECT_EQ(Send(0xB3, Join({{0x26, 0x31, 4}, kTidB, {0x03, 0x00, 0x02, 4}})).data, blocks);
    // Tag A's user bank stays at its initial 0x00 to 0x3F pattern.
    EXPECT_EQ(TagA().gen2.banks[sim::EpcGen2Memory::kUserBank], Count(64, 0x00));

    // Words into tag A's reserved bank (its access password), by its EPC.
    ASSERT_EQ(Send(0xB3, Join({{0x25, 0x31, 12}, kEpcA, {0x00, 0x00, 0x02, 2, 1, 2, 3, 4}})).status,
              0x00);
    // Word 2 of bank 0 is byte 4, so the four written bytes fill bytes 4 to 7 and the first four
    // stay zero.
    EXPECT_EQ(TagA().gen2.banks[sim::EpcGen2Memory::kReservedBank], Hex("00 00 00 00 01 02 03 04"));
    // Tag B's reserved bank stays all zero.
    EXPECT_EQ(TagB().gen2.banks[sim::EpcGen2Memory::kReservedBank], Bytes(8, 0));

    // A new EPC written into tag A's EPC bank is what its inventory reports.
    const Bytes epc = Hex("11 22 33 44");
    // Three words from word 1 of the EPC bank: the word 10 00, then the four EPC bytes.
    ASSERT_EQ(
        Send(0xB3, Join({{0x25, 0x31, 12}, kEpcA, {0x01, 0x00, 0x01, 3, 0x10, 0x00}, epc})).status,
        0x00);
    // The inventory record now shows the written word 10 00 followed by the new four-byte EPC.
    EXPECT_EQ(TagA().InventoryRecord(false), Join({{0x84, 0x01, 0x06, 0x10, 0x00}, epc}));
}

// Custom command 0x00 for maker 0x16 answers a prefix of the TID whose length depends on its first
// byte: E2 gives 12, E3 gives 10, and E0 or another byte such as 0x44 gives 8.
TEST_F(EpcField, MakerUidLengthFollowsItsFirstByte) {
    struct UidCase {
        Bytes tid;
        std::size_t length;
    };
    for (const UidCase& c : {UidCase{Hex("E2 80 11 05 00 00 00 01 02 03 04 05"), 12},
                             UidCase{Hex("E3 00 00 01 02 03 04 05 06 07 08 09"), 10},
                             UidCase{Hex("E0 04 01 02 03 04 05 06 07 08"), 8},
                             UidCase{Hex("44 01 02 03 04 05 06 07"), 8}}) {
        SCOPED_TRACE(static_cast<int>(c.tid[0]));
        field_.tags() = {sim::MakeEpcGen2Tag(kEpcA, c.tid, true)};
        const sim::Reply reply = Send(0xB4, {0x00, 0x16, 0x00});
        ASSERT_EQ(reply.status, 0x00);
        EXPECT_EQ(reply.data, Bytes(c.tid.begin(), c.tid.begin() + c.length));
    }
    // With no tags in the field, the same request answers 0x01.
    field_.tags().clear();
    EXPECT_EQ(Send(0xB4, {0x00, 0x16, 0x00}).status, 0x01);
}

// "epcgen2:EPC" makes a tag that does not report a TID and whose serial number is the EPC. Adding
// ":TID" turns reporting on and appends the TID to the serial number.
TEST(EpcGen2Tag, TagOptionTexts) {
    const auto plain = sim::ParseTag("epcgen2:E20010203040");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->kind, sim::SimTag::Kind::kEpcGen2);
    EXPECT_EQ(plain->gen2.Epc(), Hex("E2 00 10 20 30 40"));
    EXPECT_FALSE(plain->gen2.reportTid);
    EXPECT_EQ(plain->SerialNumber(), Hex("E2 00 10 20 30 40"));
    const auto withTid = sim::ParseTag("epcgen2:300102030405:E2801105");
    ASSERT_TRUE(withTid.has_value());
    EXPECT_TRUE(withTid->gen2.reportTid);
    EXPECT_EQ(withTid->SerialNumber(), Hex("30 01 02 03 04 05 E2 80 11 05"));
    // 62 EPC bytes are the most that a protocol-control word counts.
    EXPECT_TRUE(sim::ParseTag("epcgen2:" + std::string(124, 'A')).has_value());
    // Refused: an empty EPC, an odd digit count in the EPC or the TID, an empty TID, a third
    // field, non-hex digits, and a 64-byte EPC.
    for (const std::string& bad : std::vector<std::string>{
             "epcgen2:", "epcgen2:E2001", "epcgen2:E200:", "epcgen2:E200:E28", "epcgen2:E200:E2:80",
             "epcgen2:XY00", "epcgen2:" + std::string(128, 'A')}) {
        EXPECT_FALSE(sim::ParseTag(bad).has_value()) << bad;
    }
}

}  // namespace
