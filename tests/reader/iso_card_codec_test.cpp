// The smart-card codecs of the reader object (0xC1, 0xC2, 0xC3): command data built from the
// temporary protocol data and the selected ISO entry, answers stored back, bounds of the
// entry's areas, short and long answers.

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <vector>

#include "datamodel/error_codes.h"
#include "datamodel/memory_image.h"
#include "tests/reader/iso_codec_fixture.h"

namespace {

// Serial number of the one ISO entry each test adds; the entry is the only place it is used.
const Bytes kSerial = {0xE0, 0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
// Three one-byte fields that most 0xC1 requests start with, written `abc` in the cases; the
// change-key request keeps only the first byte, 0xA1.
const Fields kHead = {{"03 10 41 06 01 00 00", {0xA1}},
                      {"03 10 41 07 01 00 00", {0xB1}},
                      {"03 10 41 08 01 00 00", {0xC1}}};
// Three-byte fields, most significant byte first as written here, yet sent least significant
// first: offset {0, 0, 2} goes out as 2, 0, 0.
constexpr const char* kOffset = "03 10 41 09 03 00 00";
constexpr const char* kLength = "03 10 41 12 03 00 00";
constexpr const char* kRecordSize = "03 10 41 18 03 00 00";
constexpr const char* kRecordCount = "03 10 41 21 03 00 00";
// Two-byte block number; 0xA8 and 0x38 requests take only the low byte of kLowBlock, e.g. {1, 5}
// sends 5.
constexpr const char* kBlock = "03 10 45 12 02 00 00";
constexpr const char* kLowBlock = "03 10 45 15 02 00 00";
constexpr const char* kCount = "03 10 45 14 01 00 00";

// Picks which of the three builder and storer pairs a case calls.
enum class Family { kC1, kC2, kC3 };

// One build case; `mode` is passed only to the 0xC3 builder, and `prefixOnly` is for requests too
// long to spell out whole.
struct BuildCase {
    const char* name;
    Family family;
    std::uint8_t command;
    Fields fields;
    Bytes expected;  // the whole command data, or only its start when `prefixOnly`
    int result = 0;  // the length expected, or an error
    std::uint8_t mode = 0;
    bool prefixOnly = false;
};

// Wraps the three 0xC1/0xC2/0xC3 builders and storers so table cases can name their family instead
// of the method.
class CardCodec : public IsoCodecFixture {
protected:
    // A selected card whose write data area holds 0, 1, 2, ... (mod 256).
    QSDM_IsoTableItem& SelectedCard() {
        // Without `isSelected` set, the entry-based commands fail, as
        // EntryCommandsNeedASelectedCard shows.
        QSDM_IsoTableItem& entry = AddEntry(kSerial, 0x04);
        entry.flags.isSelected = 1;
        // Byte n of the write area is n mod 256, so expected write data is a Counting run starting
        // at the offset's low byte: offset 0x1F38 (7992) gives 0x38, 0x39, 0x3A.
        std::iota(entry.writeData.begin(), entry.writeData.end(), std::uint8_t{0});
        return entry;
    }
    // Hands the chosen builder an output buffer through the fixture's Build, which pairs the
    // builder's result with the request bytes compared below.
    std::pair<int, Bytes> BuildOf(const BuildCase& c) {
        return Build([&](std::uint8_t* out) {
            switch (c.family) {
                case Family::kC1:
                    return reader_.BuildRequest0xC1(c.command, out);
                case Family::kC2:
                    return reader_.BuildRequest0xC2(c.command, out);
                // kC3 falls here, the only family that takes the case's mode.
                default:
                    return reader_.BuildRequest0xC3(c.command, c.mode, out);
            }
        });
    }
    // Returns the storer's status; the answer's size is passed as its length, so short and long
    // answers are tested by size alone.
    int Store(Family family, std::uint8_t command, const Bytes& answer) {
        const int length = static_cast<int>(answer.size());
        switch (family) {
            case Family::kC1:
                return reader_.StoreResponse0xC1(command, answer.data(), length);
            case Family::kC2:
                return reader_.StoreResponse0xC2(command, answer.data(), length);
            default:
                return reader_.StoreResponse0xC3(command, answer.data(), length);
        }
    }
};

// Consecutive bytes from `first`, wrapping past 0xFF since the elements are uint8_t.
Bytes Counting(std::uint8_t first, int count) {
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST_F(CardCodec, CommandDataByCardCommand) {
    SelectedCard();
    // The head fields, like every case's fields below, are never reset, so a case inherits all
    // fields set before it.
    Set(kHead);
    const Bytes abc = {0xA1, 0xB1, 0xC1};
    // Expected results are request lengths: head 3 plus the data, e.g. 3 + 9 = 12 for the file
    // write of offset 2 and length 3, whose data ends with write-area bytes 2, 3, 4.
    const std::vector<BuildCase> cases = {
        {"C1 value, 4 bytes LSB first",
         Family::kC1,
         0x0C,
         {{"03 10 41 24 04 00 00", {1, 2, 3, 4}}},
         Cat({abc, {4, 3, 2, 1}}),
         7},
        {"C1 settings as stored",
         Family::kC1,
         0x5F,
         {{"03 10 42 00 02 00 00", {0x12, 0x34}}},
         Cat({abc, {0x12, 0x34}}),
         5},
        {"C1 file write from the entry's write area",
         Family::kC1,
         0x3D,
         {{kOffset, {0, 0, 2}}, {kLength, {0, 0, 3}}},
         Cat({abc, {2, 0, 0, 3, 0, 0, 2, 3, 4}}),
         12},
        {"C1 file write ending at 8192",
         Family::kC1,
         0x3D,
         {{kOffset, {0, 0x1F, 0x38}}, {kLength, {0, 0, 200}}},
         Cat({abc, {0x38, 0x1F, 0, 200, 0, 0}, Counting(0x38, 3)}),
         209,
         0,
         true},
        {"C1 file write beyond 8192",
         Family::kC1,
         0x3D,
         {{kOffset, {0, 0x1F, 0x40}}, {kLength, {0, 0, 200}}},
         {},
         kQsdmErrArrayBoundary},
        {"C1 records, three numbers LSB first",
         Family::kC1,
         0xBB,
         {{"03 10 41 15 03 00 00", {0, 0, 1}}, {kRecordSize, {0, 1, 2}}, {kRecordCount, {3, 0, 0}}},
         Cat({abc, {1, 0, 0, 2, 1, 0, 0, 0, 3}}),
         12},
        {"C1 change key",
         Family::kC1,
         0xC4,
         {{"03 10 42 03 01 00 00", {0x05}},
          {"03 10 42 05 01 00 00", {16}},
          {"03 10 42 06 24 00 00", Bytes(24, 0x11)},
          {"03 10 43 00 24 00 00", Bytes(24, 0x22)},
          {"03 10 42 04 01 00 00", {0x07}}},
         Cat({{0xA1, 0x05, 16}, Bytes(24, 0x11), Bytes(24, 0x22), {0x07}}),
         52},
        {"C1 change key, key longer than 24",
         Family::kC1,
         0xC4,
         {{"03 10 42 05 01 00 00", {25}}},
         {},
         kQsdmErrArrayBoundary},
        {"C1 unknown card command builds nothing", Family::kC1, 0x99, {}, {}, 0},
        {"C2 read, block number LSB first",
         Family::kC2,
         0x30,
         {{kBlock, {1, 2}}, {kCount, {4}}},
         {2, 1, 4},
         3},
        {"C2 0x38, low byte of the block number",
         Family::kC2,
         0x38,
         {{kLowBlock, {1, 5}}, {kCount, {4}}},
         {5, 4},
         2},
        {"C2 count within its field",
         Family::kC2,
         0x70,
         {{"03 10 45 03 02 00 00", {0x40, 0x01}},
          {"03 10 45 05 01 00 00", {2}},
          {"03 10 45 06 06 00 00", {0xD0, 0xD1}},
          {"03 10 45 02 01 00 00", {0x09}}},
         {0x01, 0x40, 2, 0xD0, 0xD1, 0x09},
         6},
        {"C2 count beyond its field",
         Family::kC2,
         0x70,
         {{"03 10 45 05 01 00 00", {7}}},
         {},
         kQsdmErrParameterOutOfRange},
        {"C2 block write from (b AND 0xFF) x 16",
         Family::kC2,
         0xA0,
         {{kBlock, {1, 2}}, {kCount, {2}}},
         Cat({{2, 1, 2}, Counting(32, 32)}),
         35},
        {"C2 0xA8 up to 8192",
         Family::kC2,
         0xA8,
         {{kBlock, {1, 0xFF}}, {kCount, {1}}},
         Cat({{0xFF, 1}, Counting(0xF0, 16)}),
         18},
        {"C2 0xA8 beyond 8192",
         Family::kC2,
         0xA8,
         {{kBlock, {2, 0}}, {kCount, {1}}},
         {},
         kQsdmErrArrayBoundary},
        {"C2 unknown card command", Family::kC2, 0x50, {}, {}, kQsdmErrNotSupported},
        {"C3 prefix of mode bit 0",
         Family::kC3,
         0x60,
         {{"03 10 75 02 01 00 00", {0x75}},
          {"03 10 75 03 01 00 00", {0x76}},
          {"03 10 76 00 01 00 00", {0xEE}}},
         {0x75, 0x76, 0xEE},
         3,
         0x01},
        {"C3 unknown card command sends only the prefix",
         Family::kC3,
         0x99,
         {{"03 10 75 02 01 00 00", {0x75}}, {"03 10 75 03 01 00 00", {0x76}}},
         {0x75, 0x76},
         2,
         0x01},
        {"C3 option 2, the length counts itself",
         Family::kC3,
         0x5C,
         {{"03 10 76 00 01 00 00", {0xE1}},
          {"03 10 76 24 01 00 00", {2}},
          {"03 10 78 00 20 00 00", {3, 0xAA, 0xBB}}},
         {0xE1, 2, 3, 0xAA, 0xBB},
         5},
        {"C3 option 2 longer than 20",
         Family::kC3,
         0x5C,
         {{"03 10 76 24 01 00 00", {2}}, {"03 10 78 00 20 00 00", {21}}},
         {},
         kQsdmErrParameterOutOfRange},
        {"C3 unknown option",
         Family::kC3,
         0x5C,
         {{"03 10 76 24 01 00 00", {3}}},
         {},
         kQsdmErrParameterOutOfRange},
        {"C3 0xCA with both option bits",
         Family::kC3,
         0xCA,
         {{"03 10 76 00 01 00 00", {0x03}},
          {"03 10 41 02 03 00 00", {0x10, 0x20, 0x30}},
          {"03 10 76 03 01 00 00", {0x40}},
          {"03 10 76 04 01 00 00", {0x50}},
          {"03 10 76 05 02 00 00", {0x60, 0x61}},
          {"03 10 76 07 01 00 00", {2}},
          {"03 10 76 08 16 00 00", {0x70, 0x71}}},
         {0x03, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x61, 2, 0x70, 0x71},
         11},
        {"C3 0xFA with mode bit 0 and data longer than 16",
         Family::kC3,
         0xFA,
         {{"03 10 75 08 01 00 00", {17}}},
         {},
         kQsdmErrParameterOutOfRange,
         0x01},
        {"C3 0xFA without mode bit 0",
         Family::kC3,
         0xFA,
         {{"03 10 41 05 01 00 00", {0x55}}},
         {0x55, 0xA1},
         2},
    };
    // Cases depend on their order: "key longer than 24" and "count beyond its field" each change
    // one field and rely on the rest staying from the case before.
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.fields);
        const auto [result, request] = BuildOf(c);
        EXPECT_EQ(result, c.result);
        // Only the first bytes are checked for the 209-byte request; its tail is 200 write-area
        // bytes ending exactly at offset 8192 (7992 + 200).
        if (c.prefixOnly) {
            ASSERT_GE(request.size(), c.expected.size());
            EXPECT_EQ(Bytes(request.begin(), request.begin() + c.expected.size()), c.expected);
        } else {
            EXPECT_EQ(request, c.expected);
        }
    }
}

TEST_F(CardCodec, EntryCommandsNeedASelectedCard) {
    // The entry is added but not selected.
    AddEntry(kSerial, 0x04);
    // 0xC3 needs it for every command, 0xC1 only for its file writes and answers.
    for (const std::uint8_t command : {0x60, 0x99, 0xFA}) {
        // An empty case: only family and command matter, and only the sign of the result is
        // checked.
        EXPECT_LT(BuildOf({"", Family::kC3, command, {}, {}}).first, 0) << int(command);
    }
    // A head-only 0xC1 request still builds its 3 bytes without a selected card.
    EXPECT_EQ(BuildOf({"", Family::kC1, 0x6C, {}, {}}).first, 3);
    EXPECT_LT(BuildOf({"", Family::kC1, 0x3B, {}, {}}).first, 0);
    EXPECT_LT(BuildOf({"", Family::kC2, 0xA0, {}, {}}).first, 0);
    EXPECT_LT(Store(Family::kC1, 0x6C, {1, 2, 3, 4}), 0);
    // A 0x0C answer is stored with no selected entry, unlike 0x6C.
    EXPECT_EQ(Store(Family::kC1, 0x0C, {0x00}), 0);
}

TEST_F(CardCodec, ValueAnswersFillTheCardValueOnlyWhenComplete) {
    QSDM_IsoTableItem& entry = SelectedCard();
    for (const Family family : {Family::kC1, Family::kC3}) {
        // Reset for each family so the unchanged-value check after the short answer means
        // something for both.
        entry.cardValue = 0x55;
        EXPECT_EQ(Store(family, 0x6C, {1, 2, 3}), kQsdmErrNoProtocolData);
        EXPECT_EQ(entry.cardValue, 0x55u);
        // Four value bytes taken least significant first: 01 02 03 04 gives 0x04030201; the fifth
        // answer byte is not part of the value.
        EXPECT_EQ(Store(family, 0x6C, {1, 2, 3, 4, 5}), 0);
        EXPECT_EQ(entry.cardValue, 0x04030201u);
    }
}

// The read area should equal 0xEE everywhere except `stored` answer bytes copied from the answer's
// start to offset `at`; failing cases leave `stored` 0, so nothing may change.
struct StoreCase {
    const char* name;
    Family family;
    std::uint8_t command;
    Fields fields;
    Bytes answer;
    int result;
    std::size_t at = 0;  // where the answer lands in the read data area when stored
    std::size_t stored = 0;
};

TEST_F(CardCodec, FileRecordAndBlockAnswersIntoTheReadArea) {
    QSDM_IsoTableItem& entry = SelectedCard();
    // Worked sizes: records 2 x 3 = 6 of a 7-byte answer; 0x10000 x 0x10000 overflows 32 bits;
    // record size 0x2001 is 8193; file offset 0x1FFE + 4 reaches 8194; block 1 of 16 bytes lands
    // at 16.
    const std::vector<StoreCase> cases = {
        {"records, size x count",
         Family::kC1,
         0xBB,
         {{kRecordSize, {0, 0, 2}}, {kRecordCount, {0, 0, 3}}},
         Counting(1, 7),
         0,
         0,
         6},
        {"records, answer short of size x count",
         Family::kC1,
         0xBB,
         {{kRecordSize, {0, 0, 2}}, {kRecordCount, {0, 0, 3}}},
         Counting(1, 5),
         kQsdmErrNoProtocolData},
        {"records whose product leaves 32 bits",
         Family::kC3,
         0xBB,
         {{kRecordSize, {1, 0, 0}}, {kRecordCount, {1, 0, 0}}},
         Counting(1, 8),
         kQsdmErrArrayBoundary},
        {"records beyond 8192",
         Family::kC1,
         0xBB,
         {{kRecordSize, {0, 0x20, 0x01}}, {kRecordCount, {0, 0, 1}}},
         Bytes(8193, 1),
         kQsdmErrArrayBoundary},
        {"file from its offset",
         Family::kC3,
         0xBD,
         {{kOffset, {0, 0, 4}}, {kLength, {0, 0, 2}}},
         {9, 8},
         0,
         4,
         2},
        {"file answer short",
         Family::kC1,
         0xBD,
         {{kOffset, {0, 0, 4}}, {kLength, {0, 0, 3}}},
         {9, 8},
         kQsdmErrNoProtocolData},
        {"file beyond 8192",
         Family::kC1,
         0xBD,
         {{kOffset, {0, 0x1F, 0xFE}}, {kLength, {0, 0, 4}}},
         {1, 2, 3, 4},
         kQsdmErrArrayBoundary},
        {"blocks of 16",
         Family::kC2,
         0x31,
         {{kBlock, {0, 1}}, {kCount, {2}}},
         Counting(1, 33),
         0,
         16,
         32},
        {"blocks, answer short",
         Family::kC2,
         0x31,
         {{kBlock, {0, 1}}, {kCount, {2}}},
         Counting(1, 31),
         kQsdmErrNoProtocolData},
        {"0x38 blocks beyond 8192",
         Family::kC2,
         0x38,
         {{kLowBlock, {1, 0xFF}}, {kCount, {2}}},
         Counting(1, 32),
         kQsdmErrArrayBoundary},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same entry serves every case, so its read area, block size and read flag are
        // restored before each.
        std::fill(entry.readData.begin(), entry.readData.end(), 0xEE);
        entry.blockSize = 4;
        entry.flags.blocksRead = 0;
        Set(c.fields);
        EXPECT_EQ(Store(c.family, c.command, c.answer), c.result);
        Bytes expected(entry.readData.size(), 0xEE);
        std::copy_n(c.answer.begin(), c.stored, expected.begin() + c.at);
        EXPECT_EQ(entry.readData, expected);
        // Only a successful 0xC2 answer switches the entry to 16-byte blocks and marks them read;
        // every other case must leave both as set above.
        const bool blocks = c.family == Family::kC2 && c.result == 0;
        EXPECT_EQ(entry.blockSize, blocks ? 16 : 4);
        EXPECT_EQ(entry.flags.blocksRead, blocks ? 1 : 0);
    }
}

TEST_F(CardCodec, WholeAnswersGoToProtocolDataWithTheirLength) {
    SelectedCard();
    // The byte right after the two-byte length field read below, so the answer is stored directly
    // behind its length.
    constexpr int kStart = 129 * 32 + 2;
    const Bytes answer = Counting(1, 28);
    ASSERT_EQ(Store(Family::kC3, 0x60, answer), 0);
    Bytes stored(28);
    ASSERT_EQ(reader_.GetData(kStart, stored.data(), 28, kMemoryProtocolData), 0);
    EXPECT_EQ(stored, answer);
    // The length is kept most significant byte first.
    EXPECT_EQ(Field("03 10 129 00 02 00 00", 2), (Bytes{0, 28}));
    // The room ends with the temporary protocol data.
    EXPECT_EQ(Store(Family::kC3, 0x45, Bytes(2014, 7)), 0);
    // 2014 is 0x07DE, the largest answer accepted; a byte more is refused and the earlier length
    // stays.
    EXPECT_EQ(Field("03 10 129 00 02 00 00", 2), (Bytes{0x07, 0xDE}));
    EXPECT_EQ(Store(Family::kC3, 0x45, Bytes(2015, 9)), kQsdmErrArrayBoundary);
    EXPECT_EQ(Field("03 10 129 00 02 00 00", 2), (Bytes{0x07, 0xDE}));
}

TEST_F(CardCodec, UnknownAnswersAreRecordedAsNotSupported) {
    SelectedCard();
    for (const Family family : {Family::kC1, Family::kC2, Family::kC3}) {
        // Each family both returns the error and leaves it as the reader's last error code.
        EXPECT_EQ(Store(family, 0x99, {1}), kQsdmErrNotSupported);
        EXPECT_EQ(reader_.GetLastErrorCode(), kQsdmErrNotSupported);
    }
    // A null answer or output buffer is refused even when the length or command is otherwise
    // valid.
    EXPECT_EQ(reader_.StoreResponse0xC1(0x6C, nullptr, 4), kQsdmErrNullPointer);
    EXPECT_EQ(reader_.BuildRequest0xC3(0x60, 0, nullptr), kQsdmErrNullPointer);
}

}  // namespace
