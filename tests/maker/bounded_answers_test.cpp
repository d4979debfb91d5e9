// Answers that do not fit where they go are refused and never copied; faults of the line
// (no answer, a corrupted check sum, a short frame, another status) end in their errors and
// leave the line in step for the next command.
#include <gtest/gtest.h>

#include <vector>

#include "maker/common/frame_codec.h"
#include "reader/qstcp.h"
#include "tests/maker/answering_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Passed as the bus address of every command below; the simulated reader answers each of them.
constexpr unsigned char kAnyBus = 0xFF;

class Answers : public vorn_test::AnsweringReaderTest {};

TEST_F(Answers, LongerThanTheDocumentedOutputAreRefused) {
    // Filled with 0xEE and copied, so that the last checks can prove no refused answer wrote a
    // byte into it.
    std::vector<unsigned char> out(QSVRX_MAX_READER_INFO + 64, 0xEE);
    const std::vector<unsigned char> untouched = out;
    AnswerWith(0x65, Bytes(QSVRX_MAX_SOFT_VERSION + 1, 1));
    // One byte more than QSVRX_MAX_SOFT_VERSION is enough to be refused, although `out` has 64
    // bytes beyond the largest documented output.
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, out.data(), 0), QSVRX_ERR_ANSWER_TOO_LONG);
    AnswerWith(0x66, Bytes(QSVRX_MAX_PAGE_DATA + 1, 1));
    EXPECT_EQ(QSVRX_0x66_ReaderInfo(reader_, kAnyBus, 0x10, out.data(), 0),
              QSVRX_ERR_ANSWER_TOO_LONG);
    AnswerWith(0x66, Bytes{3, 0x00});  // announces 3 pages, carries none
    EXPECT_EQ(QSVRX_0x66_ReaderInfo(reader_, kAnyBus, 0xFF, out.data(), 0),
              QSVRX_ERR_ANSWER_LAYOUT);
    AnswerWith(0x80, Bytes(15, 1));  // a 16-byte block carries 14 data bytes
    EXPECT_EQ(QSVRX_0x80_ReadConfBlock(reader_, kAnyBus, 1, out.data(), 0),
              QSVRX_ERR_ANSWER_TOO_LONG);
    AnswerWith(0x8A, Bytes{2, 14, 0});  // two entries announced, a byte given
    unsigned char count = 0, size = 0;
    EXPECT_EQ(
        QSVRX_0x8A_ReadConfiguration(reader_, kAnyBus, 2, 0, 1, 0, 2, &count, &size, out.data()),
        QSVRX_ERR_ANSWER_LAYOUT);
    AnswerWith(0x9F, Bytes(QSVRX_MAX_PIGGYBACK_ANSWER + 1, 1));
    const unsigned char frame[] = {0x05, 0x01, 0x77, 0x00, 0x00};
    int answerLength = -1;
    EXPECT_EQ(QSVRX_0x9F_Piggyback_Command(reader_, kAnyBus, 0, 13, 2, frame, 5, out.data(),
                                           &answerLength),
              QSVRX_ERR_ANSWER_TOO_LONG);
    // The length starts at -1, so 0 shows that the refusal set it rather than leaving it alone.
    EXPECT_EQ(answerLength, 0);
    EXPECT_EQ(out, untouched);
    // The refusal is also kept in the reader's last state text, whose code the check below looks
    // for.
    char state[QSVRX_MAX_STATE_TEXT];
    ASSERT_EQ(QSVRX_GetLastState(reader_, state), 0);
    EXPECT_NE(std::string(state).find("-4013"), std::string::npos);
}

TEST_F(Answers, ShorterFixedOutputsAreFilledWithZeros) {
    AnswerWith(0x65, Bytes(11, 0x33));
    std::vector<unsigned char> version(QSVRX_MAX_SOFT_VERSION, 0xEE);
    // The answer has 11 bytes and the output has room for QSVRX_MAX_SOFT_VERSION: the 11 bytes are
    // copied and the 5 that are left, first set to 0xEE, become 0.
    ASSERT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version.data(), 0), 0);
    EXPECT_EQ(Bytes(version.begin(), version.begin() + 11), Bytes(11, 0x33));
    EXPECT_EQ(Bytes(version.begin() + 11, version.end()), Bytes(5, 0));
}

