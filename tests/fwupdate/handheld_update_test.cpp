// The handheld-reader procedures against the simulated reader, with a user at the device: the
// prompts that ask for the button or for patience show at the right step and are closed
// however their wait ends, the image arrives at the loader target of the part, and the
// failures of the user, the reader and the connection end in the codes the engine reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fwupdate/fwupd_constants.h"
#include "tests/fwupdate/flash_fixture.h"
#include "tests/fwupdate/prompting_user_interface.h"

namespace {

using flash_fixture::Bytes;
using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;
using Events = std::vector<std::string>;

// These reader types select the simulator's profile for each handheld. TBJS63 uses a separate
// type, 62, but the same TBJ63 procedure.
constexpr std::uint32_t kTbj71 = 64;
constexpr std::uint32_t kTbj63 = 63;
constexpr std::uint32_t kTbjs63 = 62;

// What sets a TBJ71 apart for the choice of its prompt: the late prompt needs firmware above
// 0.11.0, a bootloader above 2.3 and at least 1024 KB of flash.
struct HandheldReader {
    // The defaults give the early prompt: bootloader 1.4 and 512 KB of flash both miss the
    // late-prompt limits named above. Bootloader 1.4 is also the "from V1.4" in the bootloader
    // announcements, and firmware 2.1.0 is the "from V2.1.0" in kRfcAnnouncement.
    sim::FirmwareVersion firmware = {2, 1, 0};
    std::uint8_t bootloader[2] = {1, 4};
    std::uint32_t flashKb = 512;
};
const HandheldReader kEarlyPromptReader{};
// This reader passes all three limits: firmware 2.1.0 is above 0.11.0, bootloader 2.4 is above
// 2.3, and the flash is exactly 1024 KB.
const HandheldReader kLatePromptReader{{2, 1, 0}, {2, 4}, 1024};

class HandheldTest : public FlashProcedureTest {
protected:
    // Builds simulator options from the fixture's defaults and overrides the firmware, bootloader
    // and flash that decide the prompt. The internal update of the module is made to last one
    // reboot time, so the waits after the upload end well within the test.
    sim::SimOptions HandheldOptions(std::uint32_t readerType, Transport transport,
                                    const HandheldReader& reader = kEarlyPromptReader) {
        sim::SimOptions options = Options(readerType, transport);
        options.firmware = reader.firmware;
        options.bootloader[0] = reader.bootloader[0];
        options.bootloader[1] = reader.bootloader[1];
        options.flashKb = reader.flashKb;
        options.internalUpdateMs = timing_.rebootMs;
        // Half of it bounds each package's answer, in real time.
        options.loaderTimeoutMs = 1000;
        return options;
    }

    // Starts the reader and puts the user in front of it.
    void StartAtDevice(const sim::SimOptions& options, bool pressesButton = true) {
        // The user interface is installed only after Start, and it holds a reference to the
        // running simulator. pressesButton=false leaves presses to the simulator's own timing, or
        // to nobody.
        Start(options);
        engine_.mainDialog = std::make_unique<flash_fixture::PromptingUserInterface>(
            *simulator_, prompts_, pressesButton);
    }

    // Counts occurrences that may overlap, because the search restarts one character after each
    // match. For example, "aaa" contains "aa" twice, at 0 and at 1.
    static std::size_t Count(const std::string& text, const std::string& what) {
        std::size_t count = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++count;
        }
        return count;
    }

    // Created once per test and shared with every user interface StartAtDevice installs, so
    // Events() shows all prompts of the run.
    std::shared_ptr<flash_fixture::PromptRecord> prompts_ =
        std::make_shared<flash_fixture::PromptRecord>();
};

// --- Whole procedures -----------------------------------------------------------------------

