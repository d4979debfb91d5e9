// The simulated reader's cards on their own: the layouts of 0xA3 and 0xC1 to 0xC3, what the
// sample card answers, and the three bytes of a refusal, as tables of request and answer
// played in order against one field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/card_commands.h"
#include "sim/transponder_field.h"
#include "tests/datamodel/transponder_record_fixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using transponder_records::Hex;

constexpr std::uint8_t kWrongLength = 0x81;
constexpr std::uint8_t kRefused = 0x97;
const std::string kZeroKey = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
const std::string kOtherKey = "11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11";
const std::string kZeroKeyField = kZeroKey + " 00 00 00 00 00 00 00 00";
const std::string kNewKey = "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF";
const std::string kNewKeyField = kNewKey + " 00 00 00 00 00 00 00 00";

struct Exchange {
    std::uint8_t control;
    std::string request;
    std::uint8_t status;
    std::string answer;  // "*" for any
};

class CardCommandsTest : public ::testing::Test {
protected:
    CardCommandsTest() {
        field_.AddTag(*sim::ParseTag("iso15693:E004010012345678"));
        field_.AddTag(*sim::ParseTag("card:A1A2A3A4A5A6A7"));
    }

    sim::Reply Send(std::uint8_t control, const Bytes& data) {
        sim::Command command;
        command.controlByte = control;
        command.data = data;
        switch (control) {
            case 0xA3:
                return cards_.WriteReaderKey(command);
            case 0xC1:
                return cards_.ManagedCommand(command);
            case 0xC2:
                return cards_.BlockCommand(command);
            default:
                return cards_.SessionCommand(command);
        }
    }

    void Play(const std::vector<Exchange>& exchanges) {
        for (const Exchange& e : exchanges) {
            SCOPED_TRACE(testing::Message() << std::hex << int(e.control) << ": " << e.request);
            const sim::Reply reply = Send(e.control, Hex(e.request));
            EXPECT_EQ(reply.status, e.status);
            if (e.answer != "*") {
                EXPECT_EQ(reply.data, Hex(e.answer));
            }
        }
    }

    sim::SmartCard& Card() { return *field_.tags()[1].card; }

    sim::TransponderField field_;
    sim::CardCommands cards_{field_};
};

TEST_F(CardCommandsTest, TagTextPutsTheSampleCardOnAnIso14443ATag) {
    const sim::SimTag& tag = field_.tags()[1];
    EXPECT_EQ(tag.kind, sim::SimTag::Kind::kIso14443A);
    ASSERT_TRUE(tag.card.has_value());
    EXPECT_TRUE(tag.card->applications().contains(sim::SmartCard::kSampleApplication));
    EXPECT_FALSE(field_.tags()[0].card.has_value());
    EXPECT_FALSE(sim::ParseTag("card:A1A2A3A4A5A6").has_value());
}

