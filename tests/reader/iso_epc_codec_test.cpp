// The EPC (0xB3) and custom UHF (0xB4) codecs of the reader object: requests built from the
// temporary protocol data and the ISO table, answers stored back, short and long answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "datamodel/error_codes.h"
#include "tests/reader/iso_codec_fixture.h"

namespace {

// Eight-byte UID starting with 0xE2, used as the serial of the table entry and as the UID in
// requests.
const Bytes kUid = {0xE2, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
// UID fields of the EPC request (kEpcUid) and of the custom request (kCustomUid); each holds up to
// 96 bytes.
constexpr const char* kEpcUid = "03 10 113 00 96 00 00";
constexpr const char* kCustomUid = "03 10 116 00 96 00 00";

// Adds shortcuts that build a 0xB3 or 0xB4 request through the fixture's Build, returning both the
// length and the bytes.
class EpcCodec : public IsoCodecFixture {
protected:
    std::pair<int, Bytes> BuildB3(std::uint8_t command) {
        return Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB3(command, out); });
    }
    std::pair<int, Bytes> BuildB4(std::uint8_t command) {
        return Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB4(command, out); });
    }
};

// As in the other test file, except that here a nonzero error is compared exactly and, on success,
// only the bytes are compared, not the length.
struct BuildCase {
    const char* name;
    std::uint8_t command;
    Fields fields;
    Bytes expected;  // empty with `error`
    int error = 0;
};

// The entry is added once and the reader is not reset, so fields set by one case stay set for the
// cases after it.
TEST_F(EpcCodec, EpcRequestsByCommandAndMode) {
    AddEntry(kUid, 0x03);
    const std::vector<BuildCase> cases = {
        {"read words, not addressed, bank part with access data",
         0x26,
         {{"03 10 27 01 01 00 00", {0x20}},
          {"03 10 28 01 01 00 00", {0x81}},
          {"03 10 32 00 01 00 00", {2}},
          {"03 10 32 01 31 00 00", {0xAA, 0xBB}},
          {"03 10 28 07 02 00 00", {0x12, 0x34}},
          {"03 10 28 09 01 00 00", {3}}},
         {0x26, 0x20, 0x81, 2, 0xAA, 0xBB, 0x12, 0x34, 3}},
        {"write words, addressed by 8 bytes",
         0x25,
         {{"03 10 27 01 01 00 00", {0x21}},
          {kEpcUid, kUid},
          {"03 10 28 01 01 00 00", {0x01}},
          {"03 10 28 07 02 00 00", {0x00, 0x02}},
          {"03 10 28 09 01 00 00", {1}},
          {"03 10 28 10 08 00 00", {0xCA, 0xFE}}},
         Cat({{0x25, 0x21}, kUid, {0x01, 0x00, 0x02, 1, 0xCA, 0xFE}})},
        {"words without the bank part", 0x25, {{"03 10 27 01 01 00 00", {0x00}}}, {}, -106},
        {"five words",
         0x26,
         {{"03 10 27 01 01 00 00", {0x20}},
          {"03 10 28 01 01 00 00", {0x01}},
          {"03 10 28 09 01 00 00", {5}}},
         {},
         -105},
        {"address mode 2", 0x30, {{"03 10 27 01 01 00 00", {0x02}}}, {}, -136},
        {"unknown command", 0x40, {{"03 10 27 01 01 00 00", {0x00}}}, {}, -106},
        {"custom data with the extra byte",
         0x18,
         {{"03 10 27 01 01 00 00", {0x08}},
          {"03 10 30 00 01 00 00", {2}},
          {"03 10 30 01 31 00 00", {7, 8}},
          {"03 10 28 26 01 00 00", {0x55}}},
         {0x18, 0x08, 2, 7, 8, 0x55}},
        {"select of type 0x89",
         0x22,
         {{"03 10 27 01 01 00 00", {0x00}},
          {"03 10 28 06 01 00 00", {0x89}},
          {"03 10 31 00 01 00 00", {2}},
          {"03 10 31 01 31 00 00", {1, 2}}},
         {0x22, 0x00, 0x89, 2, 1, 2, 0x00}},
        {"read EPC memory",
         0x31,
         {{"03 10 27 01 01 00 00", {0x00}},
          {"03 10 29 04 01 00 00", {4}},
          {"03 10 29 05 01 00 00", {1}},
          {"03 10 29 06 01 00 00", {6}},
          {"03 10 29 07 01 00 00", {2}},
          {"03 10 29 08 02 00 00", {0x01, 0x02}},
          {"03 10 29 10 01 00 00", {9}},
          {"03 10 29 11 01 00 00", {10}}},
         {0x31, 0x00, 4, 0x00, 1, 6, 2, 0x01, 0x02, 9, 10}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.fields);
        auto [length, request] = BuildB3(c.command);
        // When error is nonzero, only the length is checked; the request bytes of a refused build
        // are never compared.
        if (c.error != 0) {
            EXPECT_EQ(length, c.error);
        } else {
            EXPECT_EQ(request, c.expected);
        }
    }
}