struct HandheldUpdate {
    // The procedure is run with controllerType, and the part is added with version and
    // controllerType. The target is where the simulator must have captured the image. The
    // announcement must appear somewhere in the texts, and prompts is the exact event list.
    const char* name;
    FlashProcedure procedure;
    std::uint32_t controllerType;
    std::uint8_t target;
    std::uint32_t readerType;
    Transport transport;
    HandheldReader reader;
    const char* version;
    const char* announcement;
    Events prompts;
};

// With 3 full packets plus 77 bytes the upload has 4 packages. The early prompt shows before
// package 1, and the late one shows only after package 4, together with the finish prompt.
const Events kEarlyPrompts = {"show 12023 after 0 packages", "close 12023",
                              "show 12024 after 4 packages", "close 12024"};
const Events kLatePrompts = {"show 12023 after 4 packages", "close 12023",
                             "show 12024 after 4 packages", "close 12024"};
constexpr char kRfcAnnouncement[] = "Firmware Update of RFC from V2.1.0 to V1.2.3";

class HandheldUpdateTest : public HandheldTest,
                           public ::testing::WithParamInterface<HandheldUpdate> {};

// Checks the whole procedure: the prompts come at their steps, each reboot-wait prompt closes only
// after "reconnected successful", the image arrives at its target, packages are numbered from 1,
// and the port timeout is left as it was.
TEST_P(HandheldUpdateTest, WritesThePartWithThePromptsAtTheirSteps) {
    const HandheldUpdate& row = GetParam();
    StartAtDevice(HandheldOptions(row.readerType, row.transport, row.reader));
    // Taking the image as 3 * packetLength + 77 bytes yields exactly 4 upload packages, 3 full and
    // 1 of 77 bytes, whatever the reader type's packet length is. The 4u assertion and the "after
    // 4 packages" events depend on this.
    const std::size_t packet = sim::FlashProfileOfType(row.readerType).packetLength;
    const Bytes image = flash_fixture::TestImage(3 * packet + 77);
    AddPart(image, row.version, row.controllerType);
    // The port Timeout is read before the run and compared after it, so the procedure must restore
    // any timeout it changes.
    int timeoutBefore = 0;
    ASSERT_EQ(module_.GetPortParameter("Timeout", &timeoutBefore), 0);
    // The prompt of a reboot wait stays until the wait's outcome is out.
    std::vector<std::string> shownAtClose;
    // The cast holds only because StartAtDevice installed a PromptingUserInterface as mainDialog,
    // and UserInterface() is expected to return it.
    auto& user = static_cast<flash_fixture::PromptingUserInterface&>(engine_.UserInterface());
    // On each close of the power-on-to-finish or internal-update prompt, a snapshot of all texts
    // so far is kept. The check below then shows what was already written when the prompt went
    // away.
    user.onClose = [&](int templateId) {
        if (templateId == FWUPD_PROMPT_POWER_ON_TO_FINISH ||
            templateId == FWUPD_PROMPT_INTERNAL_UPDATE) {
            shownAtClose.push_back(Texts());
        }
    };

    EXPECT_EQ(Run(row.procedure, row.controllerType), 0) << Texts();
    EXPECT_FALSE(engine_.runFailed);
    EXPECT_EQ(prompts_->Events(), row.prompts) << Texts();
    // One snapshot is expected per "close 12024" or "close 12025" event in the row. For
    // kEarlyPrompts that is 1, and for the Tbjs63Usb row it is 0.
    const auto waits = std::ranges::count_if(row.prompts, [](const std::string& event) {
        return event == "close 12024" || event == "close 12025";
    });
    EXPECT_EQ(shownAtClose.size(), static_cast<std::size_t>(waits));
    for (const std::string& shown : shownAtClose) {
        // Each snapshot must end with the reconnect success line. A prompt closed before the
        // reboot wait's outcome was written would fail here.
        EXPECT_TRUE(shown.ends_with("reconnected successful\n")) << shown;
    }
    EXPECT_NE(Texts().find(row.announcement), std::string::npos) << Texts();
    EXPECT_EQ(simulator_->CapturedImage(row.target), image);
    const auto uploads = Requests(sim::kFunctionUpload);
    ASSERT_EQ(uploads.size(), 4u);
    // Every handheld procedure numbers its packages from 1.
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        // fields[2] of each upload request is compared with 1, 2, 3, 4 in order.
        EXPECT_EQ(uploads[i].fields[2], i + 1) << i;
    }
    // After an RFC flash the simulated reader reports firmware 2.2.0. After a WLAN flash it has to
    // come back online before its module version 1.1.0 is read, so that read waits through
    // Eventually.
    if (row.target == sim::kTargetRfc) {
        EXPECT_TRUE(BackWithVersion({2, 2, 0})) << Texts();
    }
    if (row.target == sim::kTargetWlan) {
        EXPECT_TRUE(flash_test::Eventually([&] { return simulator_->Online(); }));
        EXPECT_EQ(simulator_->WlanModule(), (std::array<std::uint16_t, 3>{1, 1, 0}));
    }
    // This must equal the value read before Run; see the read before the run.
    int timeoutAfter = 0;
    EXPECT_EQ(module_.GetPortParameter("Timeout", &timeoutAfter), 0);
    EXPECT_EQ(timeoutAfter, timeoutBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Procedures, HandheldUpdateTest,
    ::testing::Values(HandheldUpdate{"Tbj71EarlyTcp", QSDM_FwUpdModule::UpdateRfc_TBJ71,
                                     kFwControllerRfc, sim::kTargetRfc, kTbj71, Transport::kTcp,
                                     kEarlyPromptReader, "1.2.3", kRfcAnnouncement, kEarlyPrompts},
                      HandheldUpdate{"Tbj71EarlySerial", QSDM_FwUpdModule::UpdateRfc_TBJ71,
                                     kFwControllerRfc, sim::kTargetRfc, kTbj71, Transport::kSerial,
                                     kEarlyPromptReader, "1.2.3", kRfcAnnouncement, kEarlyPrompts},
                      HandheldUpdate{"Tbj71EarlyUsb", QSDM_FwUpdModule::UpdateRfc_TBJ71,
                                     kFwControllerRfc, sim::kTargetRfc, kTbj71, Transport::kUsb,
                                     kEarlyPromptReader, "1.2.3", kRfcAnnouncement, kEarlyPrompts},
                      HandheldUpdate{"Tbj71LateTcp", QSDM_FwUpdModule::UpdateRfc_TBJ71,
                                     kFwControllerRfc, sim::kTargetRfc, kTbj71, Transport::kTcp,
                                     kLatePromptReader, "1.2.3", kRfcAnnouncement, kLatePrompts},
                      HandheldUpdate{"Tbj71LateSerial", QSDM_FwUpdModule::UpdateRfc_TBJ71,
                                     kFwControllerRfc, sim::kTargetRfc, kTbj71, Transport::kSerial,
                                     kLatePromptReader, "1.2.3", kRfcAnnouncement, kLatePrompts},
                      HandheldUpdate{"Tbj71LateUsb", QSDM_FwUpdModule::UpdateRfc_TBJ71,
                                     kFwControllerRfc, sim::kTargetRfc, kTbj71, Transport::kUsb,
                                     kLatePromptReader, "1.2.3", kRfcAnnouncement, kLatePrompts},
                      HandheldUpdate{"Tbj63Serial",
                                     QSDM_FwUpdModule::UpdateRfc_TBJ63,
                                     kFwControllerRfc,
                                     sim::kTargetRfc,
                                     kTbj63,
                                     Transport::kSerial,
                                     {},
                                     "1.2.3",
                                     kRfcAnnouncement,
                                     {"show 12011 after 0 packages", "close 12011"}},
                      // On USB and TCP/IP nobody is asked to press anything.
                      HandheldUpdate{"Tbjs63Usb",
                                     QSDM_FwUpdModule::UpdateRfc_TBJ63,
                                     kFwControllerRfc,
                                     sim::kTargetRfc,
                                     kTbjs63,
                                     Transport::kUsb,
                                     {},
                                     "1.2.3",
                                     kRfcAnnouncement,
                                     {}},
                      HandheldUpdate{"Tbj63Tcp",
                                     QSDM_FwUpdModule::UpdateRfc_TBJ63,
                                     kFwControllerRfc,
                                     sim::kTargetRfc,
                                     kTbj63,
                                     Transport::kTcp,
                                     {},
                                     "1.2.3",
                                     kRfcAnnouncement,
                                     {}},
                      // A version text without a minor number shows it as 0.
                      HandheldUpdate{"BootloaderTcp",
                                     QSDM_FwUpdModule::UpdateBl_TBJ71,
                                     kFwControllerBootloader,
                                     sim::kTargetBootloader,
                                     kTbj71,
                                     Transport::kTcp,
                                     {},
                                     "7",
                                     "Firmware Update of BL from V1.4 to V7.0",
                                     {"show 12024 after 4 packages", "close 12024"}},
                      HandheldUpdate{"BootloaderUsb",
                                     QSDM_FwUpdModule::UpdateBl_TBJ71,
                                     kFwControllerBootloader,
                                     sim::kTargetBootloader,
                                     kTbj71,
                                     Transport::kUsb,
                                     {},
                                     "2.5.0",
                                     "Firmware Update of BL from V1.4 to V2.5",
                                     {"show 12024 after 4 packages", "close 12024"}},
                      HandheldUpdate{"WlanModuleTcp",
                                     QSDM_FwUpdModule::UpdateWlanModule_TBJ71,
                                     kFwControllerWlan,
                                     sim::kTargetWlan,
                                     kTbj71,
                                     Transport::kTcp,
                                     {},
                                     "2.0.1",
                                     "Firmware Update of WLAN-Modul from V1.0.0 to V2.0.1",
                                     {"show 12025 after 4 packages", "close 12025"}},
                      HandheldUpdate{"WlanModuleSerial",
                                     QSDM_FwUpdModule::UpdateWlanModule_TBJ71,
                                     kFwControllerWlan,
                                     sim::kTargetWlan,
                                     kTbj71,
                                     Transport::kSerial,
                                     {},
                                     "2.0.1",
                                     "Firmware Update of WLAN-Modul from V1.0.0 to V2.0.1",
                                     {"show 12025 after 4 packages", "close 12025"}}),
    [](const ::testing::TestParamInfo<HandheldUpdate>& info) { return info.param.name; });

