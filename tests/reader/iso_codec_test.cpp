// The request builders and answer parsers of the transponder host commands (0xB0, 0xB1, 0xB2,
// 0xB5) on a reader object without a reader: the bytes each builder writes from the request
// fields and the ISO table, and what each parser stores, short answers included.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/error_codes.h"
#include "tests/reader/iso_codec_fixture.h"

namespace {

// Eight-byte UID used both as the ISO table entry's serial and as the request UID; kUidText is its
// hex text, which the serial read back from a new entry must start with.
const Bytes kUid = {0xE0, 0x04, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78};
constexpr const char* kUidText = "E004010012345678";
// Access constant of the request UID field; most build cases reset it to kUid so that addressed
// requests find the table entry.
constexpr const char* kUidField = "03 10 110 00 96 00 00";

using IsoCodec = IsoCodecFixture;

// One 0xB0 sub-command: the fields to set on top of what earlier cases left, and either the
// expected request or an error, where -1 means only that the length is negative.
struct BuildCase {
    const char* name;
    std::uint8_t subCommand;
    Fields fields;
    Bytes expected;  // empty with `error`
    int error = 0;
};

// Lays out an addressed request as head, the 8 UID bytes, then tail: WithUid({0x22, 0x01}, {0x05,
// 0x02}) is 12 bytes with the UID at offsets 2 to 9.
Bytes WithUid(Bytes head, Bytes tail) {
    head.insert(head.end(), kUid.begin(), kUid.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The reader is not reset between cases, so every field a case sets stays set for the cases after
// it; the expectations below rely on the mode byte field kMode being rewritten each time. With
// mode 0x58 all four option fields follow the mode byte, while with 0x08 only the count byte does,
// even though the two count bytes from the case before are still set.
TEST_F(IsoCodec, HostCommandRequestsBySubCommandAddressModeAndModeBits) {
    constexpr const char* kMode = "03 10 08 01 01 00 00";
    const std::vector<BuildCase> cases = {
        {"InventoryPlain", 0x01, {{kMode, {0x00}}}, {0x01, 0x00}},
        {"InventoryAllOptions",
         0x01,
         {{kMode, {0x58}},
          {"03 10 08 16 01 00 00", {0xAA}},
          {"03 10 09 07 01 00 00", {0xBB}},
          {"03 10 10 11 01 00 00", {0x02}},
          {"03 10 10 12 02 00 00", {0xC1, 0xC2}}},
         {0x01, 0x58, 0xAA, 0xBB, 0x02, 0xC1, 0xC2}},
        {"InventoryCountWithoutBytes",
         0x01,
         {{kMode, {0x08}}, {"03 10 10 11 01 00 00", {0x03}}},
         {0x01, 0x08, 0x03}},
        {"StayQuietAlwaysAddressed", 0x02, {{kMode, {0x00}}}, WithUid({0x02, 0x00}, {})},
        {"LockAddressed",
         0x22,
         {{kMode, {0x01}}, {"03 10 09 03 01 00 00", {5}}, {"03 10 09 04 01 00 00", {2}}},
         WithUid({0x22, 0x01}, {0x05, 0x02})},
        {"SecurityStatusExtendedWithoutAccessData",
         0x2C,
         {{kMode, {0x20}},
          {"03 10 09 01 01 00 00", {0x83}},
          {"03 10 09 02 02 00 00", {0x01, 0x02}},
          {"03 10 09 04 01 00 00", {3}}},
         {0x2C, 0x20, 0x83, 0x01, 0x02, 0x03}},
        {"ReadExtendedWithAccessData",
         0x23,
         {{kMode, {0x20}},
          {"03 10 09 01 01 00 00", {0x81}},
          {"03 10 24 00 01 00 00", {2}},
          {"03 10 24 01 31 00 00", {0xD1, 0xD2}},
          {"03 10 09 02 02 00 00", {0x00, 0x07}},
          {"03 10 09 04 01 00 00", {1}}},
         {0x23, 0x20, 0x81, 0x02, 0xD1, 0xD2, 0x00, 0x07, 0x01}},
        {"AccessDataLongerThanItsField",
         0x23,
         {{kMode, {0x20}}, {"03 10 09 01 01 00 00", {0x80}}, {"03 10 24 00 01 00 00", {32}}},
         {},
         kQsdmErrParameterOutOfRange},
        {"SelectWithUidLengthAndExtraByte",
         0x25,
         {{kMode, {0x51}},
          {"03 10 09 08 01 00 00", {0x77}},
          {"03 10 09 00 01 00 00", {4}},
          {kUidField, {1, 2, 3, 4}}},
         {0x25, 0x51, 0x77, 0x04, 1, 2, 3, 4}},
        {"SelectedModeSendsNoUid", 0x2B, {{kMode, {0x02}}}, {0x2B, 0x02}},
        {"SystemInformationAddressed", 0x2B, {{kMode, {0x01}}}, WithUid({0x2B, 0x01}, {})},
        {"ReadConfigurationWord",
         0xA0,
         {{kMode, {0x01}}, {"03 10 09 06 01 00 00", {3}}},
         WithUid({0xA0, 0x01}, {0x03})},
        {"OnlyModeByte", 0xC0, {{kMode, {0x07}}}, {0xC0, 0x07}},
        {"UnknownSubCommandSendsNothing", 0x55, {{kMode, {0x00}}}, {}},
        {"WriteInUnknownAddressMode", 0x24, {{kMode, {0x03}}}, {}, kQsdmErrUnknownAddressMode},
        {"ReadAddressedToAnUnknownUid",
         0x23,
         {{kMode, {0x01}}, {kUidField, {9, 9, 9, 9, 9, 9, 9, 9}}},
         {},
         -1},
    };
    // The UID has to be in the ISO table; the last case writes a UID that is not in the table and
    // expects a negative length.
    AddEntry(kUid);
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The UID field is restored on each pass because the last case overwrites it, and the
        // sub-command field is set to match the argument passed to the builder.
        Set({{kUidField, kUid}, {"03 10 08 00 01 00 00", {c.subCommand}}});
        Set(c.fields);
        // Build fills a 64 KiB buffer with 0xEE and cuts it to the returned length, so a zero or
        // negative length leaves an empty request; "UnknownSubCommandSendsNothing" is therefore
        // length 0 and no bytes.
        const auto [length, request] =
            Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB0(c.subCommand, out); });
        // -1 marks cases where only the sign of the result is known, not a particular error code.
        if (c.error == -1) {
            EXPECT_LT(length, 0);
        } else if (c.error != 0) {
            EXPECT_EQ(length, c.error);
        } else {
            // The length is checked separately from the bytes, so a builder that returns a wrong
            // length but writes the right prefix still fails.
            EXPECT_EQ(length, static_cast<int>(c.expected.size()));
            EXPECT_EQ(request, c.expected);
        }
    }
}