// The 20-byte serial holds 1 to 20; PC word 0x30 gives a 12-byte EPC, so the TID is bytes 13 to
// 20.
TEST_F(EpcCodec, EpcWithTidIsAddressedByItsTidOrRefused) {
    // A PC word of 0x30 says the EPC takes 12 bytes; the 8 bytes after it are the TID.
    Bytes serial(20);
    for (std::size_t i = 0; i < serial.size(); ++i) {
        serial[i] = static_cast<std::uint8_t>(i + 1);
    }
    QSDM_IsoTableItem& entry = AddEntry(serial, 0x84);
    entry.informationByte = 2;
    entry.protocolControlWord = {0x30, 0x00};
    Set({{"03 10 27 01 01 00 00", {0x11}},
         {"03 10 28 00 01 00 00", {20}},
         {kEpcUid, serial},
         {"03 10 29 00 01 00 00", {0}}});
    auto [length, request] = BuildB3(0x30);
    // Checks that at least 11 bytes were returned before comparing the first 11: the command, mode
    // 0x11, TID length 8 and the 8 TID bytes.
    ASSERT_GT(length, 11);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 11),
              Cat({{0x30, 0x11, 8}, Bytes(serial.begin() + 12, serial.end())}));

    // With the same EPC as the whole 8-byte UID there is no TID.
    const Bytes shortSerial(serial.begin(), serial.begin() + 8);
    // A second entry with the same PC word but only 8 bytes; an EPC of 12 bytes leaves nothing for
    // a TID, so the build in mode 0x01 must fail.
    QSDM_IsoTableItem& shortEntry = AddEntry(shortSerial, 0x84);
    shortEntry.informationByte = 2;
    shortEntry.protocolControlWord = {0x30, 0x00};
    Set({{"03 10 27 01 01 00 00", {0x01}}, {kEpcUid, shortSerial}});
    EXPECT_EQ(BuildB3(0x30).first, kQsdmErrTidMissing);
}

TEST_F(EpcCodec, WriteBlocksSendsTheEntrysWriteArea) {
    // Block size 2 with writeData bytes 2 and 3 set: these are the two bytes of block 1.
    QSDM_IsoTableItem& entry = AddEntry(kUid, 0x84);
    entry.blockSize = 2;
    entry.writeData[2] = 0xAB;
    entry.writeData[3] = 0xCD;
    Set({{"03 10 27 01 01 00 00", {0x00}},
         {"03 10 28 03 01 00 00", {1}},
         {"03 10 28 04 01 00 00", {1}}});
    auto [length, request] = BuildB3(0x24);
    ASSERT_GT(length, 5);
    // Block 1 of two bytes, sent most significant byte first.
    EXPECT_EQ(request, (Bytes{0x24, 0x00, 1, 1, 2, 0xCD, 0xAB}));
    // The builder writes the block size it used, 2, back into this field.
    EXPECT_EQ(Field("03 10 28 05 01 00 00", 1), Bytes{2});
}

// A reader that builds the block write and the word commands its own way: each variant
// appends its own marker and notes where it was asked to write and for which entry.
class OwnVariantsReader : public TestReader {
public:
    // One variant call: which variant ran, the buffer position it was given, and the entry index
    // it was passed.
    struct Call {
        int variant;
        int position;
        int entryIndex;  // -1 for the word commands, which name no entry
        // Defaulted equality lets the test compare the recorded calls with a vector of expected
        // calls in one assertion.
        bool operator==(const Call&) const = default;
    };

