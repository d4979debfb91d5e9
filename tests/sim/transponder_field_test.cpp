// The simulated reader's transponder field on its own: its records against the shared record
// fixtures, the layout checks of its requests, and the statuses of its tags.
#include <gtest/gtest.h>

#include <vector>

#include "sim/command_line.h"
#include "sim/transponder_field.h"
#include "tests/datamodel/transponder_record_fixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using transponder_records::Hex;
using transponder_records::InventoryRecordNamed;

// This eight-byte identifier is used for every ISO 15693 tag below, and the inventory answers are
// matched against the fixture records built for it.
const Bytes kUid = Hex("E0 04 01 00 12 34 56 78");

// Send routes a request to the field method chosen by its control byte. Any control byte not
// listed, such as 0x21 and 0x22, goes to ReadBuffer.
sim::Reply Send(sim::TransponderField& field, std::uint8_t control, const Bytes& data) {
    sim::Command command;
    command.controlByte = control;
    command.data = data;
    switch (control) {
        case 0xB0:
            return field.IsoCommand(command);
        case 0xB1:
            return field.CustomCommand(command);
        case 0xB2:
            return field.IsoCommandB2(command);
        case 0xB5:
            return field.CustomCommandB5(command);
        case 0x35:
            return field.SoftwareTrigger(command);
        case 0x68:
            return field.ChannelAnalysis(command);
        case 0x72:
            return field.SetOutputRecords(command);
        case 0x33:
            return field.ClearBuffer(command);
        default:
            return field.ReadBuffer(command);
    }
}

