// Failed packages and their restarts, the end after four failed passes (or at once where a
// procedure does not restart), the repeated sends of DW07, and a cancellation during the
// upload and during a wait.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/fwupdate/flash_fixture.h"

namespace {

using flash_fixture::Bytes;
using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;

constexpr char kAbandonText[] =
    "Update process must be cancelled.\n"
    "The Reader may not work after power-up.\n"
    "Please get in contact with support@orvi-radiotech.example";

// How often `needle` occurs in `text`.
std::size_t Count(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

struct PackageFault {
    const char* name;
    FlashProcedure procedure;
    std::uint32_t readerType;
    Transport transport;
    sim::FlashFaultKind kind;
    int value;
    // What the failed package shows after the upload header.
    const char* failure;
};

class RestartTest : public FlashProcedureTest, public ::testing::WithParamInterface<PackageFault> {
protected:
    // Starts the row's reader with packages of 256 bytes and fails package 2 in each of the
    // passes `passes`.
    void StartFailingPackageTwo(std::initializer_list<int> passes) {
        const PackageFault& row = GetParam();
        auto options = Options(row.readerType, row.transport);
        options.loaderTimeoutMs = 200;
        options.packetLength = 256;
        Start(options);
        AddPart(image_);
        for (const int pass : passes) {
            simulator_->InjectFlashFault(
                {sim::kFunctionUpload, row.kind, row.value, pass, /*package=*/2, /*count=*/1});
        }
    }
    Bytes image_ = flash_fixture::TestImage(1100);
};

TEST_P(RestartTest, FailuresInThreePassesAreRepeatedAndTheFourthPassSucceeds) {
    const PackageFault& row = GetParam();
    StartFailingPackageTwo({1, 2, 3});

    EXPECT_EQ(Run(row.procedure), 0) << Texts();
    EXPECT_FALSE(engine_.runFailed);
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image_);
    EXPECT_EQ(Requests(sim::kFunctionActivate).size(), 4u);
    EXPECT_EQ(Requests(sim::kFunctionReset).size(), 1u);
    const std::string texts = Texts();
    EXPECT_NE(texts.find(std::string("4. Step: Upload and flash Data...") + row.failure +
                         "\nUpdate will be repeated for 2. time\n"
                         "2. Step: Activate File Upload...OK\n"),
              std::string::npos)
        << texts;
    EXPECT_EQ(Count(texts, "Update will be repeated for"), 3u);
    EXPECT_NE(texts.find("Update will be repeated for 4. time\n"), std::string::npos);
    EXPECT_TRUE(shown_->messages.empty());
}

TEST_P(RestartTest, AFourthFailedPassEndsTheRunWithItsMessageAndWithoutReset) {
    const PackageFault& row = GetParam();
    StartFailingPackageTwo({1, 2, 3, 4});
    int timeoutBefore = 0;
    ASSERT_EQ(module_.GetPortParameter("Timeout", &timeoutBefore), 0);
    engine_.SetReaderParameter("LOGPROT", "1");

    EXPECT_EQ(Run(row.procedure), FwUpdErrUpload);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_EQ(Requests(sim::kFunctionActivate).size(), 4u);
    EXPECT_TRUE(Requests(sim::kFunctionReset).empty());
    const std::string texts = Texts();
    EXPECT_EQ(Count(texts, "Update will be repeated for"), 3u);
    EXPECT_TRUE(texts.ends_with(std::string(row.failure) + "\n" + kAbandonText + "\n")) << texts;
    EXPECT_NE(Log().find(std::string(kAbandonText) + "\r\n"), std::string::npos);
    EXPECT_EQ(shown_->messages, std::vector<std::string>{kAbandonText});
    int timeoutAfter = 0;
    EXPECT_EQ(module_.GetPortParameter("Timeout", &timeoutAfter), 0);
    EXPECT_EQ(timeoutAfter, timeoutBefore);
    std::string logging;
    engine_.GetReaderParameter("LOGPROT", logging);
    EXPECT_EQ(logging, "1");
}

const PackageFault kPackageFaults[] = {
    {"DKW63_LoaderError", QSDM_FwUpdModule::UpdateRfc_DKW63, 54, Transport::kTcp,
     sim::FlashFaultKind::kLoaderError, 7,
     "failed (status byte = 0x18, bootloader error code = 7)"},
    {"DKW71_Status", QSDM_FwUpdModule::UpdateRfc_DKW71, 55, Transport::kUsb,
     sim::FlashFaultKind::kStatus, 0x84, "failed (status byte = 0x84)"},
    {"KE61_LostAnswer", QSDM_FwUpdModule::UpdateRfc_KE61, 20, Transport::kSerial,
     sim::FlashFaultKind::kNoAnswer, 0,
     "failed (error code = -1008 - QSCOM: error -1008: time-out: no answer from the reader)"},
    // An answer that ends before its status byte.
    {"KE61_NoStatus", QSDM_FwUpdModule::UpdateRfc_KE61, 20, Transport::kTcp,
     sim::FlashFaultKind::kShortReply, 7, "failed: too less chars received (7)"},
    {"DW07_LoaderError", QSDM_FwUpdModule::UpdateRfc_DW07, 50, Transport::kTcp,
     sim::FlashFaultKind::kLoaderError, 6,
     "failed (status byte = 0x18, bootloader error code = 6)"},
};

INSTANTIATE_TEST_SUITE_P(Procedures, RestartTest, ::testing::ValuesIn(kPackageFaults),
                         [](const ::testing::TestParamInfo<PackageFault>& info) {
                             return std::string(info.param.name);
                         });

// A package answered after its time-out fails its pass; its late answer is waited out before the
// restart's activation, which gets its own answer, and the second pass completes the update.
TEST_F(FlashProcedureTest, APackageAnsweredAfterItsTimeOutIsFollowedByAGoodRestart) {
    auto options = Options(55, Transport::kTcp);
    options.loaderTimeoutMs = 200;
    options.packetLength = 256;
    Start(options);
    const Bytes image = flash_fixture::TestImage(1100);
    AddPart(image);
    simulator_->InjectFlashFault(
        {sim::kFunctionUpload, sim::FlashFaultKind::kLateAnswer, 230, /*pass=*/1, /*package=*/2});

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DKW71), 0) << Texts();
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
    EXPECT_EQ(Requests(sim::kFunctionActivate).size(), 2u);
    EXPECT_NE(Texts().find("Update will be repeated for 2. time\n"
                           "2. Step: Activate File Upload...OK\n"),
              std::string::npos)
        << Texts();
}