// --- The prompt of a TBJ71 -------------------------------------------------------------------

struct PromptChoice {
    // reader sets the three late-prompt limits, and alreadyPressed starts the simulator with the
    // button down. prompts is the exact event list expected.
    const char* name;
    HandheldReader reader;
    bool alreadyPressed;
    Events prompts;
    // The connection is re-made after the loader start (early prompt only).
    bool reconnects;
};

class PromptChoiceTest : public HandheldTest, public ::testing::WithParamInterface<PromptChoice> {};

// Only the reader's state varies; the transport is always TCP and the image always has 4 packages.
// Each limit is tested alone. Firmware 0.11.0 is not above 0.11.0, bootloader 2.3 is not above
// 2.3, and 1023 KB is below 1024 KB, so each of these falls back to the early prompt with a
// reconnection, while 0.11.1 with 2.4 and 1024 KB gets the late one.
TEST_P(PromptChoiceTest, TheReaderDecidesWhenTheButtonIsAskedFor) {
    const PromptChoice& row = GetParam();
    sim::SimOptions options = HandheldOptions(kTbj71, Transport::kTcp, row.reader);
    // The simulator's inputs start at 0x01 for rows whose button is already pressed. Those rows
    // never see 12023 and expect only the finish prompt.
    options.inputs = row.alreadyPressed ? 0x01 : 0x00;
    StartAtDevice(options);
    const Bytes image = flash_fixture::TestImage(3 * 1024 + 77);
    AddPart(image);

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_TBJ71), 0) << Texts();
    EXPECT_EQ(prompts_->Events(), row.prompts);
    // The reconnection line appears exactly once when the early prompt is used, and never with the
    // late prompt.
    EXPECT_EQ(Count(Texts(), "Waiting for reconnection to Reader..."), row.reconnects ? 1u : 0u)
        << Texts();
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
}