// Block 1 holds 1, 2, 3, 4 with a block size of 4, and the request must end with address 1, count
// 1, size 4 and then the bytes reversed as 4, 3, 2, 1.
TEST_F(IsoCodec, WriteBlocksSendsTheEntrysWriteAreaMostSignificantByteFirst) {
    QSDM_IsoTableItem& entry = AddEntry(kUid);
    const Bytes block1 = {1, 2, 3, 4};
    ASSERT_EQ(
        reader_.SetTableValue(0, kTableIso, TableDataId::DataBlockToWrite, 1, block1.data(), 4), 0);
    // The block size is set on the entry after the data is stored; the builder takes the size from
    // the entry, not from any request field.
    entry.blockSize = 4;
    Set({{"03 10 08 00 01 00 00", {0x24}},
         {"03 10 08 01 01 00 00", {0x01}},
         {kUidField, kUid},
         {"03 10 09 03 01 00 00", {1}},
         {"03 10 09 04 01 00 00", {1}}});
    const auto [length, request] =
        Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB0(0x24, out); });
    EXPECT_EQ(request, WithUid({0x24, 0x01}, {0x01, 0x01, 0x04, 4, 3, 2, 1}));
    // The builder writes the block size it used back into this request field, so it reads 4
    // afterwards.
    EXPECT_EQ(Field("03 10 09 05 01 00 00", 1), Bytes{4});
}