// 0xC1: the reader selects the application of its head and authenticates with the card key
// of the command's first byte, using the key of its own key memory that the head names.
TEST_F(CardCommandsTest, ManagedCommandsSelectAuthenticateAndWorkOnFiles) {
    Play({
        // Without a key in the reader's memory the authentication fails.
        {0xC1, "FA 00 01 00 00 00 00", kRefused, "AE FA 02"},
        {0xA3, "00 00 01 10 " + kZeroKey, 0x00, ""},
        {0xA3, "00 01 01 10 " + kOtherKey, 0x00, ""},
        {0xA3, "00 02 01 19 " + kZeroKeyField + " 00", kWrongLength, ""},
        {0xC1, "FA 00 01 00 00 00 00", 0x00, ""},
        // Data file 0: write 3 bytes at 4, read from 3, beyond the file, the whole file.
        {0xC1, "3D 00 01 00 00 00 00 00 00 04 00 00 03 00 00 AA BB CC", 0x00, ""},
        {0xC1, "BD 00 01 00 00 00 00 00 00 03 00 00 05 00 00", 0x00, "00 AA BB CC 00"},
        {0xC1, "BD 00 01 00 00 00 00 00 00 1E 00 00 05 00 00", kRefused, "BE BD 03"},
        {0xC1, "3D 00 01 00 00 00 00 00 00 1F 00 00 02 00 00 01 02", kRefused, "BE 3D 03"},
        {0xC1, "BD 00 01 00 00 00 00 00 00 00 00 00 00 00 00", 0x00, "*"},
        // Value file 1 (100, limits 0 and 1000): credit, debit, limited credit, the limits.
        {0xC1, "6C 00 01 00 00 00 00 01 00", 0x00, "64 00 00 00"},
        {0xC1, "0C 00 01 00 00 00 00 01 00 2C 01 00 00", 0x00, ""},
        {0xC1, "DC 00 01 00 00 00 00 01 00 0A 00 00 00", 0x00, ""},
        {0xC1, "1C 00 01 00 00 00 00 01 00 01 00 00 00", 0x00, ""},
        {0xC1, "6C 00 01 00 00 00 00 01 00", 0x00, "87 01 00 00"},
        {0xC1, "DC 00 01 00 00 00 00 01 00 88 01 00 00", kRefused, "BE DC 03"},
        {0xC1, "0C 00 01 00 00 00 00 01 00 E8 03 00 00", kRefused, "BE 0C 03"},
        {0xC1, "6C 00 01 00 00 00 00 00 00", kRefused, "9E 6C 03"},
        // Record file 2 (records of 8 bytes): two records, read from the second, the wrong
        // record size, beyond the records, cleared.
        {0xC1, "3B 00 01 00 00 00 00 02 00 00 00 00 02 00 00 01 02", 0x00, ""},
        {0xC1, "3B 00 01 00 00 00 00 02 00 06 00 00 02 00 00 07 08", 0x00, ""},
        {0xC1, "BB 00 01 00 00 00 00 02 00 01 00 00 01 00 00 08 00 00", 0x00,
         "00 00 00 00 00 00 07 08"},
        {0xC1, "BB 00 01 00 00 00 00 02 00 00 00 00 02 00 00 07 00 00", kRefused, "9E BB 03"},
        {0xC1, "BB 00 01 00 00 00 00 02 00 01 00 00 02 00 00 08 00 00", kRefused, "BE BB 03"},
        {0xC1, "EB 00 01 00 00 00 00 02 00", 0x00, ""},
        {0xC1, "BB 00 01 00 00 00 00 02 00 00 00 00 00 00 00 08 00 00", kRefused, "BE BB 03"},
        // Refusals at each step: no such application, the wrong reader key, a reader key
        // missing, no such card key, no such file, an unknown card command.
        {0xC1, "6C 00 02 00 00 00 00 01 00", kRefused, "A0 6C 01"},
        {0xC1, "6C 00 01 00 00 01 00 01 00", kRefused, "AE 6C 02"},
        {0xC1, "6C 00 01 00 00 09 00 01 00", kRefused, "AE 6C 02"},
        {0xC1, "6C 00 01 00 00 00 05 01 00", kRefused, "40 6C 02"},
        {0xC1, "6C 00 01 00 00 00 00 07 00", kRefused, "F0 6C 03"},
        {0xC1, "99 00 01 00 00 00", kRefused, "1C 99 03"},
        // Access rights: file 0 becomes readable by key 0, writable and changeable by nobody.
        {0xC1, "5F 00 01 00 00 00 00 00 03 FF 0F", 0x00, ""},
        {0xC1, "BD 00 01 00 00 00 00 00 00 04 00 00 01 00 00", 0x00, "AA"},
        {0xC1, "3D 00 01 00 00 00 00 00 00 04 00 00 01 00 00 01", kRefused, "9D 3D 03"},
        {0xC1, "5F 00 01 00 00 00 00 00 00 00 00", kRefused, "9D 5F 03"},
    });
    EXPECT_EQ(Card().applications().at(sim::SmartCard::kSampleApplication).files.at(0).access,
              (std::array<std::uint8_t, 2>{0xFF, 0x0F}));
}