    int BuildRequest0xB3Variant1(std::uint8_t* request, int position, int entryIndex) override {
        return Append(1, request, position, entryIndex);
    }
    int BuildRequest0xB3Variant2(std::uint8_t* request, int position) override {
        return Append(2, request, position, -1);
    }
    int BuildRequest0xB3Variant3(std::uint8_t* request, int position) override {
        return Append(3, request, position, -1);
    }

    // Every variant call in order; the test clears this before each build.
    std::vector<Call> calls;

private:
    // Records the call, writes 0xA0 + variant at the given position and returns the position + 1
    // as the new request length, so variant 1 ends the request with 0xA1.
    int Append(int variant, std::uint8_t* request, int position, int entryIndex) {
        calls.push_back({variant, position, entryIndex});
        request[position] = static_cast<std::uint8_t>(0xA0 + variant);
        return position + 1;
    }
};

using EpcVariants = IsoCodecFixtureOf<OwnVariantsReader>;

// kUid is the second entry (index 1), so the block variant must be given index 1 when the request
// is addressed.
TEST_F(EpcVariants, ASubclassBuildsTheBlockAndWordCommandsItsOwnWay) {
    AddEntry({1, 1, 1, 1, 1, 1, 1, 1}, 0x03);
    AddEntry(kUid, 0x03);
    Set({{kEpcUid, kUid}});
    struct Case {
        std::uint8_t command;
        std::uint8_t mode;
        Bytes request;
        OwnVariantsReader::Call call;
    };
    // In mode 0x00 the variant starts writing at position 2, after the command and mode bytes; in
    // mode 0x01 it starts at 10, after the 8 UID bytes as well.
    const Case cases[] = {
        {0x24, 0x00, {0x24, 0x00, 0xA1}, {1, 2, 0}},
        {0x24, 0x01, Cat({{0x24, 0x01}, kUid, {0xA1}}), {1, 10, 1}},
        {0x25, 0x00, {0x25, 0x00, 0xA2}, {2, 2, -1}},
        {0x25, 0x01, Cat({{0x25, 0x01}, kUid, {0xA2}}), {2, 10, -1}},
        {0x26, 0x01, Cat({{0x26, 0x01}, kUid, {0xA3}}), {3, 10, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "command " << std::hex << +c.command << " mode " << +c.mode);
        Set({{"03 10 27 01 01 00 00", {c.mode}}});
        // Clears the earlier calls so that each build must cause exactly one variant call.
        reader_.calls.clear();
        const auto [length, request] =
            Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB3(c.command, out); });
        EXPECT_EQ(length, static_cast<int>(c.request.size()));
        EXPECT_EQ(request, c.request);
        EXPECT_EQ(reader_.calls, std::vector{c.call});
    }
}