// Only the finish prompt, which is what a reader with the button already pressed gets in either
// prompt mode.
const Events kFinishPromptOnly = {"show 12024 after 4 packages", "close 12024"};

INSTANTIATE_TEST_SUITE_P(
    Tbj71, PromptChoiceTest,
    ::testing::Values(
        PromptChoice{"AlreadyPressed", kEarlyPromptReader, true, kFinishPromptOnly, true},
        PromptChoice{"Firmware0_11_0", {{0, 11, 0}, {2, 4}, 1024}, false, kEarlyPrompts, true},
        PromptChoice{"Firmware0_11_1", {{0, 11, 1}, {2, 4}, 1024}, false, kLatePrompts, false},
        PromptChoice{"Bootloader2_3", {{0, 11, 1}, {2, 3}, 1024}, false, kEarlyPrompts, true},
        PromptChoice{"Flash1023Kb", {{0, 11, 1}, {2, 4}, 1023}, false, kEarlyPrompts, true},
        PromptChoice{"LateAlreadyPressed", kLatePromptReader, true, kFinishPromptOnly, false}),
    [](const ::testing::TestParamInfo<PromptChoice>& info) { return info.param.name; });

// --- The user and the reader's CPU -------------------------------------------------------------

TEST_F(HandheldTest, ButtonNeverPressedFailsAfterThirtySecondsWithThePromptGone) {
    // Nobody presses: the user interface does not, and the simulator has no press time set. The
    // prompt shows at 0 packages and the press wait fails after 30 s of program time with
    // FwUpdErrReconnect. The prompt must still be closed, and command 0x55 must never reach the
    // reader.
    StartAtDevice(HandheldOptions(kTbj71, Transport::kTcp), /*pressesButton=*/false);
    AddPart(flash_fixture::TestImage(500));

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_TBJ71), FwUpdErrReconnect);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_EQ(prompts_->Events(), (Events{"show 12023 after 0 packages", "close 12023"}));
    EXPECT_NE(Texts().find("Press Button by User failed after 30s elapsed."), std::string::npos);
    EXPECT_EQ(simulator_->CommandCount(0x55), 0);
}