TEST_F(Answers, TransparentFramesCarryRawRepliesWithinTheirCapacity) {
    // Transparent frames are sent only once the reader's frame support is set to ADVANCED.
    ASSERT_EQ(QSVRX_SetReaderPara(reader_, "FrameSupport", "ADVANCED"), 0);
    AnswerWith(0x0F, Bytes{0x01, 0x00, 0x80, 0x0B, 0xB8});
    const unsigned char activate[] = {0x02, 0x00, 0x0C, 0xFF, 0x0F, 0x03, 0x01, 0x00, 0x00, 0x00};
    unsigned char reply[256];
    // The 5 data bytes come back inside a 13-byte raw frame: its length field is 0x0D, and data
    // bytes 0x00 0x80 sit at reply[7..8], giving 128.
    ASSERT_EQ(QSVRX_SendTransparent(reader_, activate, 10, reply, 256, 1, 0), 13);
    EXPECT_EQ(Bytes(reply, reply + 6), (Bytes{0x02, 0x00, 0x0D, 0x00, 0x0F, 0x00}));
    EXPECT_EQ((reply[7] << 8) | reply[8], 128);
    // The same 13-byte reply with room for only 12 is refused instead of cut short.
    EXPECT_EQ(QSVRX_SendTransparent(reader_, activate, 10, reply, 12, 1, 0),
              QSVRX_ERR_ANSWER_TOO_LONG);
    // Its length field announces 0x20 bytes while only 6 are given, so the request is refused
    // before it is sent.
    const unsigned char inconsistent[] = {0x02, 0x00, 0x20, 0xFF, 0x0F, 0x03};
    EXPECT_EQ(QSVRX_SendTransparent(reader_, inconsistent, 6, reply, 256, 1, 0),
              QSVRX_ERR_REQUEST_LENGTH);
    // The line still works after both refusals.
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
}

TEST_F(Answers, StatusesWithoutDataLeaveTheOutputAlone) {
    // The first answer to 0x74 carries status 0x83 and no data; the fault then expires.
    simulator_->InjectFault({0x74, sim::FaultKind::kStatus, 0x83, 1, 0});
    unsigned char input = 0xEE;
    EXPECT_EQ(QSVRX_0x74_ReadInput(reader_, kAnyBus, &input), 0x83);
    EXPECT_EQ(input, 0xEE);
    EXPECT_EQ(QSVRX_0x74_ReadInput(reader_, kAnyBus, &input), 0);
    EXPECT_EQ(input, 0);
}

TEST_F(Answers, LineFaultsEndInTheirErrorsAndTheNextCommandWorks) {
    // A short time-out keeps the cases that never get a complete frame quick.
    ASSERT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "150"), 0);
    struct Case {
        sim::FaultKind kind;
        int expected;
    };
    const Case cases[] = {
        {sim::FaultKind::kNoAnswer, QSTCP_ERROR_BASE - QS_PORT_ERR_TIMEOUT},
        {sim::FaultKind::kCorruptChecksum, QSVRX_ERR_CHECKSUM},
        {sim::FaultKind::kShortFrame, QSTCP_ERROR_BASE - QS_PORT_ERR_TIMEOUT},
    };
    for (const Case& c : cases) {
        simulator_->InjectFault({0x52, c.kind, 0, 1, 0});
        EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), c.expected);
        // A clean answer right after each fault shows the line is back in step.
        EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
    }
    // A fault can wait for its turn and hit several answers.
    simulator_->InjectFault({-1, sim::FaultKind::kStatus, 0x84, 2, 1});
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0x84);
    EXPECT_EQ(QSVRX_0x6A_RFOnOff(reader_, kAnyBus, 0), 0x84);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
    // A receive ends with the frame, whatever the time-out; a long one costs nothing.
    ASSERT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "99999"), 0);
    // With a time-out of about 100 s, 50 commands finish quickly only if each receive ends as soon
    // as its frame is complete.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
    }
}

TEST_F(Answers, PortLibrariesRefuseAnswersLongerThanTheRoomGiven) {
    std::vector<unsigned char> frame = {0x05, 0xFF, 0x52};
    // Adds the 2 check bytes, making the 5-byte frame sent below.
    maker::AppendCheckBytes(frame);
    unsigned char answer[8];
    // The answer to GetBaud takes 6 bytes, so room for 5 is refused and room for 8 returns 6.
    EXPECT_EQ(QSTCP_Transceive(socket_, frame.data(), 5, answer, 5),
              QSTCP_ERROR_BASE - QS_PORT_ERR_ANSWER_TOO_LONG);
    EXPECT_EQ(QSTCP_Transceive(socket_, frame.data(), 5, answer, 8), 6);
    EXPECT_EQ(QSTCP_Transceive(socket_, frame.data(), 0, answer, 8),
              QSTCP_ERROR_BASE - QS_PORT_ERR_BUFFER_LENGTH);
}

}  // namespace