// Serial of 16 bytes with PC word 0x30: the EPC covers the first 12 bytes and the last 4 (E2 80 11
// 05) are the TID.
TEST_F(IsoCodec, AddressedEpcWithTidIsAddressedByItsTid) {
    // The PC word's first byte 0x30 says the EPC takes 12 bytes; 4 TID bytes follow.
    Bytes serial = {0x30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xE2, 0x80, 0x11, 0x05};
    // Transponder type 0x84 and information byte 2 are set together with the PC word; this is the
    // entry whose serial the builder splits into EPC and TID.
    QSDM_IsoTableItem& entry = AddEntry(serial, 0x84);
    entry.informationByte = 2;
    entry.protocolControlWord = {0x30, 0x00};
    Set({{"03 10 08 00 01 00 00", {0x23}},
         {"03 10 08 01 01 00 00", {0x11}},
         {"03 10 09 00 01 00 00", {16}},
         {kUidField, serial},
         {"03 10 09 03 01 00 00", {0}},
         {"03 10 09 04 01 00 00", {1}}});
    auto [length, request] =
        Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB0(0x23, out); });
    // In mode 0x11 the UID is not sent; the TID length 4 and the 4 TID bytes take its place,
    // followed by block address 0 and count 1.
    EXPECT_EQ(request, (Bytes{0x23, 0x11, 0x04, 0xE2, 0x80, 0x11, 0x05, 0x00, 0x01}));
    // When the EPC takes every byte of the UID there is no TID to address.
    entry.protocolControlWord = {0x40, 0x00};
    // The same entry is reused with only its PC word changed, so the results are reassigned in
    // place instead of declaring new bindings.
    std::tie(length, request) =
        Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB0(0x23, out); });
    EXPECT_EQ(length, kQsdmErrTidMissing);
}

// Sub-command 0xA1 in mode 0x00 is refused as not supported, and the refusal is also recorded as
// the last error with a status byte of 0.
TEST_F(IsoCodec, ConfigurationWordWriteOnlyAddressedAndRecorded) {
    Set({{"03 10 08 00 01 00 00", {0xA1}}, {"03 10 08 01 01 00 00", {0x00}}});
    Bytes request(32);
    EXPECT_EQ(reader_.BuildRequest0xB0(0xA1, request.data()), kQsdmErrNotSupported);
    EXPECT_EQ(reader_.GetLastErrorCode(), kQsdmErrNotSupported);
    EXPECT_EQ(reader_.GetLastStatusByte(), 0);
    // A null request buffer gives the null-pointer error even for a sub-command that would
    // otherwise build a request.
    EXPECT_EQ(reader_.BuildRequest0xB0(0x01, nullptr), kQsdmErrNullPointer);
}