TEST_F(HandheldTest, TheSimulatedUserPressesAfterTheSetTime) {
    // The reader's own button timing, as the program sees it: a press some polls later.
    sim::SimOptions options = HandheldOptions(kTbj63, Transport::kSerial);
    // The press comes 50 ms after the polling starts. At least two 0x74 commands are expected, so
    // the program must have polled before the press and again after it.
    options.buttonAfterMs = 50;
    StartAtDevice(options, /*pressesButton=*/false);
    const Bytes image = flash_fixture::TestImage(600);
    AddPart(image);

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_TBJ63), 0) << Texts();
    EXPECT_EQ(prompts_->Events(), (Events{"show 12011 after 0 packages", "close 12011"}));
    EXPECT_GE(simulator_->CommandCount(0x74), 2);
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
}

// However the wait for the press ends, the prompt is gone afterwards.
struct PressWaitEnd {
    // result and failed are the expected return code and runFailed flag for each way the wait
    // ends.
    const char* name;
    bool statusAtFirstPoll;  // the reader answers 0x74 with a status once the prompt shows
    bool cancel;             // the user cancels while the prompt shows
    int result;
    bool failed;
};

class PressWaitEndTest : public HandheldTest, public ::testing::WithParamInterface<PressWaitEnd> {};

TEST_P(PressWaitEndTest, ClosesThePrompt) {
    const PressWaitEnd& row = GetParam();
    StartAtDevice(HandheldOptions(kTbj63, Transport::kSerial), /*pressesButton=*/false);
    AddPart(flash_fixture::TestImage(600));
    auto& user = static_cast<flash_fixture::PromptingUserInterface&>(engine_.UserInterface());
    // onShow runs once the prompt appears. It either queues a 0x83 status as the next answer to
    // 0x74, or raises the engine's cancel request. Either way the wait has to end while the prompt
    // shows, and the prompt must still close.
    user.onShow = [&](int) {
        if (row.statusAtFirstPoll) {
            simulator_->InjectFault({0x74, sim::FaultKind::kStatus, 0x83, 1});
        }
        if (row.cancel) {
            engine_.cancelRequested = true;
        }
    };

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_TBJ63), row.result) << Texts();
    EXPECT_EQ(engine_.runFailed, row.failed);
    EXPECT_EQ(prompts_->Events(), (Events{"show 12011 after 0 packages", "close 12011"}));
    EXPECT_EQ(simulator_->CommandCount(0x55), 0);
}