// The variants of the reader object itself write what BuildRequest0xB3 writes after the
// addressing, from wherever they are asked to, and refuse what they cannot use.
TEST_F(EpcCodec, TheVariantsAppendFromTheirPosition) {
    // The same block data as the write test, plus word fields, all sent unaddressed in mode 0x20.
    QSDM_IsoTableItem& entry = AddEntry(kUid, 0x84);
    entry.blockSize = 2;
    entry.writeData[2] = 0xAB;
    entry.writeData[3] = 0xCD;
    Set({{"03 10 27 01 01 00 00", {0x20}},
         {"03 10 28 01 01 00 00", {0x03}},
         {"03 10 28 02 02 00 00", {0x00, 0x01}},
         {"03 10 28 04 01 00 00", {1}},
         {"03 10 28 07 02 00 00", {0x00, 0x04}},
         {"03 10 28 09 01 00 00", {1}},
         {"03 10 28 10 08 00 00", {0xCA, 0xFE}}});
    // Tails that the base builder writes after the command and mode bytes: block write and word
    // header taken from the fields set above, and 0x25 also sends the two data bytes.
    const Bytes blocks = {0x03, 0x00, 0x01, 1, 2, 0xCD, 0xAB};
    const Bytes words = {0x03, 0x00, 0x04, 1};
    using Variant = std::function<int(std::uint8_t*, int)>;
    const std::vector<std::tuple<std::uint8_t, Variant, Bytes>> variants = {
        {0x24,
         [&](std::uint8_t* out, int at) { return reader_.BuildRequest0xB3Variant1(out, at, 0); },
         blocks},
        {0x25, [&](std::uint8_t* out, int at) { return reader_.BuildRequest0xB3Variant2(out, at); },
         Cat({words, {0xCA, 0xFE}})},
        {0x26, [&](std::uint8_t* out, int at) { return reader_.BuildRequest0xB3Variant3(out, at); },
         words},
    };
    for (const auto& [command, variant, tail] : variants) {
        SCOPED_TRACE(::testing::Message() << "command " << std::hex << +command);
        EXPECT_EQ(BuildB3(command).second, Cat({{command, 0x20}, tail}));
        // Started at position 5, a variant must leave the five 0xEE bytes before it untouched and
        // return 5 plus the length of its tail.
        const auto [length, request] = Build([&](std::uint8_t* out) { return variant(out, 5); });
        EXPECT_EQ(length, 5 + static_cast<int>(tail.size()));
        EXPECT_EQ(Bytes(request.begin(), request.begin() + 5), Bytes(5, 0xEE));
        EXPECT_EQ(Bytes(request.begin() + 5, request.end()), tail);

        EXPECT_EQ(variant(nullptr, 0), kQsdmErrNullPointer);
        Bytes room(65536);
        // Positions -1 and 65529 are both refused with out of range, even though the buffer has
        // 65536 bytes.
        EXPECT_EQ(variant(room.data(), -1), kQsdmErrParameterOutOfRange);
        EXPECT_EQ(variant(room.data(), 65529), kQsdmErrParameterOutOfRange);
    }
    Bytes room(65536);
    // Variant 1 also refuses an entry index of -1.
    EXPECT_EQ(reader_.BuildRequest0xB3Variant1(room.data(), 2, -1), kQsdmErrParameterOutOfRange);
}

// Each manufacturer has a builder and a parser of its own name: they serve their maker
// whatever code the protocol data holds, and they are what that code chooses.
TEST_F(EpcCodec, EachManufacturerHasItsNamedBuilderAndParser) {
    using R = QSDM_VRXReader;
    // For 0x04 and 0x16 the request starts with 0x5A from the command field 03 10 37 00, not with
    // the command argument; 0x36 starts with its argument 0xAA.
    const NamedCodecCase cases[] = {
        {0x04,
         &R::BuildRequest0xB4Mfr04,
         &R::StoreResponse0xB4Mfr04,
         0x03,
         {0x5A, 0x00, 0x88},
         0x06,
         {0x12, 0x34},
         "03 10 40 02 02 00 00",
         2},
        {0x16,
         &R::BuildRequest0xB4Mfr16,
         &R::StoreResponse0xB4Mfr16,
         0x01,
         {0x5A, 0x00, 0x46},
         0x00,
         {0xE0, 1, 2, 3, 4, 5, 6, 7},
         "03 10 40 19 12 00 00",
         8},
        {0x36,
         &R::BuildRequest0xB4Mfr36,
         &R::StoreResponse0xB4Mfr36,
         0xAA,
         {0xAA, 0x00, 0x82},
         0xAA,
         {0x56, 0x78},
         "03 10 85 13 02 00 00",
         2},
    };
    // Sets the command, mode and per-manufacturer bytes that the three expected requests are built
    // from.
    Set({{"03 10 37 00 01 00 00", {0x5A}},
         {"03 10 37 02 01 00 00", {0x00}},
         {"03 10 37 08 01 00 00", {0x88}},
         {"03 10 46 00 01 00 00", {0x46}},
         {"03 10 82 26 01 00 00", {0x82}}});
    for (const NamedCodecCase& c : cases) {
        ExpectNamedCodec(c, "03 10 37 01 01 00 00", &R::BuildRequest0xB4, &R::StoreResponse0xB4);
    }
}

