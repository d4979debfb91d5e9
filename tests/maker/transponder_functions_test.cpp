// The transponder functions of the reader protocol library: how each frames its arguments,
// and how it hands back the answer - with its length, or within the documented maximum of an
// output without one.
#include <gtest/gtest.h>

#include <vector>

#include "reader/qstcp.h"
#include "reader/qsvrx.h"
#include "tests/maker/answering_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Bus address passed to every call in this file; no assertion here depends on its value.
constexpr unsigned char kAnyBus = 0xFF;

// The base fixture supplies reader_, simulator_, AnswerWith and Request. AnswerWith queues the
// simulated reader's reply to one command: its data and, optionally, its status. Request returns
// the data bytes of the last request the simulator received.
class TransponderFunctions : public vorn_test::AnsweringReaderTest {};

// Checks how each function frames its arguments into the request, and that the answer is copied
// together with its length.
TEST_F(TransponderFunctions, HostCommandsCarryTheManufacturerAfterTheSubCommand) {
    const Bytes request = {0x10, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x0A, 0x02};
    // Filled with 0xEE so that bytes the call does not write stay recognisable; the check below
    // finds 0xEE right after the reported length.
    Bytes answer(QSVRX_MAX_TRANSPONDER_ANSWER, 0xEE);
    // Starts at -1 so the assertions show that the call writes the length.
    int length = -1;
    // The reply carries status 0x95, and the call returns that status while still delivering the
    // three data bytes and their length.
    AnswerWith(0xB1, {0x02, 0x04, 0xAA}, 0x95);
    EXPECT_EQ(
        QSVRX_0xB1_ISOCustAndPropCmd(reader_, kAnyBus, 0x05, request.data(),
                                     static_cast<int>(request.size()), answer.data(), &length, 0),
        0x95);
    // The manufacturer byte 0x05 goes after the first request byte 0x10. The remaining eleven
    // request bytes follow unchanged, so 12 request bytes become 13 sent.
    EXPECT_EQ(Request(), (Bytes{0x10, 0x05, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x0A, 0x02}));
    ASSERT_EQ(length, 3);
    // The first three bytes are the answer, and the fourth still holds the 0xEE fill, so nothing
    // is written past the reported length.
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 4), (Bytes{0x02, 0x04, 0xAA, 0xEE}));
    // 0xB0 sends the request as it is, and an empty one empty.
    AnswerWith(0xB0, {});
    // Only the given two bytes are sent, not the whole vector.
    EXPECT_EQ(QSVRX_0xB0_ISOCmd(reader_, kAnyBus, request.data(), 2, answer.data(), &length, 0), 0);
    EXPECT_EQ(Request(), (Bytes{0x10, 0x01}));
    EXPECT_EQ(length, 0);
    // A length of zero sends an empty request and still succeeds.
    EXPECT_EQ(QSVRX_0xB0_ISOCmd(reader_, kAnyBus, request.data(), 0, answer.data(), &length, 0), 0);
    EXPECT_EQ(Request(), Bytes{});
    // Smart-card commands put their head bytes first.
    const Bytes head = {0xB1, 0xB2, 0xB3};
    // No status is given here, and the call below returns 0.
    AnswerWith(0xC1, {0x01});
    EXPECT_EQ(QSVRX_0xC1_DESFireCmd(reader_, kAnyBus, 0x0C, 0xA0, head.data(), 0xA4, request.data(),
                                    2, answer.data(), &length, 0),
              0);
    // Order of the frame: the two single-byte arguments 0x0C and 0xA0, the three head bytes, then
    // 0xA4, then the 2 request bytes.
    EXPECT_EQ(Request(), (Bytes{0x0C, 0xA0, 0xB1, 0xB2, 0xB3, 0xA4, 0x10, 0x01}));
}