// A one-record inventory answer stored twice raises the fill to 2, so each answer adds its records
// to the table instead of replacing what is already there.
TEST_F(IsoCodec, InventoryAppendsAndReportsAnEmptyAnswer) {
    Set({{"03 10 08 00 01 00 00", {0x01}}, {"03 10 08 01 01 00 00", {0x00}}});
    const Bytes answer = {0x01, 0x03, 0x00, 0xE0, 0x04, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(reader_.StoreResponse0xB0(answer.data(), static_cast<int>(answer.size()), 0), 0);
    EXPECT_EQ(reader_.StoreResponse0xB0(answer.data(), static_cast<int>(answer.size()), 0), 0);
    EXPECT_EQ(reader_.GetTableFill(kTableIso), 2);
    // With no answer bytes the parser returns a nonzero status byte unchanged; with status 0 it
    // returns the no-protocol-data error and sets the field below to 0.
    EXPECT_EQ(reader_.StoreResponse0xB0(answer.data(), 0, 0x84), 0x84);
    EXPECT_EQ(reader_.StoreResponse0xB0(answer.data(), 0, 0x00), kQsdmErrNoProtocolData);
    EXPECT_EQ(Field("03 10 10 01 01 00 00", 1), Bytes{0});
    // A record cut short fails and keeps the entries before it.
    EXPECT_EQ(reader_.StoreResponse0xB0(answer.data(), 6, 0), kQsdmErrNoProtocolData);
    EXPECT_EQ(reader_.GetTableFill(kTableIso), 2);
}

// A parser given an answer shorter than its layout: -109 (or its own error) and nothing of
// the answer stored in the watched field.
struct ShortCase {
    // Names the case in the trace output of the loop.
    const char* name;
    Fields fields;
    // Runs one parser on the answer bytes and returns its result.
    std::function<int(TestReader&, const Bytes&)> parse;
    Bytes answer;
    // The result the parser must return for this short answer.
    int expected;
    const char* watched;  // a field that keeps its 0xEE
};

// Every parser here must refuse its short answer without touching the entry, the table fill or the
// watched field.
TEST_F(IsoCodec, ShortAnswersAreRefusedAndStoreNothing) {
    // Runs the 0xB0 parser with a status byte of 0, so the answer length alone decides the result.
    const auto b0 = [](TestReader& r, const Bytes& a) {
        return r.StoreResponse0xB0(a.data(), static_cast<int>(a.size()), 0);
    };
    const auto b1 = [](std::uint8_t sub) {
        return [sub](TestReader& r, const Bytes& a) {
            // An empty vector may have a null data(); the 0xB1 parser still gets a valid one-byte
            // buffer with length 0.
            static const std::uint8_t kNothing[1] = {};
            return r.StoreResponse0xB1(sub, a.empty() ? kNothing : a.data(),
                                       static_cast<int>(a.size()));
        };
    };
    // Runs the 0xB5 parser for one sub-command, with the manufacturer taken from the field each
    // case sets.
    const auto b5 = [](std::uint8_t sub) {
        return [sub](TestReader& r, const Bytes& a) {
            return r.StoreResponse0xB5(sub, a.data(), static_cast<int>(a.size()));
        };
    };
    const std::vector<ShortCase> cases = {
        {"SystemInformation12Bytes",
         {{"03 10 08 00 01 00 00", {0x2B}}, {"03 10 08 01 01 00 00", {0x00}}},
         b0,
         Bytes(12, 0x11),
         kQsdmErrNoProtocolData,
         nullptr},
        {"ReadBlocksMissingARecord",
         {{"03 10 08 00 01 00 00", {0x23}}, {"03 10 08 01 01 00 00", {0x00}}},
         b0,
         {2, 4, 0, 1, 2, 3, 4},
         kQsdmErrNoProtocolData,
         "03 10 10 02 01 00 00"},
        {"SecurityStatusShort",
         {{"03 10 08 00 01 00 00", {0x2C}}, {"03 10 08 01 01 00 00", {0x00}}},
         b0,
         {3, 0, 0},
         kQsdmErrNoProtocolData,
         "03 10 10 02 01 00 00"},
        {"ConfigurationWordShort",
         {{"03 10 08 00 01 00 00", {0xA0}}, {"03 10 08 01 01 00 00", {0x01}}, {kUidField, kUid}},
         b0,
         {1, 2, 3},
         kQsdmErrNoProtocolData,
         nullptr},
        {"SelectCardInformationShort",
         {{"03 10 08 00 01 00 00", {0x25}}, {"03 10 08 01 01 00 00", {0x21}}, {kUidField, kUid}},
         b0,
         {0x01, 1, 2, 3, 5, 9},
         kQsdmErrNoProtocolData,
         "03 10 10 06 01 00 00"},
        {"Mfr04A8",
         {{"03 10 11 02 01 00 00", {0x04}}},
         b1(0xA8),
         Bytes(11, 1),
         kQsdmErrNoProtocolData,
         "03 10 17 03 01 00 00"},
        {"Mfr17A2",
         {{"03 10 11 02 01 00 00", {0x17}}},
         b1(0xA2),
         Bytes(9, 1),
         kQsdmErrNoProtocolData,
         "03 10 17 17 01 00 00"},
        {"Mfr07A2Empty",
         {{"03 10 11 02 01 00 00", {0x07}}},
         b1(0xA2),
         {},
         kQsdmErrNoProtocolData,
         "03 10 17 16 01 00 00"},
        {"Mfr36A3",
         {{"03 10 11 02 01 00 00", {0x36}}},
         b1(0xA3),
         Bytes(15, 1),
         kQsdmErrBufferTooShort,
         "03 10 80 00 01 00 00"},
        {"Mfr05BlocksShort",
         {{"03 10 11 02 01 00 00", {0x05}}, {"03 10 11 01 01 00 00", {0x00}}},
         b1(0x10),
         {2, 4, 0, 1, 2, 3, 4},
         kQsdmErrNoProtocolData,
         "03 10 17 28 01 00 00"},
        {"SecondSetCardInfo",
         {{"03 10 14 00 01 00 00", {0x2B}}},
         [](TestReader& r, const Bytes& a) {
             return r.StoreResponse0xB2(a.data(), static_cast<int>(a.size()), 0);
         },
         Bytes(5, 1),
         kQsdmErrNoProtocolData,
         nullptr},
        {"CustomB5Signature",
         {{"03 10 86 01 01 00 00", {0x04}}},
         b5(0x3C),
         Bytes(31, 1),
         kQsdmErrNoProtocolData,
         "03 10 88 00 01 00 00"},
        {"CustomB5Serial",
         {{"03 10 86 01 01 00 00", {0x04}}},
         b5(0x60),
         Bytes(7, 1),
         kQsdmErrNoProtocolData,
         "03 10 87 12 01 00 00"},
        {"CustomB5BlocksShort",
         {{"03 10 86 01 01 00 00", {0x04}}},
         b5(0x3A),
         {2, 4, 1, 2, 3, 4},
         kQsdmErrNoProtocolData,
         "03 10 87 08 01 00 00"},
    };
    // The single entry has type 0x04; its afi byte is reset to 0xEE before each parse and checked
    // afterwards, along with a fill of 1, to show that no parser wrote to the entry or added a new
    // one.
    QSDM_IsoTableItem& entry = AddEntry(kUid, 0x04);
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Case fields stay set for later cases, in the same way as in the build test.
        Set(c.fields);
        if (c.watched != nullptr) {
            // Puts 0xEE in the watched field so that any write by the parser shows up as a changed
            // byte.
            Set({{c.watched, {0xEE}}});
        }
        entry.afi = 0xEE;
        EXPECT_EQ(c.parse(reader_, c.answer), c.expected);
        if (c.watched != nullptr) {
            EXPECT_EQ(Field(c.watched, 1), Bytes{0xEE});
        }
        EXPECT_EQ(entry.afi, 0xEE);
        EXPECT_EQ(reader_.GetTableFill(kTableIso), 1);
    }
}