// Join takes head by value, appends tail to it and returns the result. It builds the expected
// answers as prefix bytes followed by a fixture record.
Bytes Join(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(TransponderField, InventoryRecordsAreTheSharedFixtures) {
    const sim::SimTag iso = sim::MakeTag(sim::SimTag::Kind::kIso15693, kUid);
    const sim::SimTag card =
        sim::MakeTag(sim::SimTag::Kind::kIso14443A, Hex("A1 A2 A3 A4 A5 A6 A7"));
    const sim::SimTag epc =
        sim::MakeTag(sim::SimTag::Kind::kEpc, Hex("30 11 22 33 44 55 66 77 88 99 AA BB"));
    EXPECT_EQ(iso.InventoryRecord(false), InventoryRecordNamed("Iso15693").bytes);
    EXPECT_EQ(card.InventoryRecord(false), InventoryRecordNamed("Iso14443A7Bytes").bytes);
    EXPECT_EQ(epc.InventoryRecord(false), InventoryRecordNamed("IcodeEpcType0").bytes);
    // Flagged: the identifier of the fixtures, then one RSSI entry as the fixture's first.
    const Bytes withRssi = InventoryRecordNamed("FlaggedWithRssi").bytes;
    // The expected record is built from the fixture: its first 12 bytes, then 1 in place of byte
    // 12, then bytes 13 to 19, which are the fixture's first RSSI entry.
    Bytes oneEntry(withRssi.begin(), withRssi.begin() + 12);
    oneEntry.push_back(0x01);
    oneEntry.insert(oneEntry.end(), withRssi.begin() + 13, withRssi.begin() + 20);
    EXPECT_EQ(iso.InventoryRecord(true), oneEntry);
    for (const auto& [tag, name] :
         {std::pair{&card, "FlaggedIso14443A"}, std::pair{&epc, "FlaggedIcodeEpc"}}) {
        SCOPED_TRACE(name);
        const Bytes record = tag->InventoryRecord(true);
        const Bytes fixture = InventoryRecordNamed(name).bytes;
        // For the 14443A and EPC tags the flagged record is 8 bytes longer than the fixture. Its
        // first byte and its last 8 bytes are left out of the comparison, and every byte in
        // between must match.
        ASSERT_EQ(record.size(), fixture.size() + 8);
        EXPECT_EQ(Bytes(record.begin() + 1, record.end() - 8),
                  Bytes(fixture.begin() + 1, fixture.end()));
    }
}

TEST(TransponderField, BufferedRecordsAreTheSharedFixtures) {
    sim::TransponderField field;
    sim::SimTag tag = sim::MakeTag(sim::SimTag::Kind::kIso15693, kUid);
    const Bytes block2 = Hex("11 22 33 44");
    // Offset 8 with 4-byte blocks is block 2, which is where the name block2 comes from.
    std::copy(block2.begin(), block2.end(), tag.blocks.begin() + 8);
    field.AddTag(tag);
    // The software trigger with five zero bytes loads the tag into the buffer, and the 0x21 and
    // 0x22 reads below take their records from there.
    ASSERT_EQ(Send(field, 0x35, Bytes(5)).status, sim::kStatusOk);
    field.selector() = {transponder_records::kRecord21Flags, 2, 1};
    // The 0x21 answer is expected to start with the selector's flags and 1, followed by the
    // fixture record.
    EXPECT_EQ(Send(field, 0x21, {1}).data,
              Join({transponder_records::kRecord21Flags, 1}, transponder_records::kRecord21));
    field.selector().flags = transponder_records::kRecord21AllFlags;
    EXPECT_EQ(Send(field, 0x21, {1}).data,
              Join({transponder_records::kRecord21AllFlags, 1}, transponder_records::kRecord21All));
    // 0x22 with every group of both data-flags bytes.
    sim::SimTag& inField = field.tags()[0];
    inField.afi = 0xAA;
    inField.dsfid = 0xBB;
    const Bytes blocks = Hex("D0 D1 D2 D3 D4 D5 D6 D7");
    std::copy(blocks.begin(), blocks.end(), inField.blocks.begin());
    // The buffer is cleared and the trigger repeated, so the 0x22 read sees the tag with these new
    // values.
    ASSERT_EQ(Send(field, 0x33, {}).status, sim::kStatusOk);
    ASSERT_EQ(Send(field, 0x35, Bytes(5)).status, sim::kStatusOk);
    // The selector gets the first flags without bit 0x80, yet the answer is expected to start with
    // the full kRecord22AllFlags1. So the field adds that bit itself when it answers.
    field.selector().flags = transponder_records::kRecord22AllFlags1 & 0x7F;
    field.selector().flags2 = transponder_records::kRecord22AllFlags2;
    field.selector().firstBlock = 0;
    field.selector().blockCount = 2;
    field.selector().antenna = 0x07;
    EXPECT_EQ(Send(field, 0x22, {0, 1}).data, Join({transponder_records::kRecord22AllFlags1,
                                                    transponder_records::kRecord22AllFlags2, 0, 1},
                                                   transponder_records::kRecord22All));
}

struct LayoutCase {
    const char* name;
    std::uint8_t control;
    Bytes request;
    std::uint8_t status;
    Bytes answer;
};

TEST(TransponderField, RequestsAreCheckedAndTagsAnswerTheirStatuses) {
    // Each case gives a control byte, a request, and the status and data expected back. Most of
    // them are malformed or refused requests.
    const std::vector<LayoutCase> cases = {
        {"InventoryWithAStrayByte", 0xB0, {0x01, 0x00, 0x00}, 0x81, {}},
        {"InventoryCountAndBytes",
         0xB0,
         {0x01, 0x08, 0x02, 0xAA, 0xBB},
         0x00,
         Join({1}, InventoryRecordNamed("Iso15693").bytes)},
        {"AddressedReadCutInTheUid", 0xB0, Join({0x23, 0x01}, Hex("E0 04 01")), 0x81, {}},
        {"ReadWithoutCount", 0xB0, {0x23, 0x00, 0x02}, 0x81, {}},
        {"UnknownUid", 0xB0, Join({0x2B, 0x01}, Bytes(8, 9)), 0x01, {}},
        {"NothingSelected", 0xB0, {0x23, 0x02, 0x00, 0x01}, 0x01, {}},
        {"BlockBeyondTheMemory", 0xB0, {0x23, 0x00, 27, 2}, 0x95, {0x10}},
        {"LockedBlock", 0xB0, Join({0x24, 0x00, 3, 1, 4}, Bytes(4)), 0x03, {3}},
        {"LockedBlockExtended",
         0xB0,
         Join({0x24, 0x20, 0x03, 0x00, 3, 1, 4}, Bytes(4)),
         0x03,
         {0, 3}},
        {"WriteOfAnotherBlockSize", 0xB0, Join({0x24, 0x00, 4, 1, 8}, Bytes(8)), 0x95, {0x10}},
        {"SecurityStatus", 0xB0, {0x2C, 0x00, 2, 3}, 0x00, {3, 0, 1, 0}},
        {"SelectNotAddressed", 0xB0, {0x25, 0x00}, 0x81, {}},
        {"ManufacturerUnknown", 0xB1, {0xA0, 0x03, 0x00}, 0x82, {}},
        {"ManufacturerAnswerLength",
         0xB1,
         {0xA8, 0x04, 0x00},
         0x00,
         Hex("A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB")},
        {"SecondSetWrongLength", 0xB2, {0xB0, 0x00, 1, 2}, 0x81, {}},
        {"CustomOtherManufacturer", 0xB5, {0x3C, 0x16}, 0x82, {}},
        {"NineOutputRecords", 0x72, Join({0x00, 9}, Bytes(36)), 0x81, {}},
        {"ChannelAnalysisShort", 0x68, {1, 0, 0}, 0x81, {}},
        {"TriggerShort", 0x35, {0}, 0x81, {}},
    };
    sim::TransponderField field;
    sim::SimTag tag = sim::MakeTag(sim::SimTag::Kind::kIso15693, kUid);
    // Block 3 is locked, so the LockedBlock cases get status 0x03 and the write leaves the block
    // unchanged.
    tag.locked[3] = 1;
    field.AddTag(tag);
    // All cases run in order against the same field and tag, so a case that changed the tag would
    // affect every case after it.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::Reply reply = Send(field, c.control, c.request);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.data, c.answer);
    }
    // The tag has 28 blocks of 4 bytes. They are all still zero, which shows that neither the
    // locked write nor the 8-byte write changed memory.
    EXPECT_EQ(field.tags()[0].blocks, Bytes(28 * 4, 0));
}