// Every argument error here is reported without a command reaching the simulator, which the
// command counts at the end confirm.
TEST_F(TransponderFunctions, ArgumentsRefusedBeforeSending) {
    Bytes answer(16);
    int length = 0;
    const Bytes request = {0x01, 0x00};
    EXPECT_EQ(QSVRX_0xB0_ISOCmd(reader_, kAnyBus, nullptr, 2, answer.data(), &length, 0),
              QSVRX_ERR_NULL_POINTER);
    EXPECT_EQ(QSVRX_0xB2_ISOCmd(reader_, kAnyBus, request.data(), 2, answer.data(), nullptr, 0),
              QSVRX_ERR_NULL_POINTER);
    // A negative request length is refused, just like a null pointer.
    EXPECT_EQ(QSVRX_0xB0_ISOCmd(reader_, kAnyBus, request.data(), -1, answer.data(), &length, 0),
              QSVRX_ERR_REQUEST_LENGTH);
    // For 0xB5, a request of exactly QSVRX_MAX_DATA_ADVANCED bytes is already over the limit.
    EXPECT_EQ(QSVRX_0xB5_ISOCustAndPropCmd(reader_, kAnyBus, 4, request.data(),
                                           QSVRX_MAX_DATA_ADVANCED, answer.data(), &length, 0),
              QSVRX_ERR_REQUEST_LENGTH);
    EXPECT_EQ(QSVRX_0x68_ChannelAnalyze(reader_, kAnyBus, 1, 0, 0, 0, 0, nullptr),
              QSVRX_ERR_NULL_POINTER);
    unsigned char format = 0, count = 0;
    EXPECT_EQ(QSVRX_0x21_ReadBuffer(reader_, kAnyBus, 1, &format, &count, nullptr, 0),
              QSVRX_ERR_NULL_POINTER);
    // A count of zero means none of the refused calls for 0xB0, 0x68, 0x21 or 0xB5 sent anything
    // to the simulator.
    EXPECT_EQ(simulator_->CommandCount(0xB0) + simulator_->CommandCount(0x68) +
                  simulator_->CommandCount(0x21) + simulator_->CommandCount(0xB5),
              0);
}

TEST_F(TransponderFunctions, BufferRecordsAndTheirFormatBytes) {
    // The 0xEE fill shows how far the call writes into the records buffer.
    std::vector<unsigned char> records(QSVRX_MAX_BUFFER_RECORDS, 0xEE);
    unsigned char format = 0, count = 0;
    // Answer layout: format byte 0x03, count 2, then the record bytes 0x51 and 0x52.
    AnswerWith(0x21, {0x03, 0x02, 0x51, 0x52});
    EXPECT_EQ(QSVRX_0x21_ReadBuffer(reader_, kAnyBus, 9, &format, &count, records.data(), 0), 0);
    EXPECT_EQ(Request(), Bytes{9});
    EXPECT_EQ(format, 0x03);
    EXPECT_EQ(count, 2);
    // The two record bytes are copied, and the third byte keeps its fill, so nothing more is
    // written.
    EXPECT_EQ(Bytes(records.begin(), records.begin() + 3), (Bytes{0x51, 0x52, 0xEE}));
    // An answer holding only the format byte lacks the count, so it fails with a layout error.
    AnswerWith(0x21, {0x03});
    EXPECT_EQ(QSVRX_0x21_ReadBuffer(reader_, kAnyBus, 9, &format, &count, records.data(), 0),
              QSVRX_ERR_ANSWER_LAYOUT);
    // 0x22: a second format byte only with bit 7 of the first, then a 16-bit count.
    unsigned char formats[2] = {0xEE, 0xEE};
    int wide = 0;
    // 0x03 has bit 7 clear, so there is no second format byte. The next two bytes form the count
    // 0x0102, most significant first, and 0x61 is the record data.
    AnswerWith(0x22, {0x03, 0x01, 0x02, 0x61});
    // The 16-bit argument 0x0102 is sent as two bytes, high byte first.
    EXPECT_EQ(QSVRX_0x22_ReadBuffer(reader_, kAnyBus, 0x0102, formats, &wide, records.data(), 0),
              0);
    EXPECT_EQ(Request(), (Bytes{0x01, 0x02}));
    // When the second format byte is absent, formats[1] is set to 0 rather than left at 0xEE.
    EXPECT_EQ(Bytes(formats, formats + 2), (Bytes{0x03, 0x00}));
    EXPECT_EQ(wide, 0x0102);
    EXPECT_EQ(records[0], 0x61);
    // 0x83 has bit 7 set, so 0x3F is the second format byte. The count is 0x0001, followed by the
    // record byte 0x62.
    AnswerWith(0x22, {0x83, 0x3F, 0x00, 0x01, 0x62});
    EXPECT_EQ(QSVRX_0x22_ReadBuffer(reader_, kAnyBus, 1, formats, &wide, records.data(), 0), 0);
    EXPECT_EQ(Bytes(formats, formats + 2), (Bytes{0x83, 0x3F}));
    EXPECT_EQ(records[0], 0x62);
    // With the second format byte present, only one byte is left for the two-byte count, so the
    // call reports a layout error.
    AnswerWith(0x22, {0x83, 0x3F, 0x00});
    EXPECT_EQ(QSVRX_0x22_ReadBuffer(reader_, kAnyBus, 1, formats, &wide, records.data(), 0),
              QSVRX_ERR_ANSWER_LAYOUT);
}