// The rows differ in runFailed: a reader status ends the run as failed, while a user cancel
// returns FwUpdErrUserCanceled with runFailed still false.
INSTANTIATE_TEST_SUITE_P(
    Tbj63, PressWaitEndTest,
    // A status answered to 0x74 becomes the run's error.
    ::testing::Values(PressWaitEnd{"ReaderStatus", true, false, 0x83, true},
                      PressWaitEnd{"Cancelled", false, true, FwUpdErrUserCanceled, false}),
    [](const ::testing::TestParamInfo<PressWaitEnd>& info) { return info.param.name; });

// result is the expected return code, and outcome is the text expected right after "Waiting for
// CPU Reset...".
struct CpuReset {
    const char* name;
    int rebootMs;  // how long the reader is gone after 0x63 (real time)
    int result;
    const char* outcome;
};

class CpuResetTest : public HandheldTest, public ::testing::WithParamInterface<CpuReset> {};

TEST_P(CpuResetTest, AReaderAskingForIt) {
    const CpuReset& row = GetParam();
    sim::SimOptions options = HandheldOptions(kTbj71, Transport::kTcp);
    options.rebootMs = row.rebootMs;
    StartAtDevice(options);
    const Bytes image = flash_fixture::TestImage(500);
    AddPart(image);
    // The first 0x74 poll is answered with status 0x10. The test then expects exactly one 0x63 and
    // a CPU reset wait whose outcome depends on how long the reader stays away.
    simulator_->InjectFault({0x74, sim::FaultKind::kStatus, 0x10, 1});

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_TBJ71), row.result) << Texts();
    EXPECT_EQ(simulator_->CommandCount(0x63), 1);
    EXPECT_NE(Texts().find(std::string("Waiting for CPU Reset...") + row.outcome),
              std::string::npos)
        << Texts();
    // A reader that is back in time gets the image written. One that stays away ends the run
    // before any 0x55 is sent.
    if (row.result == 0) {
        EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
    } else {
        EXPECT_EQ(simulator_->CommandCount(0x55), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tbj71, CpuResetTest,
    // At the clock speed of the TCP/IP tests the 20 s limit lasts 400 ms of real time.
    ::testing::Values(CpuReset{"BackInTime", 10, 0, "OK"},
                      CpuReset{"NotBack", 60000, FwUpdErrReset, "failed after 20s elapsed."}),
    [](const ::testing::TestParamInfo<CpuReset>& info) { return info.param.name; });

// --- The connection and the loader -----------------------------------------------------------

TEST_F(HandheldTest, LostPackageAnswerOnTcpReconnectsAndRepeats) {
    // The late-prompt reader is used so that no press wait comes before the upload. Package 2 of
    // the first pass gets no answer over TCP. The procedure must announce the repeat, reconnect
    // after that announcement, activate again (2 activations in all) and still deliver the whole
    // image.
    StartAtDevice(HandheldOptions(kTbj71, Transport::kTcp, kLatePromptReader));
    const Bytes image = flash_fixture::TestImage(3 * 1024 + 77);
    AddPart(image);
    simulator_->InjectFlashFault(
        {sim::kFunctionUpload, sim::FlashFaultKind::kNoAnswer, 0, /*pass=*/1, /*package=*/2});

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_TBJ71), 0) << Texts();
    const std::string texts = Texts();
    const auto repeat = texts.find("Update will be repeated for 2. time");
    ASSERT_NE(repeat, std::string::npos) << texts;
    EXPECT_NE(texts.find("Waiting for reconnection to Reader...OK", repeat), std::string::npos)
        << texts;
    EXPECT_EQ(Requests(sim::kFunctionActivate).size(), 2u);
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
}