TEST_F(CardCommandsTest, ChangeKeyNeedsTheOldKeyForAnotherKeyAndTakesTheNewOneAtOnce) {
    const std::string changeKey1 = "C4 00 01 00 00 00 00 01 10 " + kNewKeyField + " ";
    Play({
        {0xA3, "00 00 01 10 " + kZeroKey, 0x00, ""},
        {0xA3, "00 03 01 10 " + kNewKey, 0x00, ""},
        // Key 1 changed under key 0: the old value must match.
        {0xC1, changeKey1 + kOtherKey + " 00 00 00 00 00 00 00 00 05", kRefused, "1E C4 03"},
        {0xC1, changeKey1 + kZeroKeyField + " 05", 0x00, ""},
        // The reader's key 3 (the new value) now opens card key 1, and the zero key no longer.
        {0xC1, "FA 00 01 00 00 03 01", 0x00, ""},
        {0xC1, "FA 00 01 00 00 00 01", kRefused, "AE FA 02"},
        {0xC3, "64 00 01", 0x00, "05"},
        // Longer than its field, or changed by a key that is neither 0 nor itself.
        {0xC1, "C4 00 01 00 00 00 00 01 19 " + kNewKeyField + " " + kZeroKeyField + " 00", kRefused,
         "7E C4 03"},
        {0xC1, "C4 00 01 00 00 03 01 00 10 " + kNewKeyField + " " + kZeroKeyField + " 00", kRefused,
         "9D C4 03"},
    });
    EXPECT_EQ(Card().applications().at(sim::SmartCard::kSampleApplication).keys[1].value,
              Hex(kNewKey));
}

