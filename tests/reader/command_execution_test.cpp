// The frame every command shares, against the simulated reader: unknown control bytes, the
// retry in the advanced frame, which statuses store data, and the outcome record.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "reader/qstcp.h"
#include "tests/reader/simulated_reader_fixture.h"

namespace {

// Adds nothing to SimulatedReaderTest; its reader_, simulator_ and memory helpers are used as they
// are.
class CommandExecutionTest : public SimulatedReaderTest {};

TEST_F(CommandExecutionTest, ControlBytesWithoutACommandAreNotSent) {
    StartReader();
    // For each of these bytes, ExecuteCommand returns -112 and the simulator records no command,
    // so the rejection happens before anything is sent.
    for (int controlByte : {0x19, 0x00, 0x17, 0xC4}) {
        EXPECT_EQ(reader_.ExecuteCommand(static_cast<std::uint8_t>(controlByte)), -112)
            << controlByte;
        EXPECT_EQ(simulator_->CommandCount(static_cast<std::uint8_t>(controlByte)), 0);
    }
    EXPECT_EQ(reader_.GetLastErrorCode(), -112);
    EXPECT_EQ(reader_.GetLastStatusByte(), 0);
}

// This simulator answers only in the advanced frame and reports reader type 42, so the frame
// switch shows up in GetFrameSupport and GetReaderType.
TEST_F(CommandExecutionTest, VersionAndAllPagesRetryInTheAdvancedFrame) {
    sim::SimOptions options;
    options.readerType = 42;
    options.advancedOnly = true;
    StartReader(options);

    // Another page and other commands return the status as it came.
    SetByte("03 10 20 00 01 00 00", 0x10);
    // With page 0x10 the 0x80 status comes back unchanged: each command is sent once and the frame
    // stays standard.
    EXPECT_EQ(reader_.ExecuteCommand(0x66), 0x80);
    EXPECT_EQ(reader_.ExecuteCommand(0x52), 0x80);
    EXPECT_EQ(simulator_->CommandCount(0x66), 1);
    EXPECT_EQ(simulator_->CommandCount(0x52), 1);
    EXPECT_EQ(reader_.GetFrameSupport(), kFrameStandard);

    // With page 0xFF, 0x66 goes from one recorded send to three, so this single call sent it
    // twice; the second send was in the advanced frame, which also read the reader type.
    SetByte("03 10 20 00 01 00 00", 0xFF);
    EXPECT_EQ(reader_.ExecuteCommand(0x66), 0);
    EXPECT_EQ(simulator_->CommandCount(0x66), 3);
    EXPECT_EQ(reader_.GetFrameSupport(), kFrameAdvanced);
    EXPECT_EQ(reader_.GetReaderType(), 42u);
}

class AdvancedFrameRetryTest : public SimulatedReaderTest,
                               public ::testing::WithParamInterface<std::uint8_t> {};

// For page 0x00, each of 0x65 and 0x66 is sent twice in one call, and the call succeeds with the
// advanced frame and type 93.
TEST_P(AdvancedFrameRetryTest, VersionAndPageZeroAreSentOnceMore) {
    sim::SimOptions options;
    options.readerType = 93;
    options.advancedOnly = true;
    StartReader(options);
    SetByte("03 10 20 00 01 00 00", 0x00);
    EXPECT_EQ(reader_.ExecuteCommand(GetParam()), 0);
    EXPECT_EQ(simulator_->CommandCount(GetParam()), 2);
    EXPECT_EQ(reader_.GetFrameSupport(), kFrameAdvanced);
    EXPECT_EQ(reader_.GetReaderType(), 93u);
}

INSTANTIATE_TEST_SUITE_P(SoftwareVersionAndReaderInfo, AdvancedFrameRetryTest,
                         ::testing::Values(0x65, 0x66),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) {
                             // Gives each instantiation a readable suffix in place of the numeric
                             // parameter index.
                             return info.param == 0x65 ? "SoftwareVersion" : "ReaderInfo";
                         });