// Entry 0 has a different UID, so an answer for the kUid set in the request UID field has to
// create a second entry.
TEST_F(IsoCodec, ManufacturerBlocksForAnUnknownUidAddAnEntry) {
    AddEntry({1, 1, 1, 1, 1, 1, 1, 1});
    Set({{"03 10 11 02 01 00 00", {0x05}},
         {"03 10 11 01 01 00 00", {0x01}},
         {"03 10 11 06 08 00 00", kUid},
         {"03 10 12 28 01 00 00", {10}}});
    // The answer has 3 and 4 at its head, then three records of a status byte and 4 data bytes;
    // block 10 at 4 bytes each puts the data at read bytes 40 to 51 and the statuses 1, 0, 1 at
    // security slots 10 to 12.
    const Bytes answer = {3, 4, 0x01, 1, 2, 3, 4, 0x00, 5, 6, 7, 8, 0x01, 9, 10, 11, 12};
    ASSERT_EQ(reader_.StoreResponse0xB1(0x10, answer.data(), static_cast<int>(answer.size())), 0);
    ASSERT_EQ(reader_.GetTableFill(kTableIso), 2);
    const QSDM_IsoTableItem& entry = *reader_.GetTransponderTables().isoEntries()[1];
    std::string serial;
    ASSERT_EQ(reader_.GetTableValue(1, kTableIso, TableDataId::SerialNumber, &serial), 0);
    EXPECT_EQ(serial.substr(0, 16), kUidText);
    EXPECT_EQ(Bytes(entry.securityStatus.begin() + 10, entry.securityStatus.begin() + 13),
              (Bytes{1, 0, 1}));
    EXPECT_EQ(Bytes(entry.readData.begin() + 40, entry.readData.begin() + 52),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // After the store, this manufacturer field reads 3, the first byte of the answer.
    EXPECT_EQ(Field("03 10 17 28 01 00 00", 1), Bytes{3});
}

// Mode 0x01 with a UID that is not in the table, and two head bytes 0x61 and 0x62, shared by all
// the builds below.
TEST_F(IsoCodec, ManufacturerRequestsByCodeAndHead) {
    AddEntry(kUid);
    Set({{"03 10 11 01 01 00 00", {0x01}},
         {"03 10 11 06 08 00 00", {9, 9, 9, 9, 9, 9, 9, 9}},
         {"03 10 12 26 01 00 00", {0x61}},
         {"03 10 12 27 01 00 00", {0x62}}});
    const auto build = [&](std::uint8_t manufacturer, std::uint8_t sub) {
        Set({{"03 10 11 02 01 00 00", {manufacturer}}});
        return Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB1(sub, out); });
    };
    // 0xA0 of manufacturer 0x04 never carries the UID; a plain head sends an unknown UID, a
    // searched head refuses it.
    EXPECT_EQ(build(0x04, 0xA0).second, (Bytes{0xA0, 0x01, 0x61, 0x62}));
    // 0xA2 of the same manufacturer sends the unknown UID 9 x 8 after the mode byte.
    EXPECT_EQ(build(0x04, 0xA2).second, (Bytes{0xA2, 0x01, 9, 9, 9, 9, 9, 9, 9, 9}));
    // Manufacturer 0x02 refuses 0xA0 with a negative length, since the UID it would have to send
    // is not in the table.
    EXPECT_LT(build(0x02, 0xA0).first, 0);
    // 0x03 is treated as a code with no manufacturer, so every sub-command is refused with not
    // supported.
    EXPECT_EQ(build(0x03, 0xA0).first, kQsdmErrNotSupported);
    EXPECT_EQ(build(0x04, 0x10).first, kQsdmErrNotSupported);
    // The refusal of 0x10 by manufacturer 0x04 is also kept as the last error code.
    EXPECT_EQ(reader_.GetLastErrorCode(), kQsdmErrNotSupported);
}