struct LostAnswers {
    const char* name;
    FlashProcedure procedure;
    std::uint32_t controllerType;
    bool messageBox;
};

class LostAnswersTest : public HandheldTest, public ::testing::WithParamInterface<LostAnswers> {};

// Every upload from package 1 on goes unanswered, in every pass. The run gives up with
// FwUpdErrUpload after 4 activations and 3 successful reconnects between them.
TEST_P(LostAnswersTest, FourPassesWithoutAnswersEndTheUpload) {
    const LostAnswers& row = GetParam();
    StartAtDevice(HandheldOptions(kTbj71, Transport::kTcp, kLatePromptReader));
    AddPart(flash_fixture::TestImage(3 * 1024 + 77), "1.2.3", row.controllerType);
    simulator_->InjectFlashFault({sim::kFunctionUpload, sim::FlashFaultKind::kNoAnswer, 0, 0,
                                  /*package=*/1, /*count=*/-1});

    EXPECT_EQ(Run(row.procedure, row.controllerType), FwUpdErrUpload) << Texts();
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_EQ(Requests(sim::kFunctionActivate).size(), 4u);
    EXPECT_EQ(Count(Texts(), "Waiting for reconnection to Reader...OK"), 3u) << Texts();
    std::size_t boxes = 0;
    // A message box is counted as an event starting with "message "; rfind from position 0 only
    // matches at the start.
    for (const std::string& event : prompts_->Events()) {
        boxes += event.rfind("message ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(boxes, row.messageBox ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Tbj71, LostAnswersTest,
    ::testing::Values(
        LostAnswers{"RfController", QSDM_FwUpdModule::UpdateRfc_TBJ71, kFwControllerRfc, true},
        LostAnswers{"Bootloader", QSDM_FwUpdModule::UpdateBl_TBJ71, kFwControllerBootloader, true},
        // The WLAN module ends quietly: its module may still be fine.
        LostAnswers{"WlanModule", QSDM_FwUpdModule::UpdateWlanModule_TBJ71, kFwControllerWlan,
                    false}),
    [](const ::testing::TestParamInfo<LostAnswers>& info) { return info.param.name; });

// No activation is ever answered, and each attempt waits the 1000 ms port timeout set below. The
// run ends with FwUpdErrActivation after 4 activation requests, the last announced as the 4.
// repetition. It shows no prompt at all.
TEST_F(HandheldTest, LostActivationAnswersRepeatTheActivationUpToFiveTimes) {
    StartAtDevice(HandheldOptions(kTbj71, Transport::kTcp, kLatePromptReader));
    AddPart(flash_fixture::TestImage(500));
    simulator_->InjectFlashFault(
        {sim::kFunctionActivate, sim::FlashFaultKind::kNoAnswer, 0, 0, 0, /*count=*/-1});
    // How long the library waits (in real time) for each activation that gets no answer.
    ASSERT_EQ(module_.SetPortParameter("Timeout", 1000), 0);

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_TBJ71), FwUpdErrActivation);
    EXPECT_EQ(Requests(sim::kFunctionActivate).size(), 4u);
    EXPECT_NE(Texts().find("Update will be repeated for 4. time"), std::string::npos) << Texts();
    // No image was touched: no warning about a reader that may not work.
    EXPECT_TRUE(prompts_->Events().empty());
}