TEST_F(FlashProcedureTest, DoorWiseEndsAtTheFirstFailedPackage) {
    Start(102, Transport::kTcp);
    AddPart(flash_fixture::TestImage(3000));
    simulator_->InjectFlashFault({sim::kFunctionUpload, sim::FlashFaultKind::kStatus, 0x84, 1, 2});

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DoorWise), FwUpdErrUpload);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_EQ(Requests(sim::kFunctionActivate).size(), 1u);
    EXPECT_TRUE(Requests(sim::kFunctionReset).empty());
    EXPECT_TRUE(Texts().ends_with("4. Step: Upload and flash Data...failed (status byte = 0x84)\n" +
                                  std::string(kAbandonText) + "\n"))
        << Texts();
    EXPECT_EQ(shown_->messages, std::vector<std::string>{kAbandonText});
}

struct LostAnswers {
    int count;
    std::size_t activations;
    const char* logged;
};

class Dw07LostAnswerTest : public FlashProcedureTest,
                           public ::testing::WithParamInterface<LostAnswers> {};

TEST_P(Dw07LostAnswerTest, APackageIsSentUpToThreeTimesBeforeThePassIsRepeated) {
    const LostAnswers& lost = GetParam();
    auto options = Options(50, Transport::kTcp);
    options.loaderTimeoutMs = 100;
    Start(options);
    const Bytes image = flash_fixture::TestImage(2500);
    AddPart(image);
    simulator_->InjectFlashFault(
        {sim::kFunctionUpload, sim::FlashFaultKind::kNoAnswer, 0, 1, 2, lost.count});

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DW07), 0) << Texts();
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
    EXPECT_EQ(Requests(sim::kFunctionActivate).size(), lost.activations);
    EXPECT_NE(Log().find(lost.logged), std::string::npos) << Log();
    if (lost.activations > 1) {
        // No failure line of its own before the repeat.
        EXPECT_NE(Texts().find("4. Step: Upload and flash Data...Update will be repeated for "
                               "2. time\n"),
                  std::string::npos)
            << Texts();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dw07, Dw07LostAnswerTest,
    ::testing::Values(
        // Two lost answers: the third send goes through and no pass is repeated.
        LostAnswers{2, 1,
                    "Upload Package 2...failed 1. time (error code = -1208 - QSTCP: error -1208: "
                    "time-out: no answer from the reader)\r\n"
                    "failed 2. time (error code = -1208 - QSTCP: error -1208: time-out: no answer "
                    "from the reader)\r\nOK\r\n"},
        // Three: the pass is repeated.
        LostAnswers{3, 2,
                    "failed 3. time (error code = -1208 - QSTCP: error -1208: time-out: no answer "
                    "from the reader)\r\n"}),
    [](const ::testing::TestParamInfo<LostAnswers>& info) {
        return std::to_string(info.param.count) + "LostAnswers";
    });

TEST_F(FlashProcedureTest, CancelDuringTheUploadEndsAfterTheCurrentPackageWithoutReset) {
    Start(54, Transport::kTcp);
    AddPart(flash_fixture::TestImage(5000));
    onPackage_ = [this](int current) {
        if (current == 2) {
            engine_.cancelRequested = true;
        }
    };

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DKW63), FwUpdErrUserCanceled);
    EXPECT_FALSE(engine_.runFailed);
    EXPECT_EQ(Requests(sim::kFunctionUpload).size(), 2u);
    EXPECT_TRUE(Requests(sim::kFunctionReset).empty());
    EXPECT_TRUE(Texts().ends_with(
        "4. Step: Upload and flash Data...failed (error code = -417 - Error -417 in Firmware "
        "Update Service: User canceled update process)\n"))
        << Texts();
    EXPECT_TRUE(shown_->messages.empty());
}

TEST_F(FlashProcedureTest, CancelDuringAWaitEndsItAtOnce) {
    auto options = Options(54, Transport::kTcp);
    // The reader stays away far longer than the test lets the wait run.
    options.loaderStartMs = 60000;
    Start(options);
    AddPart(flash_fixture::TestImage(5000));
    std::thread canceller([this] {
        flash_test::Eventually([this] { return simulator_->CommandCount(0x55) > 0; });
        engine_.cancelRequested = true;
    });

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DKW63), FwUpdErrUserCanceled);
    canceller.join();
    EXPECT_FALSE(engine_.runFailed);
    EXPECT_TRUE(Requests(sim::kFunctionActivate).empty());
}

}  // namespace