TEST(TransponderField, QuietTagsLeaveTheInventoryUntilTheRfReset) {
    sim::TransponderField field;
    field.AddTag(sim::MakeTag(sim::SimTag::Kind::kIso15693, kUid));
    // The addressed 0x02 request with the UID quiets the tag, so the next inventory finds nothing
    // and gets status 0x01.
    ASSERT_EQ(Send(field, 0xB0, Join({0x02, 0x01}, kUid)).status, 0x00);
    EXPECT_EQ(Send(field, 0xB0, {0x01, 0x00}).status, 0x01);
    // RfReset makes the quiet tag answer again, and the inventory returns its fixture record.
    ASSERT_EQ(field.RfReset().status, 0x00);
    EXPECT_EQ(Send(field, 0xB0, {0x01, 0x00}).data,
              Join({1}, InventoryRecordNamed("Iso15693").bytes));
}

TEST(TransponderField, TagOptionTexts) {
    ASSERT_TRUE(sim::ParseTag("iso15693:E004010012345678").has_value());
    EXPECT_EQ(sim::ParseTag("iso15693:E004010012345678")->uid, kUid);
    EXPECT_EQ(sim::ParseTag("iso14443a:A1A2A3A4A5A6A7")->kind, sim::SimTag::Kind::kIso14443A);
    EXPECT_EQ(sim::ParseTag("epc:30112233445566778899AABB")->kind, sim::SimTag::Kind::kEpc);
    // Each of these is rejected: a UID that is too short, a non-hex digit, an unknown kind, a text
    // with no kind, and a 14443A UID of eight bytes instead of seven.
    for (const char* bad : {"iso15693:E0040100", "iso15693:E00401001234567Z", "disc:00",
                            "E004010012345678", "iso14443a:A1A2A3A4A5A6A7A8"}) {
        EXPECT_FALSE(sim::ParseTag(bad).has_value()) << bad;
    }
}

TEST(TransponderField, TagOptionsFillTheField) {
    sim::CommandLine line;
    std::string error;
    ASSERT_TRUE(
        sim::ParseCommandLine({"--type", "42", "--tcp", "127.0.0.1:0", "--tag",
                               "iso15693:E004010012345678", "--tag", "iso14443a:A1A2A3A4A5A6A7"},
                              &line, &error))
        << error;
    ASSERT_EQ(line.options.tags.size(), 2u);
    // The second --tag, an ISO 14443A tag, is expected to have 16-byte blocks.
    EXPECT_EQ(line.options.tags[1].blockSize, 16);
    EXPECT_FALSE(sim::ParseCommandLine({"--type", "42", "--tcp", "127.0.0.1:0", "--tag", "epc:00"},
                                       &line, &error));
    // A tag option that does not parse fails the whole command line, and the error text names
    // --tag.
    EXPECT_NE(error.find("--tag"), std::string::npos);
}

}  // namespace