struct PackageLimit {
    const char* name;
    FlashProcedure procedure;
    std::uint32_t readerType;
    Transport transport;
    int result;
};

class PackageLimitTest : public HandheldTest, public ::testing::WithParamInterface<PackageLimit> {};

// With 257-byte packages, TBJ63 refuses before activation with "Packet length (257) is oversized"
// and nothing is captured, which is an empty Bytes. TBJ71 accepts the length and writes the image.
TEST_P(PackageLimitTest, PackagesOf257Bytes) {
    const PackageLimit& row = GetParam();
    sim::SimOptions options = HandheldOptions(row.readerType, row.transport, kLatePromptReader);
    options.packetLength = 257;
    StartAtDevice(options);
    const Bytes image = flash_fixture::TestImage(600);
    AddPart(image);

    EXPECT_EQ(Run(row.procedure), row.result) << Texts();
    const bool refused = row.result != 0;
    EXPECT_EQ(Texts().find("Packet length (257) is oversized") != std::string::npos, refused);
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), refused ? Bytes{} : image);
}

INSTANTIATE_TEST_SUITE_P(
    Handheld, PackageLimitTest,
    ::testing::Values(PackageLimit{"Tbj63Refuses", QSDM_FwUpdModule::UpdateRfc_TBJ63, kTbjs63,
                                   Transport::kUsb, FwUpdErrActivation},
                      PackageLimit{"Tbj71Takes", QSDM_FwUpdModule::UpdateRfc_TBJ71, kTbj71,
                                   Transport::kTcp, 0}),
    [](const ::testing::TestParamInfo<PackageLimit>& info) { return info.param.name; });

// The WLAN upload succeeds, and the 600 bytes go in a single package, so 12025 shows after 1
// package. The module then stays in its internal update far beyond the 300 s limit. The run fails
// with FwUpdErrReconnect, and the prompt closes only after the failure line is written.
TEST_F(HandheldTest, InternalUpdateLongerThanFiveMinutesFailsWithThePromptGone) {
    sim::SimOptions options = HandheldOptions(kTbj71, Transport::kTcp);
    // 300 s of program time pass in 1.5 s here; the module stays away far longer.
    timing_.speed = 200;
    // The raised loader timeout keeps each package's answer wait from cutting the upload short
    // under the faster clock.
    options.loaderTimeoutMs = 60000;
    options.internalUpdateMs = 60000;
    StartAtDevice(options);
    const Bytes image = flash_fixture::TestImage(600);
    AddPart(image, "2.0.1", kFwControllerWlan);
    std::string shownAtClose;
    auto& user = static_cast<flash_fixture::PromptingUserInterface&>(engine_.UserInterface());
    // Unlike the procedure test, every close is recorded here, and only the last snapshot is kept.
    user.onClose = [&](int) { shownAtClose = Texts(); };

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateWlanModule_TBJ71, kFwControllerWlan), FwUpdErrReconnect);
    // The prompt stays until the failure is out.
    EXPECT_TRUE(shownAtClose.ends_with("failed after 300s elapsed.\n")) << shownAtClose;
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetWlan), image);
    EXPECT_EQ(prompts_->Events(), (Events{"show 12025 after 1 packages", "close 12025"}));
    EXPECT_NE(Texts().find("Waiting for end of internal Update and reboot of Reader..."
                           "failed after 300s elapsed."),
              std::string::npos)
        << Texts();
}

}  // namespace