TEST_F(CommandExecutionTest, OnlyTheStatusesOfACommandStoreItsData) {
    StartReader();
    struct Case {
        std::uint8_t controlByte;
        std::uint8_t status;
        Bytes answer;
        const char* field;  // memory 10, where the answer would go
        bool stored;
    };
    // Each pair differs only in the status byte, or for 0x76 in the first answer byte. stored
    // tells whether the 7s reach the field.
    const Case cases[] = {
        {0x31, 0x93, Bytes(6, 7), "03 10 03 04 02 00 00", true},
        {0x31, 0x94, Bytes(6, 7), "03 10 03 04 02 00 00", false},
        {0x65, 0xF1, Bytes(16, 7), "03 10 05 00 16 00 00", true},
        {0x65, 0x85, Bytes(16, 7), "03 10 05 00 16 00 00", false},
        {0x6D, 0x84, Bytes(6, 7), "03 10 02 03 06 00 00", true},
        {0x6D, 0xF1, Bytes(6, 7), "03 10 02 03 06 00 00", false},
        {0x6E, 0x84, Bytes(30, 7), "03 10 07 01 31 00 00", true},
        {0x6E, 0x85, Bytes(30, 7), "03 10 07 01 31 00 00", false},
        {0x74, 0x84, {7}, "03 10 01 00 01 00 00", true},
        {0x74, 0xF1, {7}, "03 10 01 00 01 00 00", false},
        {0x75, 0xF1, {7, 7}, "03 10 01 06 02 00 00", true},
        {0x75, 0x84, {7, 7}, "03 10 01 06 02 00 00", false},
        {0x76, 0x00, {1, 7, 7, 7, 7, 7}, "03 10 02 15 05 00 00", true},
        {0x76, 0x00, {0, 7, 7, 7, 7, 7}, "03 10 02 15 05 00 00", false},
        {0x76, 0x84, {1, 7, 7, 7, 7, 7}, "03 10 02 15 05 00 00", false},
        {0x86, 0x84, {7, 7, 7, 7}, "03 10 03 00 04 00 00", true},
        {0x86, 0x17, {7, 7, 7, 7}, "03 10 03 00 04 00 00", false},
        {0x88, 0x84, {7, 7, 7, 7, 7, 7, 7, 0, 7}, "03 10 22 00 01 00 00", true},
        {0x88, 0x18, {7, 7, 7, 7, 7, 7, 7, 0, 7}, "03 10 22 00 01 00 00", false},
    };
    SetByte("03 10 07 00 01 00 00", 0x02);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "0x" << std::hex << int{c.controlByte} << " status 0x" << int{c.status});
        // Zeroing the field's first byte before each case means a 7 there can only come from this
        // case's answer.
        SetField(c.field, {0});
        Answer(c.controlByte, c.status, c.answer);
        const int result = reader_.ExecuteCommand(c.controlByte);
        // A stored 0x65 answer applies its reader type byte, 7, which no reader has.
        EXPECT_EQ(result, c.controlByte == 0x65 && c.stored ? -122 : c.status);
        EXPECT_EQ(Field(c.field, 1), Bytes{c.stored ? std::uint8_t{7} : std::uint8_t{0}});
    }
}

TEST_F(CommandExecutionTest, EveryOutcomeIsRecordedInTheProtocolData) {
    StartReader();
    SetByte("03 10 20 00 01 00 00", 0x0B);  // a page this reader does not have
    // The reader's 0x11 is returned as a status, not an error: it is written to the status field,
    // the four bytes beside it stay zero, and the error code stays 0.
    EXPECT_EQ(reader_.ExecuteCommand(0x66), 0x11);
    EXPECT_EQ(Field("03 10 00 00 01 00 00", 1), Bytes{0x11});
    EXPECT_EQ(Field("03 10 00 01 04 00 00", 4), Bytes(4, 0));
    EXPECT_EQ(reader_.GetLastStatusByte(), 0x11);
    EXPECT_EQ(reader_.GetLastErrorCode(), 0);

    // A reader that does not answer.
    ASSERT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "100"), 0);
    simulator_->InjectFault({0x52, sim::FaultKind::kNoAnswer});
    // A failed exchange sets the error code, reported the same way by both getters, and leaves the
    // status byte at 0.
    const int error = reader_.ExecuteCommand(0x52);
    EXPECT_LT(error, 0);
    EXPECT_EQ(reader_.GetLastErrorCode(), error);
    EXPECT_EQ(reader_.GetLastStatusByte(), 0);
    EXPECT_EQ(reader_.LastErrorCode(), error);

    // The next 0x52 succeeds, and error code and status go back to 0, so each call overwrites the
    // previous outcome.
    EXPECT_EQ(reader_.ExecuteCommand(0x52), 0);
    EXPECT_EQ(reader_.GetLastErrorCode(), 0);
    EXPECT_EQ(reader_.GetLastStatusByte(), 0);
    EXPECT_EQ(reader_.LastErrorCode(), 0);
}

TEST_F(CommandExecutionTest, LastFramesAreCopiedOnlyWhereTheyFit) {
    StartReader();
    ASSERT_EQ(reader_.ExecuteCommand(0x52), 0);
    char text[QSVRX_MAX_PARA_TEXT + 1];
    ASSERT_EQ(reader_.GetLastFrames("send", text, sizeof text), 0);
    EXPECT_GT(std::strlen(text), 8u);
    // A 4-byte buffer cannot hold the frame text: the call returns -105 and leaves "abc"
    // untouched. "send" and "SEND" are both accepted.
    char small[4] = "abc";
    EXPECT_EQ(reader_.GetLastFrames("SEND", small, sizeof small), -105);
    EXPECT_STREQ(small, "abc");
    ASSERT_EQ(reader_.GetLastFrames("RECSTR", text, sizeof text), 0);
    EXPECT_GT(std::strlen(text), 8u);
}

}  // namespace