// 0xC3: one card command in the card's session; the session starts in the master application
// without authentication.
TEST_F(CardCommandsTest, SessionCommandsWorkInTheSelectedApplication) {
    Play({
        {0xA3, "00 00 01 10 " + kZeroKey, 0x00, ""},
        {0xC3, "6A 00 00", 0x00, "01 00 00"},
        {0xC3, "51 00 00", 0x00, "A1 A2 A3 A4 A5 A6 A7"},
        {0xC3, "60 00 00", 0x00, "*"},
        {0xC3, "45 00", 0x00, "0F 01"},
        // A new application with a name, and its files.
        {0xC3, "CA 00 02 02 00 00 0F 02 04 4E 41 4D 45", 0x00, ""},
        {0xC3, "CA 00 00 02 00 00 0F 02", kRefused, "DE CA 03"},
        {0xC3, "6D 00 00", 0x00, "01 00 00 00 02 00 00 04 4E 41 4D 45"},
        {0xC3, "5A 00 00 03 00 00", kRefused, "A0 5A 01"},
        {0xC3, "5A 00 00 02 00 00", 0x00, ""},
        {0xC3, "CD 00 00 05 00 EE EE 10 00 00", 0x00, ""},
        {0xC3, "CB 00 01 06 00 01 00 00 EE 08 00 00", 0x00, ""},
        {0xC3, "CC 00 00 07 00 00 00 00 00 00 00 10 27 00 00 0A 00 00 00 01", 0x00, ""},
        {0xC3, "C1 00 00 08 00 00 00 04 00 00 03 00 00", 0x00, ""},
        {0xC3, "CD 00 00 05 00 EE EE 10 00 00", kRefused, "DE CD 03"},
        // Beyond the card's memory.
        {0xC3, "CD 00 00 09 00 EE EE FF FF FF", kRefused, "0E CD 03"},
        {0xC3, "C0 00 00 09 00 EE EE 00 01 00 10 00 00", kRefused, "0E C0 03"},
        {0xC3, "6F 00 00", 0x00, "05 06 07 08"},
        {0xC3, "F5 00 00 05", 0x00, "00 00 EE EE 10 00 00"},
        {0xC3, "F5 00 00 07", 0x00, "02 00 00 00 00 00 00 00 10 27 00 00 00 00 00 00 01"},
        {0xC3, "F5 00 00 08", 0x00, "04 00 00 00 04 00 00 03 00 00 00 00 00"},
        // Free access needs no authentication; key 0's file does.
        {0xC3, "3D 00 00 05 00 02 00 00 02 00 00 5A 5B", 0x00, ""},
        {0xC3, "BD 00 00 05 00 01 00 00 02 00 00", 0x00, "00 5A"},
        {0xC3, "6C 00 00 07 00", kRefused, "AE 6C 03"},
        {0xC3, "FA 00 00 00", 0x00, ""},
        {0xC3, "6C 00 00 07 00", 0x00, "0A 00 00 00"},
        // With mode bit 0 two bytes more come first.
        {0xC3, "6C 01 99 98 00 07 00", 0x00, "0A 00 00 00"},
        {0xC3, "6C 01 99 00 07 00", kWrongLength, ""},
        // A cyclic file drops its oldest record when full.
        {0xC3, "3B 00 00 08 00 00 00 00 01 00 00 01", 0x00, ""},
        {0xC3, "3B 00 00 08 00 00 00 00 01 00 00 02", 0x00, ""},
        {0xC3, "3B 00 00 08 00 00 00 00 01 00 00 03", 0x00, ""},
        {0xC3, "3B 00 00 08 00 00 00 00 01 00 00 04", 0x00, ""},
        {0xC3, "BB 00 00 08 00 00 00 00 00 00 00 04 00 00", 0x00,
         "02 00 00 00 03 00 00 00 04 00 00 00"},
        {0xC3, "A7 00 00", 0x00, ""},
        {0xC3, "C7 00 00", 0x00, ""},
        {0xC3, "DF 00 00 06", 0x00, ""},
        {0xC3, "DF 00 00 06", kRefused, "F0 DF 03"},
        // Diversified keys are not simulated; their layout is still checked.
        {0xC3, "C4 01 00 00 01 02 03 04 05 06 02 AA BB", kRefused, "1C C4 03"},
        {0xC3, "C4 01 00 00 01 02 03 04 05 06 02 AA", kWrongLength, ""},
        {0xC3, "FA 01 00 00 00 00 00 00 00 03 01 02 03", 0x00, ""},
        {0xC3, "FA 01 00 00 00 00 00 00 00 11 " + kZeroKey + " 00", kRefused, "7E FA 02"},
        // The configuration is taken in each of its forms.
        {0xC3, "5C 00 00 00 01", 0x00, ""},
        {0xC3, "5C 00 00 01 00 " + kZeroKeyField, 0x00, ""},
        {0xC3, "5C 00 00 02 03 AA BB", 0x00, ""},
        {0xC3, "5C 00 00 02 15 " + kZeroKeyField.substr(0, 59), kRefused, "7E 5C 03"},
        {0xC3, "5C 00 00 03", kRefused, "9E 5C 03"},
        // Deleting an application and formatting need the master key.
        {0xC3, "5A 00 00 00 00 00", 0x00, ""},
        {0xC3, "DA 00 00 02 00 00", kRefused, "AE DA 03"},
        {0xC3, "FA 00 00 00", 0x00, ""},
        {0xC3, "DA 00 00 02 00 00", 0x00, ""},
        {0xC3, "FC 00 00", 0x00, ""},
        {0xC3, "6A 00 00", 0x00, ""},
        {0xC3, "99 00", kRefused, "1C 99 03"},
    });
}