// Cases run in order on the same reader, so manufacturer, mode and command fields carry over until
// a case overwrites them.
TEST_F(EpcCodec, CustomRequestsByManufacturerCommandAndMode) {
    AddEntry(kUid, 0x03);
    const std::vector<BuildCase> cases = {
        {"0x04 block read, addressed, bank part",
         0x00,
         {{"03 10 37 00 01 00 00", {0x00}},
          {"03 10 37 01 01 00 00", {0x04}},
          {"03 10 37 02 01 00 00", {0x21}},
          {kCustomUid, kUid},
          {"03 10 37 04 01 00 00", {0x03}},
          {"03 10 37 05 02 00 00", {0x01, 0x00}},
          {"03 10 37 07 01 00 00", {4}}},
         Cat({{0x00, 0x21}, kUid, {0x03, 0x01, 0x00, 4}})},
        {"0x04 block read in mode 0 sends no UID",
         0x00,
         {{"03 10 37 02 01 00 00", {0x00}}, {"03 10 37 06 01 00 00", {7}}},
         {0x00, 0x00, 7, 4}},
        {"0x04 command 0x04 in mode 1 sends no UID",
         0x04,
         {{"03 10 37 00 01 00 00", {0x04}}, {"03 10 37 02 01 00 00", {0x01}}},
         {0x04, 0x01}},
        {"0x04 unknown command", 0x09, {}, {}, -106},
        {"0x16 data, three bytes",
         0x02,
         {{"03 10 37 00 01 00 00", {0x02}},
          {"03 10 37 01 01 00 00", {0x16}},
          {"03 10 37 02 01 00 00", {0x02}},
          {"03 10 46 01 01 00 00", {3}},
          {"03 10 46 02 01 00 00", {5}},
          {"03 10 46 03 01 00 00", {6}},
          {"03 10 46 04 01 00 00", {7}},
          {"03 10 46 05 08 00 00", {1, 2, 3, 4, 5, 6, 7, 8}}},
         {0x02, 0x02, 3, 5, 6, 7, 1, 2, 3}},
        {"0x16 data, count 0 sends all 8",
         0x02,
         {{"03 10 46 01 01 00 00", {0}}},
         {0x02, 0x02, 0, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"0x16 data over its field", 0x02, {{"03 10 46 01 01 00 00", {9}}}, {}, -105},
        {"0x36 takes the command argument, 0xAF with data",
         0xAF,
         {{"03 10 37 00 01 00 00", {0x00}},
          {"03 10 37 01 01 00 00", {0x36}},
          {"03 10 37 02 01 00 00", {0x00}},
          {"03 10 83 13 01 00 00", {0xA2}},
          {"03 10 83 14 08 00 00", {9, 8, 7}}},
         {0xAF, 0x00, 0xA2, 9, 8}},
        {"0x36 0xAF over its field", 0xAF, {{"03 10 83 13 01 00 00", {0xAF}}}, {}, -105},
        {"0x36 0xAC",
         0xAC,
         {{"03 10 83 08 02 00 00", {1, 2}}, {"03 10 83 10 02 00 00", {3, 4}}},
         {0xAC, 0x00, 1, 2, 3, 4}},
        {"0x36 outside its commands", 0xB0, {}, {}, -106},
        {"another manufacturer", 0xA0, {{"03 10 37 01 01 00 00", {0x05}}}, {}, -118},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.fields);
        auto [length, request] = BuildB4(c.command);
        if (c.error != 0) {
            EXPECT_EQ(length, c.error);
        } else {
            EXPECT_EQ(request, c.expected);
        }
    }
}

// One 0xB4 answer: the manufacturer and command, the fields to set, the result expected, and on
// success the field that must then read as stored.
struct StoreCase {
    const char* name;
    std::uint8_t manufacturer;
    std::uint8_t command;
    Fields fields;
    Bytes answer;
    int result;
    const char* field = nullptr;  // checked when the store succeeds
    Bytes stored = {};
};