// Each manufacturer has a builder and a parser of its own name: they serve their maker
// whatever code the protocol data holds, and they are what that code chooses.
TEST_F(IsoCodec, EachManufacturerHasItsNamedBuilderAndParser) {
    using R = QSDM_VRXReader;
    // For each case: code, named builder and parser, build sub-command and expected request, store
    // sub-command, answer, and the field that must hold the first storedBytes bytes of that
    // answer.
    const NamedCodecCase cases[] = {
        {0x02,
         &R::BuildRequest0xB1Mfr02,
         &R::StoreResponse0xB1Mfr02,
         0xA6,
         {0xA6, 0x00, 0x4F, 0x50, 0x51, 0x52},
         0xA0,
         {0x21},
         "03 10 13 29 01 00 00",
         1},
        {0x04,
         &R::BuildRequest0xB1Mfr04,
         &R::StoreResponse0xB1Mfr04,
         0xB7,
         {0xB7, 0x00, 0x44},
         0xB2,
         {0x31, 0x32},
         "03 10 17 01 02 00 00",
         2},
        {0x05,
         &R::BuildRequest0xB1Mfr05,
         &R::StoreResponse0xB1Mfr05,
         0x10,
         {0x10, 0x00, 0x5C, 0x5D},
         0x10,
         {1, 2, 0x01, 0xAA, 0xBB},
         "03 10 17 28 01 00 00",
         1},
        {0x07,
         &R::BuildRequest0xB1Mfr07,
         &R::StoreResponse0xB1Mfr07,
         0xA4,
         {0xA4, 0x00, 0x40, 0x41, 0x42, 0x43},
         0xA2,
         {0x71},
         "03 10 17 16 01 00 00",
         1},
        {0x08,
         &R::BuildRequest0xB1Mfr08,
         &R::StoreResponse0xB1Mfr08,
         0xA1,
         {0xA1, 0x00, 0x6B},
         0xA6,
         {0x81},
         nullptr,
         0},
        {0x16,
         &R::BuildRequest0xB1Mfr16,
         &R::StoreResponse0xB1Mfr16,
         0xE4,
         {0xE4, 0x00, 0x56, 0x57, 0x58, 0x59},
         0xA0,
         {0x91},
         "03 10 17 15 01 00 00",
         1},
        {0x17,
         &R::BuildRequest0xB1Mfr17,
         &R::StoreResponse0xB1Mfr17,
         0xA4,
         {0xA4, 0x00, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71},
         0xA2,
         {0xA1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "03 10 17 17 01 00 00",
         1},
        {0x36,
         &R::BuildRequest0xB1Mfr36,
         &R::StoreResponse0xB1Mfr36,
         0xAC,
         {0xAC, 0x00, 0xD9, 0xDA, 0xDB, 0xDC},
         0xAA,
         {0xB1},
         "03 10 81 00 01 00 00",
         1},
    };
    // Request fields: byte k of block 12 is 0x40 + k, of block 13 0x60 + k, of block 79 0xC0 + k.
    Bytes pattern(96);
    // 96 bytes starting at 0x40 across three 32-byte blocks: byte 32 becomes 0x60, which is the
    // first byte of block 13.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<std::uint8_t>(0x40 + i);
    }
    // Block 79 gets 0xC0 + k so that requests which read from it are distinguishable from requests
    // that read from blocks 12 and 13.
    Bytes block79(32);
    for (std::size_t i = 0; i < block79.size(); ++i) {
        block79[i] = static_cast<std::uint8_t>(0xC0 + i);
    }
    // Mode 0x00 keeps every request unaddressed, so the expected requests contain no UID.
    Set({{"03 10 12 00 96 00 00", pattern},
         {"03 10 79 00 32 00 00", block79},
         {"03 10 11 01 01 00 00", {0x00}}});
    for (const NamedCodecCase& c : cases) {
        ExpectNamedCodec(c, "03 10 11 02 01 00 00", &R::BuildRequest0xB1, &R::StoreResponse0xB1);
        // Another maker's sub-command is refused and recorded.
        const std::uint8_t foreign = c.code == 0x36 ? 0xE4 : 0xAC;
        EXPECT_EQ(Build([&](std::uint8_t* out) { return (reader_.*c.build)(foreign, out); }).first,
                  kQsdmErrNotSupported);
        EXPECT_EQ(reader_.GetLastErrorCode(), kQsdmErrNotSupported);
    }
}