// 0xC2: the blocks of the tag, 16 bytes each, and its value blocks.
TEST_F(CardCommandsTest, BlockCommandsReadWriteAndCountValues) {
    const std::string twoBlocks =
        "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C "
        "1D 1E 1F";
    const std::string value100 = "64 00 00 00 9B FF FF FF 64 00 00 00 05 FA 05 FA";
    Play({
        {0xC2, "A0 00 04 00 02 " + twoBlocks, 0x00, ""},
        {0xC2, "30 00 04 00 02", 0x00, twoBlocks},
        {0xC2, "38 00 05 01", 0x00, twoBlocks.substr(48)},
        {0xC2, "A8 00 3F 01 " + twoBlocks.substr(0, 47), 0x00, ""},
        {0xC2, "31 00 3F 00 02", kRefused, "BE 31 03"},
        {0xC2, "30 00 00 01 01", kRefused, "BE 30 03"},
        {0xC2, "A0 00 04 00 02 00", kWrongLength, ""},
        // Value blocks: increment and transfer, decrement then transfer, restore, a block that
        // holds no value, a transfer with nothing pending.
        {0xC2, "A1 00 05 00 01 " + value100, 0x00, ""},
        {0xC2, "B6 00 05 00 06 00 05 00 00 00", 0x00, ""},
        {0xC2, "30 00 06 00 01", 0x00, "69 00 00 00 96 FF FF FF 69 00 00 00 06 F9 06 F9"},
        {0xC2, "B2 00 05 00 01 00 00 00", 0x00, ""},
        {0xC2, "B5 00 05 00", 0x00, ""},
        {0xC2, "30 00 05 00 01", 0x00, "63 00 00 00 9C FF FF FF 63 00 00 00 05 FA 05 FA"},
        {0xC2, "C2 00 06 00", 0x00, ""},
        {0xC2, "B4 00 07 00", 0x00, ""},
        {0xC2, "30 00 07 00 01", 0x00, "69 00 00 00 96 FF FF FF 69 00 00 00 07 F8 07 F8"},
        {0xC2, "B0 00 04 00 01 00 00 00", kRefused, "9E B0 03"},
        {0xC2, "B4 00 07 00", kRefused, "9D B4 03"},
        // The authentication steps are taken as they come.
        {0xC2, "70 00 00 40 02 01 02 00", 0x00, ""},
        {0xC2, "70 00 00 40 07 01 02 03 04 05 06 07 00", kRefused, "7E 70 03"},
        {0xC2, "75 00 01 02 03 00", 0x00, ""},
        {0xC2, "76 00 01 40 00", 0x00, ""},
        {0xC2, "77 00 00", 0x00, ""},
        {0xC2, "78 00", 0x00, ""},
        {0xC2, "99 00", kRefused, "1C 99 03"},
    });
    const auto& blocks = field_.tags()[1].blocks;
    EXPECT_EQ(Bytes(blocks.begin() + 63 * 16, blocks.begin() + 64 * 16),
              Hex(twoBlocks.substr(0, 47)));
}

TEST_F(CardCommandsTest, LayoutsAndTheCardInTheField) {
    Play({
        {0xC1, "6C 00 01 00 00", kWrongLength, ""},
        {0xC1, "6C 00 01 00 00 00 00 01", kWrongLength, ""},
        {0xC1, "6C 00 01 00 00 00 00 01 00 00", kWrongLength, ""},
        {0xC1, "3D 00 01 00 00 00 00 00 00 00 00 00 03 00 00 01 02", kWrongLength, ""},
        {0xC1, "C4 00 01 00 00 00 00 01 10", kWrongLength, ""},
        {0xC3, "6C", kWrongLength, ""},
        {0xC3, "5A 00 00 01 00", kWrongLength, ""},
        {0xC3, "CA 00 03 02 00 00 0F 02 00 01 05 41", kWrongLength, ""},
        {0xC2, "30", kWrongLength, ""},
        {0xA3, "00 00 01", kWrongLength, ""},
    });
    // A quiet card is not in the field unless it is selected; a tag without a smart card
    // answers only the block commands.
    field_.tags()[1].quiet = true;
    Play({{0xC3, "6A 00 00", 0x01, ""}, {0xC2, "30 00 00 00 01", 0x01, ""}});
    field_.tags()[1].selected = true;
    Play({{0xC3, "6A 00 00", 0x00, "01 00 00"}});
    field_.AddTag(*sim::ParseTag("iso14443a:B1B2B3B4B5B6B7"));
    field_.tags()[1].selected = false;
    Play({{0xC3, "6A 00 00", 0x01, ""}, {0xC2, "30 00 00 00 01", 0x00, "*"}});
}

}  // namespace
