// Every reader command (apart from the configuration commands, which have their own tests)
// against the simulated reader: the request fields of memory 10 reach the reader as its
// request data, and the answer lands in the answer fields.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/reader/simulated_reader_fixture.h"

namespace {

using Fields = std::vector<std::pair<const char*, Bytes>>;

// A row runs one command, chosen by controlByte. The request fields are written into memory 10 by
// their address strings. expectedRequest is the data the simulated reader must receive, and answer
// is its reply under status 0. The stored fields are read back afterwards. An empty list or vector
// means nothing is set, sent or checked for that part.
struct CommandCase {
    std::uint8_t controlByte;
    Fields request;         // set in memory 10 before the command
    Bytes expectedRequest;  // what the reader receives
    Bytes answer;           // what it answers with status 0
    Fields stored;          // memory 10 afterwards
};

const std::vector<CommandCase>& Cases() {
    // The request is built from the field contents, not copied whole. For 0x18, a second field
    // starting with 0x3F yields 12 of its bytes, while one starting with 0xC0 yields 8. For 0xA3,
    // 0xAD and 0xAE, the one-byte field just before a longer field holds 4, 3 and 2, and exactly
    // that many bytes of the longer field are sent. For 0x88, the nine answer bytes are split into
    // a 7-byte field and a 2-byte field.
    static const std::vector<CommandCase> cases = {
        {0x18,
         {{"03 10 25 00 01 00 00", {0}},
          {"03 10 26 00 32 00 00", {0x3F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
          {"03 10 25 02 03 00 00", {0xA, 0xB, 0xC}}},
         {0, 0x3F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xA, 0xB, 0xC},
         {},
         {}},
        {0x18,
         {{"03 10 25 00 01 00 00", {0}},
          {"03 10 26 00 32 00 00", {0xC0, 1, 2, 3, 4, 5, 6, 7, 8}},
          {"03 10 25 02 03 00 00", {0xA, 0xB, 0xC}}},
         {0, 0xC0, 1, 2, 3, 4, 5, 6, 7, 0xA, 0xB, 0xC},
         {},
         {}},
        {0x1A, {}, {}, {}, {}},
        {0x1B, {}, {}, {}, {}},
        {0x1C, {}, {}, {}, {}},
        {0x31,
         {},
         {},
         {1, 2, 3, 4, 5, 6},
         {{"03 10 03 04 02 00 00", {1, 2}},
          {"03 10 03 06 02 00 00", {3, 4}},
          {"03 10 03 08 02 00 00", {5, 6}}}},
        {0x32, {}, {}, {}, {}},
        {0x33, {}, {}, {}, {}},
        {0x34, {}, {}, {}, {}},
        {0x35,
         {{"03 10 03 11 01 00 00", {1}},
          {"03 10 03 12 01 00 00", {2}},
          {"03 10 03 13 01 00 00", {3}},
          {"03 10 03 14 02 00 00", {0x12, 0x34}}},
         {1, 2, 3, 0x12, 0x34},
         {},
         {}},
        {0x52, {}, {}, {}, {}},
        {0x55, {}, {}, {}, {}},
        {0x63, {}, {}, {}, {}},
        {0x64, {{"03 10 03 10 01 00 00", {5}}}, {5}, {}, {}},
        {0x6A, {{"03 10 01 01 01 00 00", {0x81}}}, {0x81}, {}, {}},
        {0x6B,
         {{"03 10 19 16 01 00 00", {7}},
          {"03 10 19 19 01 00 00", {8}},
          {"03 10 19 20 02 00 00", {0xAB, 0xCD}}},
         {7, 8, 0xAB, 0xCD},
         {},
         {}},
        {0x6C, {{"03 10 02 03 06 00 00", {1, 2, 3, 4, 5, 6}}}, {1, 2, 3, 4, 5, 6}, {}, {}},
        {0x6D, {}, {}, {9, 8, 7, 6, 5, 4}, {{"03 10 02 03 06 00 00", {9, 8, 7, 6, 5, 4}}}},
        {0x6F, {}, {}, {}, {}},
        {0x71,
         {{"03 10 04 01 02 00 00", {0, 1}},
          {"03 10 04 03 02 00 00", {0, 2}},
          {"03 10 04 05 02 00 00", {0, 3}},
          {"03 10 04 07 02 00 00", {1, 4}}},
         {0, 1, 0, 2, 0, 3, 1, 4},
         {},
         {}},
        {0x72,
         {{"03 10 34 00 01 00 00", {1}},
          {"03 10 34 01 01 00 00", {2}},
          {"03 10 34 02 08 00 00", {1, 2, 3, 4, 5, 6, 7, 8}}},
         {1, 2, 1, 2, 3, 4, 5, 6, 7, 8},
         {},
         {}},
        {0x74, {}, {}, {0x5A}, {{"03 10 01 00 01 00 00", {0x5A}}}},
        {0x75, {}, {}, {0x12, 0x34}, {{"03 10 01 06 02 00 00", {0x12, 0x34}}}},
        {0x76,
         {{"03 10 02 14 01 00 00", {3}}},
         {3},
         {1, 0xA, 0xB, 0xC, 0xD, 0xE},
         {{"03 10 02 15 05 00 00", {0xA, 0xB, 0xC, 0xD, 0xE}}}},
        {0x82, {{"03 10 01 04 01 00 00", {0x85}}}, {0x85}, {}, {}},
        {0x83, {{"03 10 01 05 01 00 00", {0x06}}}, {0x06}, {}, {}},
        {0x85, {{"03 10 03 00 04 00 00", {1, 2, 3, 4}}}, {1, 2, 3, 4}, {}, {}},
        {0x86, {}, {}, {4, 3, 2, 1}, {{"03 10 03 00 04 00 00", {4, 3, 2, 1}}}},
        {0x87,
         {{"03 10 22 00 01 00 00", {20}},
          {"03 10 22 01 01 00 00", {24}},
          {"03 10 22 02 01 00 00", {12}},
          {"03 10 22 03 01 00 00", {31}},
          {"03 10 22 04 01 00 00", {1}},
          {"03 10 22 05 01 00 00", {23}},
          {"03 10 22 06 01 00 00", {59}},
          {"03 10 22 07 02 00 00", {0x03, 0xE7}}},
         {20, 24, 12, 31, 1, 23, 59, 0x03, 0xE7},
         {},
         {}},
        {0x88,
         {},
         {},
         {20, 25, 1, 2, 0, 13, 14, 0x01, 0xF4},
         {{"03 10 22 00 07 00 00", {20, 25, 1, 2, 0, 13, 14}},
          {"03 10 22 07 02 00 00", {0x01, 0xF4}}}},
        {0x8C,
         {{"03 10 01 21 01 00 00", {2}},
          {"03 10 01 22 01 00 00", {0}},
          {"03 10 01 23 01 00 00", {1}},
          {"03 10 01 24 02 00 00", {0, 3}},
          {"03 10 01 26 01 00 00", {4}}},
         {2, 0, 1, 0, 3, 4},
         {},
         {}},
        {0xA0, {{"03 10 02 10 04 00 00", {9, 8, 7, 6}}}, {9, 8, 7, 6}, {}, {}},
        {0xA2,
         {{"03 10 06 00 01 00 00", {1}},
          {"03 10 06 01 01 00 00", {2}},
          {"03 10 06 02 06 00 00", {1, 2, 3, 4, 5, 6}}},
         {1, 2, 1, 2, 3, 4, 5, 6},
         {},
         {}},
        {0xA3,
         {{"03 10 21 00 01 00 00", {1}},
          {"03 10 21 01 01 00 00", {2}},
          {"03 10 21 02 01 00 00", {3}},
          {"03 10 21 03 01 00 00", {4}},
          {"03 10 21 04 24 00 00", {0xA, 0xB, 0xC, 0xD, 0xE}}},
         {1, 2, 3, 4, 0xA, 0xB, 0xC, 0xD},
         {},
         {}},
        {0xAD,
         {{"03 10 48 00 01 00 00", {1}},
          {"03 10 48 01 01 00 00", {2}},
          {"03 10 48 02 01 00 00", {3}},
          {"03 10 48 03 32 00 00", {0xA, 0xB, 0xC, 0xD}}},
         {1, 2, 3, 0xA, 0xB, 0xC},
         {},
         {}},
        {0xAE,
         {{"03 10 50 00 01 00 00", {0}},
          {"03 10 50 01 01 00 00", {2}},
          {"03 10 50 02 01 00 00", {2}},
          {"03 10 50 03 32 00 00", {0x55, 0xAA}}},
         {0, 2, 2, 0x55, 0xAA},
         {},
         {}},
    };
    // The function-local static is built once on first use and shared by every later call.
    return cases;
}

// The fixture adds nothing to SimulatedReaderTest. It only gives these tests their own suite name.
class ReaderCommandsTest : public SimulatedReaderTest {};

// All rows run against one reader started once, so memory 10 carries over from row to row.
TEST_F(ReaderCommandsTest, EachCommandSendsItsRequestFieldsAndStoresItsAnswer) {
    StartReader();
    for (const CommandCase& c : Cases()) {
        SCOPED_TRACE(::testing::Message() << "control byte 0x" << std::hex << int{c.controlByte});
        for (const auto& [ac, bytes] : c.request) {
            SetField(ac, bytes);
        }
        // The simulator is set to reply to this control byte with status 0x00 and the row's answer
        // bytes. This must happen before ExecuteCommand sends the request.
        Answer(c.controlByte, 0x00, c.answer);
        EXPECT_EQ(reader_.ExecuteCommand(c.controlByte), 0);
        // LastRequest returns the data of the last request the simulator received. Rows with an
        // empty expectedRequest therefore check that the command carries no data.
        EXPECT_EQ(LastRequest(), c.expectedRequest);
        for (const auto& [ac, bytes] : c.stored) {
            // The stored length comes from the expected bytes, so only that many bytes of the
            // field are compared. The streamed address string names the failing field.
            EXPECT_EQ(Field(ac, static_cast<int>(bytes.size())), bytes) << ac;
        }
    }
}

// Each refusal puts one out-of-range value into a field that its command needs: 2, 9, 25 and 33.
// The command must fail with -106 before anything is sent.
TEST_F(ReaderCommandsTest, RequestsThatCannotBeBuiltAreNotSent) {
    StartReader();
    struct Refusal {
        std::uint8_t controlByte;
        const char* ac;
        Bytes value;
        int error;
    };
    const Refusal refusals[] = {
        {0x18, "03 10 25 00 01 00 00", {2}, -106},
        {0x72, "03 10 34 01 01 00 00", {9}, -106},
        {0xA3, "03 10 21 03 01 00 00", {25}, -106},
        {0xAE, "03 10 50 02 01 00 00", {33}, -106},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(::testing::Message() << "control byte 0x" << std::hex << int{r.controlByte});
        SetField(r.ac, r.value);
        // The simulator's count for this control byte is taken before the call. An equal count
        // afterwards proves no request reached the reader.
        const int sent = simulator_->CommandCount(r.controlByte);
        EXPECT_EQ(reader_.ExecuteCommand(r.controlByte), r.error);
        EXPECT_EQ(reader_.GetLastErrorCode(), r.error);
        EXPECT_EQ(simulator_->CommandCount(r.controlByte), sent);
    }
}

// Command 0x65 is expected to set the reader type to 93 and the reader name. The answer is stored
// in memory 10, and byte 4 of it holds the type.
TEST_F(ReaderCommandsTest, SoftwareVersionSetsTheReaderType) {
    StartReader(93);
    EXPECT_EQ(reader_.ExecuteCommand(0x65), 0);
    EXPECT_EQ(reader_.GetReaderType(), 93u);
    EXPECT_STREQ(reader_.GetReaderName(), "RV VRX.GHW420");
    const Bytes version = Field("03 10 05 00 16 00 00", 16);
    EXPECT_EQ(version[4], 93);

    // An answer with data under status 0x84 still counts; a type without a row then fails.
    Bytes unknown(11, 0);
    unknown[4] = 0x7F;
    // Status 0x84 with data is still parsed. The unknown type 0x7F then fails with -122, yet its
    // byte already sits at "03 10 05 04", so storing the answer comes before the type check.
    Answer(0x65, 0x84, unknown);
    EXPECT_EQ(reader_.ExecuteCommand(0x65), -122);
    EXPECT_EQ(reader_.GetLastErrorCode(), -122);
    EXPECT_EQ(Field("03 10 05 04 01 00 00", 1), Bytes{0x7F});
}

// Page 0xFF reads all pages at once. Type 607 and pages 0x00 and 0x80 are recorded, while the
// 31-byte page field keeps the 0xEE filler written before the read.
TEST_F(ReaderCommandsTest, ReaderInformationPageByPageAndAllAtOnce) {
    StartReader(607);
    SetByte("03 10 20 00 01 00 00", 0xFF);
    SetField("03 10 20 01 31 00 00", Bytes(31, 0xEE));
    EXPECT_EQ(reader_.ExecuteCommand(0x66), 0);
    const ReaderInfo& info = reader_.GetReaderInfo();
    EXPECT_EQ(reader_.GetReaderType(), 607u);
    EXPECT_TRUE(info.WasRead(0x00));
    EXPECT_TRUE(info.WasRead(0x80));
    EXPECT_EQ(Field("03 10 20 01 31 00 00", 31), Bytes(31, 0xEE));

    // A single page, 0x12, is copied into the page field. Its first 8 bytes match rfcCpuInfo, and
    // byte 30, past the 30 page bytes, is 0.
    SetByte("03 10 20 00 01 00 00", 0x12);
    EXPECT_EQ(reader_.ExecuteCommand(0x66), 0);
    Bytes page = Field("03 10 20 01 31 00 00", 31);
    EXPECT_TRUE(std::equal(info.rfcCpuInfo, info.rfcCpuInfo + 8, page.begin()));
    EXPECT_EQ(page[30], 0);

    // Reading page 0x00 again writes the type's low byte into the version field: 607 = 0x25F,
    // giving 0x5F.
    SetByte("03 10 20 00 01 00 00", 0x00);
    EXPECT_EQ(reader_.ExecuteCommand(0x66), 0);
    EXPECT_EQ(Field("03 10 05 04 01 00 00", 1), Bytes{0x5F});
}

// A single-mode read sends only the mode byte. It stores the answer both in the diagnostic
// record's field for that mode and in memory 10 after the mode byte.
TEST_F(ReaderCommandsTest, DiagnosticDataOneModeOrAll) {
    StartReader();
    Bytes modeFour(30);
    modeFour[0] = 0x44;
    modeFour[1] = 0x45;
    Answer(0x6E, 0x00, modeFour);
    SetByte("03 10 07 00 01 00 00", 0x04);
    EXPECT_EQ(reader_.ExecuteCommand(0x6E), 0);
    EXPECT_EQ(LastRequest(), Bytes{0x04});
    EXPECT_EQ(reader_.GetDiagnosticInfo().mode04[0], 0x44);
    EXPECT_EQ(Field("03 10 07 01 31 00 00", 2), (Bytes{0x44, 0x45}));

    // Mode 0x21 sends its request byte.
    SetByte("03 10 07 00 01 00 00", 0x21);
    // Mode 0x21 is the case that appends this byte to the request, giving {0x21, 0x99}.
    SetByte("03 10 23 00 01 00 00", 0x99);
    EXPECT_EQ(reader_.ExecuteCommand(0x6E), 0);
    EXPECT_EQ(LastRequest(), (Bytes{0x21, 0x99}));

    // The all-modes answer is laid out as a count of 1, mode 0x01, then 30 bytes of 0x11, for 32
    // bytes in all.
    Bytes all{1, 0x01};
    all.resize(32, 0x11);
    Answer(0x6E, 0x84, all);
    SetByte("03 10 07 00 01 00 00", 0xFF);
    // Status 0x84 is returned as the result, not 0, and the data is still stored. mode01 is
    // filled, and mode04 from the earlier read is cleared.
    EXPECT_EQ(reader_.ExecuteCommand(0x6E), 0x84);
    const DiagnosticInfo& diagnostic = reader_.GetDiagnosticInfo();
    EXPECT_EQ(diagnostic.mode01[0], 0x11);
    EXPECT_EQ(diagnostic.mode04[0], 0);

    Answer(0x6E, 0x85, modeFour);
    SetByte("03 10 07 00 01 00 00", 0x04);
    // Under status 0x85 the mode 4 data is not stored, so mode04 stays 0.
    EXPECT_EQ(reader_.ExecuteCommand(0x6E), 0x85);
    EXPECT_EQ(diagnostic.mode04[0], 0);
}

}  // namespace