// Mode 0x01 and the UID for the second command set.
TEST_F(IsoCodec, SecondSetAndCustomRequests) {
    Set({{"03 10 14 01 01 00 00", {0x01}}, {"03 10 15 02 08 00 00", kUid}});
    const auto b2 = [&](std::uint8_t sub) {
        return Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB2(sub, out); });
    };
    const Bytes b1 = b2(0xB1).second;
    // The 0xB1 request is 20 bytes long and its last six bytes are zero.
    ASSERT_EQ(b1.size(), 20u);
    EXPECT_EQ(Bytes(b1.end() - 6, b1.end()), Bytes(6, 0));
    // 0xB0 is 5 bytes long in mode 0x01 and 10 bytes long in mode 0x08, so the mode byte changes
    // how much is sent.
    EXPECT_EQ(b2(0xB0).first, 5);
    Set({{"03 10 14 01 01 00 00", {0x08}}});
    EXPECT_EQ(b2(0xB0).first, 10);
    EXPECT_EQ(b2(0x77).first, kQsdmErrNotSupported);
    // 0xB1 of the second set is sent, but its answer is refused.
    Set({{"03 10 14 00 01 00 00", {0xB1}}});
    // An entry is added so that the refusal of the answer below cannot come from an empty table.
    AddEntry(kUid);
    const Bytes none = {0};
    EXPECT_EQ(reader_.StoreResponse0xB2(none.data(), 0, 0), kQsdmErrNotSupported);
    // 0xB5 serves manufacturer 0x04 only.
    Set({{"03 10 86 01 01 00 00", {0x16}}});
    EXPECT_EQ(Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB5(0x3C, out); }).first,
              kQsdmErrNotSupported);
    // For manufacturer 0x04, 0x1B is sent with the four bytes of this field straight after the
    // sub-command.
    Set({{"03 10 86 01 01 00 00", {0x04}}, {"03 10 86 02 04 00 00", {1, 2, 3, 4}}});
    EXPECT_EQ(Build([&](std::uint8_t* out) { return reader_.BuildRequest0xB5(0x1B, out); }).second,
              (Bytes{0x1B, 1, 2, 3, 4}));
}

}  // namespace