TEST_F(TransponderFunctions, ChannelAnalysisWordsWithinTheirBuffer) {
    // All-ones fill so that the zeroing of unused words is visible.
    std::vector<unsigned int> words(QSVRX_MAX_CHANNEL_WORDS, 0xFFFFFFFFu);
    // Eight bytes read as two 32-bit words, most significant byte first: 0x00000001 and
    // 0x12345678.
    AnswerWith(0x68, {0, 0, 0, 1, 0x12, 0x34, 0x56, 0x78});
    // The four single-byte arguments go first, then 0x0506 as two bytes, high byte first.
    EXPECT_EQ(QSVRX_0x68_ChannelAnalyze(reader_, kAnyBus, 1, 2, 3, 4, 0x0506, words.data()), 0);
    EXPECT_EQ(Request(), (Bytes{1, 2, 3, 4, 0x05, 0x06}));
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 0x12345678u);
    EXPECT_EQ(words[2], 0u);
    // The words past the answer are zeroed, up to the last of the QSVRX_MAX_CHANNEL_WORDS, not
    // just the next one.
    EXPECT_EQ(words.back(), 0u);
    // Four values of four bytes make 16 bytes, so 17 bytes are one too many for mode 1.
    AnswerWith(0x68, Bytes(17, 1));  // a summary is four values
    EXPECT_EQ(QSVRX_0x68_ChannelAnalyze(reader_, kAnyBus, 1, 0, 0, 0, 0, words.data()),
              QSVRX_ERR_ANSWER_TOO_LONG);
    // In mode 4 each answer byte becomes a whole word, 0xA1 and 0xA2, and the reply status 0x94 is
    // returned.
    AnswerWith(0x68, {0xA1, 0xA2}, 0x94);
    EXPECT_EQ(QSVRX_0x68_ChannelAnalyze(reader_, kAnyBus, 4, 0, 0, 0, 0, words.data()), 0x94);
    EXPECT_EQ(words[0], 0xA1u);
    EXPECT_EQ(words[1], 0xA2u);
    // For mode 8, one byte more than QSVRX_MAX_CHANNEL_WORDS is refused rather than written past
    // the words buffer.
    AnswerWith(0x68, Bytes(QSVRX_MAX_CHANNEL_WORDS + 1, 1));
    EXPECT_EQ(QSVRX_0x68_ChannelAnalyze(reader_, kAnyBus, 8, 0, 0, 0, 0, words.data()),
              QSVRX_ERR_ANSWER_TOO_LONG);
}

}  // namespace