// The 12-byte field 03 10 40 19 takes UIDs; answers beginning 0xE0 store 8 bytes with the rest
// zero, answers beginning 0xE2 store 12, a 0xE2 answer cut to 8 fails, and 0x11 is refused as an
// unknown kind.
TEST_F(EpcCodec, CustomAnswersStoredOrRefusedWhole) {
    const Bytes uid12 = {0xE2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<StoreCase> cases = {
        {"0x04 0x06", 0x04, 0x06, {}, {0x12, 0x34}, 0, "03 10 40 02 02 00 00", {0x12, 0x34}},
        {"0x04 0x06 short", 0x04, 0x06, {}, {0x12}, -109},
        {"0x16 UID of 8",
         0x16,
         0x00,
         {},
         {0xE0, 1, 2, 3, 4, 5, 6, 7},
         0,
         "03 10 40 19 12 00 00",
         {0xE0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0}},
        {"0x16 UID of 12", 0x16, 0x00, {}, uid12, 0, "03 10 40 19 12 00 00", uid12},
        {"0x16 UID of 12 cut at 8", 0x16, 0x00, {}, Bytes(uid12.begin(), uid12.begin() + 8), -109},
        {"0x16 unknown UID kind", 0x16, 0x00, {}, Bytes(8, 0x11), -118},
        {"0x16 values after a UID of 10",
         0x16,
         0x01,
         {{"03 10 46 00 01 00 00", {0x02}}},
         Cat({{0xE3, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x10, 0x11}}),
         0,
         "03 10 40 08 04 00 00",
         {0xE, 0xF, 0x10, 0x11}},
        {"0x16 values with the UID but short",
         0x16,
         0x01,
         {{"03 10 46 00 01 00 00", {0x02}}},
         Bytes{0xE3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xB},
         -109},
        {"0x16 data of the expected length",
         0x16,
         0x02,
         {{"03 10 46 02 01 00 00", {3}}},
         {7, 8, 9},
         0,
         "03 10 40 12 07 00 00",
         {7, 8, 9, 0, 0, 0, 0}},
        {"0x16 data of another length", 0x16, 0x02, {{"03 10 46 02 01 00 00", {3}}}, {7, 8}, -105},
        {"0x16 data over its field",
         0x16,
         0x02,
         {{"03 10 46 02 01 00 00", {9}}},
         Bytes(9, 1),
         -105},
        {"0x36 0xA8 of 9",
         0x36,
         0xA8,
         {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         0,
         "03 10 85 03 01 00 00",
         {9}},
        {"0x36 0xA8 of 10", 0x36, 0xA8, {}, Bytes(10, 1), -109},
        {"0x36 0xAF",
         0x36,
         0xAF,
         {},
         {1, 2, 3},
         0,
         "03 10 85 17 08 00 00",
         {1, 2, 3, 0, 0, 0, 0, 0}},
        {"0x36 0xAF over its field", 0x36, 0xAF, {}, Bytes(9, 1), -105},
        {"0x36 0xA3 short", 0x36, 0xA3, {}, Bytes(15, 1), -109},
        {"0x36 without a parser", 0x36, 0xB0, {}, {1}, -118},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.fields);
        // The manufacturer is set after the case fields, so it always matches the case whatever
        // the fields contain.
        Set({{"03 10 37 01 01 00 00", {c.manufacturer}}});
        Bytes before;
        // Takes a snapshot of the UID field before any refused store, which must leave it
        // unchanged.
        if (c.field != nullptr || c.result < 0) {
            before = Field("03 10 40 19 12 00 00", 12);
        }
        EXPECT_EQ(reader_.StoreResponse0xB4(c.command, c.answer.data(),
                                            static_cast<int>(c.answer.size())),
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(Field(c.field, static_cast<int>(c.stored.size())), c.stored);
        } else {
            EXPECT_EQ(Field("03 10 40 19 12 00 00", 12), before);
        }
    }
}

// The word-read command with 2 words expects 4 answer bytes: 4 bytes are stored and 3 bytes are
// refused.
TEST_F(EpcCodec, EpcAnswersOfWordReadAndBankRead) {
    Set({{"03 10 27 00 01 00 00", {0x26}}, {"03 10 28 09 01 00 00", {2}}});
    const Bytes words = {1, 2, 3, 4};
    EXPECT_EQ(reader_.StoreResponse0xB3(words.data(), 4), 0);
    EXPECT_EQ(Field("03 10 28 18 08 00 00", 4), words);
    EXPECT_EQ(reader_.StoreResponse0xB3(words.data(), 3), kQsdmErrNoProtocolData);

    // A bank read in mode 1 for an unknown UID takes a new entry with the UID searched.
    Set({{"03 10 27 00 01 00 00", {0x31}},
         {"03 10 27 01 01 00 00", {0x01}},
         {"03 10 28 00 01 00 00", {0}},
         {kEpcUid, kUid},
         {"03 10 29 05 01 00 00", {1}},
         {"03 10 29 06 01 00 00", {0}},
         {"03 10 29 07 01 00 00", {2}},
         {"03 10 29 08 02 00 00", {0, 1}}});
    const Bytes answer = {3, 0xA, 0xB, 0xC};
    // The first answer byte, 3, counts the data bytes that follow (0xA, 0xB, 0xC).
    ASSERT_EQ(reader_.StoreResponse0xB3(answer.data(), 4), 0);
    ASSERT_EQ(reader_.GetTableFill(kTableIso), 1);
    std::string serial;
    ASSERT_EQ(reader_.GetTableValue(0, kTableIso, TableDataId::SerialNumber, &serial), 0);
    EXPECT_EQ(serial.substr(0, 16), "E200112233445566");
    const int index = 0;
    // Those three bytes end up in read area 3 of the new entry, at offsets 16 to 18.
    const auto area = reader_.MutableTables().isoEntries()[index]->ReadArea(3);
    EXPECT_EQ(Bytes(area.begin() + 16, area.begin() + 19), (Bytes{0xA, 0xB, 0xC}));
    // An answer shorter than its own length byte stores nothing more.
    const Bytes cut = {5, 1, 2};
    EXPECT_EQ(reader_.StoreResponse0xB3(cut.data(), 3), kQsdmErrNoProtocolData);
    // The refused answer for the same UID adds no further entry.
    EXPECT_EQ(reader_.MutableTables().isoFill(), 1);
}

// Every EPC read answer but an empty one of kind 0 leads with its length byte, which is kept,
// and must hold as many bytes as that says, whatever the read kind.
TEST_F(EpcCodec, EpcReadAnswersKeepTheirLengthAndMustBeWhole) {
    struct Case {
        std::uint8_t kind;
        Bytes answer;
        int result;
        // The value the length field must read afterwards, whether the store succeeded or failed.
        int lengthKept;  // -1: the length field keeps its old value
    };
    const std::vector<Case> cases = {
        {0, {}, 0, -1},
        {1, {}, kQsdmErrNoProtocolData, -1},
        {2, {}, kQsdmErrNoProtocolData, -1},
        {2, {5, 1, 2}, kQsdmErrNoProtocolData, 5},
        {2, {2, 1, 2}, 0, 2},
        {3, {4, 1, 2, 3}, kQsdmErrNoProtocolData, 4},
        {0xFF, {0}, 0, 0},
        {0xFF, {1}, kQsdmErrNoProtocolData, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << +c.kind << ", " << c.answer.size() << " bytes");
        // The length field is preset to 0xEE on each pass so that a write by the parser can be
        // seen.
        Set({{"03 10 27 00 01 00 00", {0x31}},
             {"03 10 27 01 01 00 00", {0x00}},
             {"03 10 28 27 01 00 00", {0xEE}},
             {"03 10 29 05 01 00 00", {c.kind}},
             {"03 10 29 06 01 00 00", {0}}});
        // A byte past the answer, so that an empty answer still has a buffer.
        Bytes buffer = c.answer;
        buffer.push_back(0xCC);
        EXPECT_EQ(reader_.StoreResponse0xB3(buffer.data(), static_cast<int>(c.answer.size())),
                  c.result);
        // The first answer byte is kept even when the answer is refused: {5, 1, 2} fails but
        // leaves 5 in the field, and {2, 1, 2} succeeds and leaves 2.
        EXPECT_EQ(Field("03 10 28 27 01 00 00", 1)[0], c.lengthKept < 0 ? 0xEE : c.lengthKept);
    }
}

}  // namespace
