// The access-controller, FPGA and combined RF-controller/FPGA procedures against the simulated
// reader: the image each loader receives, the loader's polled flash write, the reader's
// "AirInterface.TimeLimit" around an FPGA upload, and cancellations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/access_constant.h"
#include "sim/command_line.h"
#include "sim/flash_codes.h"
#include "tests/fwupdate/flash_fixture.h"

namespace {

using flash_fixture::Bytes;
using flash_fixture::FlashProcedureTest;
using flash_fixture::TestImage;
using flash_fixture::Transport;

constexpr std::size_t kImageSize = 3000;

class AccFpgaTest : public FlashProcedureTest {
protected:
    std::size_t Count(const std::string& text, const std::string& what) const {
        std::size_t count = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++count;
        }
        return count;
    }
    std::size_t Frames(int function, int target) const {
        const auto requests = Requests(function);
        return static_cast<std::size_t>(
            std::count_if(requests.begin(), requests.end(),
                          [&](const sim::FlashRequest& r) { return r.target == target; }));
    }
    // Where the reader type keeps "AirInterface.TimeLimit" in its configuration RAM.
    AccessConstantFields TimeLimitPlace() {
        std::string accessConstant;
        EXPECT_EQ(module_.GetAccessConstant("AirInterface.TimeLimit", &accessConstant, false), 0);
        return ParseAccessConstant(accessConstant.c_str());
    }
    // The time limit as the reader holds it in RAM (most significant byte first).
    std::uint32_t TimeLimitInRam() {
        const AccessConstantFields place = TimeLimitPlace();
        const auto block = simulator_->ConfigBlock(false, static_cast<std::size_t>(place.block));
        const auto at = static_cast<std::size_t>(place.byteOffset);
        return block.size() > at + 1 ? (static_cast<std::uint32_t>(block[at]) << 8) | block[at + 1]
                                     : 0;
    }
    void SetTimeLimitInRam(std::uint32_t value) {
        const AccessConstantFields place = TimeLimitPlace();
        const auto number = static_cast<std::size_t>(place.block);
        const auto at = static_cast<std::size_t>(place.byteOffset);
        simulator_->WithReader([&](sim::SimulatedReader& reader) {
            const auto current = reader.config().Block(false, number);
            std::vector<std::uint8_t> block(current.begin(), current.end());
            block[at] = static_cast<std::uint8_t>(value >> 8);
            block[at + 1] = static_cast<std::uint8_t>(value);
            reader.config().Write(false, number, block);
        });
    }
};

// --- Whole procedures on each port --------------------------------------------------------

struct ProcedureRun {
    const char* name;
    std::uint32_t readerType;
    Transport transport;
    FlashProcedure procedure;
    std::uint32_t controllerType;
    std::uint8_t target;
    bool accReset = false;
    bool rfcReset = false;
    bool noResetInBetween = true;
};

class ProcedureRunTest : public AccFpgaTest, public ::testing::WithParamInterface<ProcedureRun> {};

TEST_P(ProcedureRunTest, TheLoaderReceivesThePartAndTheReaderRunsAgain) {
    const ProcedureRun& row = GetParam();
    auto options = Options(row.readerType, row.transport);
    options.updateFlashBusy = 2;
    options.updateFlashText = "\r\nflash written\r\n";
    Start(options);
    const Bytes image = TestImage(kImageSize);
    FwUpdControllerPart& part = AddPart(image, "1.2.3", row.controllerType);
    part.accReset = row.accReset;
    part.rfcReset = row.rfcReset;
    engine_.noResetInBetween = row.noResetInBetween;
    EXPECT_EQ(Run(row.procedure, row.controllerType), 0) << Texts();
    EXPECT_FALSE(engine_.runFailed);
    EXPECT_EQ(simulator_->CapturedImage(row.target), image);
    EXPECT_NE(Texts().find("Ready"), std::string::npos);
    // The reader answers on the connection the procedure left.
    EXPECT_TRUE(flash_test::Eventually([&] { return module_.ExecuteCommand(0x52) == 0; }))
        << Texts();
}

const ProcedureRun kProcedureRuns[] = {
    {"Acc42", 42, Transport::kTcp, QSDM_FwUpdModule::UpdateAcc, kFwControllerAcc, sim::kTargetAcc},
    {"Acc42", 42, Transport::kSerial, QSDM_FwUpdModule::UpdateAcc, kFwControllerAcc,
     sim::kTargetAcc},
    {"Acc42", 42, Transport::kUsb, QSDM_FwUpdModule::UpdateAcc, kFwControllerAcc, sim::kTargetAcc},
    {"Acc93", 93, Transport::kTcp, QSDM_FwUpdModule::UpdateAcc, kFwControllerAcc, sim::kTargetAcc},
    {"Acc44", 44, Transport::kTcp, QSDM_FwUpdModule::UpdateAcc_GH425A, kFwControllerAcc,
     sim::kTargetAcc, /*accReset=*/true},
    {"Acc44", 44, Transport::kUsb, QSDM_FwUpdModule::UpdateAcc_GH425A, kFwControllerAcc,
     sim::kTargetAcc, /*accReset=*/true},
    {"Fpga42", 42, Transport::kTcp, QSDM_FwUpdModule::UpdateFpga_GH420, kFwControllerFpga,
     sim::kTargetFpga, false, /*rfcReset=*/true},
    {"Fpga42", 42, Transport::kSerial, QSDM_FwUpdModule::UpdateFpga_GH420, kFwControllerFpga,
     sim::kTargetFpga},
    {"Fpga43", 43, Transport::kTcp, QSDM_FwUpdModule::UpdateFpga_GH425B, kFwControllerFpga,
     sim::kTargetFpga, false, /*rfcReset=*/true},
    {"RfcFpga44", 44, Transport::kTcp, QSDM_FwUpdModule::UpdateRfcFpga_GH425A, kFwControllerFpga,
     sim::kTargetFpga},
    {"RfcFpga94", 94, Transport::kUsb, QSDM_FwUpdModule::UpdateRfcFpga_GH425A, kFwControllerFpga,
     sim::kTargetFpga},
};

INSTANTIATE_TEST_SUITE_P(AccAndFpga, ProcedureRunTest, ::testing::ValuesIn(kProcedureRuns),
                         [](const ::testing::TestParamInfo<ProcedureRun>& info) {
                             return std::string(info.param.name) + "_" +
                                    flash_fixture::TransportName(info.param.transport);
                         });

TEST_F(AccFpgaTest, PartitionsArriveOneImageEachInOrder) {
    Start(44, Transport::kTcp);
    FwUpdControllerPart& part = AddPart({}, "1.2.3", kFwControllerAcc);
    part.hasPartitions = true;
    part.accReset = true;
    part.partitionData[1] = TestImage(700);
    part.partitionData[2] = Bytes(900, 0x5A);
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateAccPartitions_GH425A, kFwControllerAcc), 0) << Texts();
    EXPECT_EQ(folder_.Read("capture/acc.1.bin"),
              std::string(part.partitionData[1].begin(), part.partitionData[1].end()));
    EXPECT_EQ(folder_.Read("capture/acc.2.bin"), std::string(900, '\x5A'));
    EXPECT_NE(Texts().find("Activate File Upload for Partition 2"), std::string::npos);
    EXPECT_NE(Texts().find("Reboot can take up to 60 seconds"), std::string::npos);
}

// A part for the GH425-A family without the reset flag is written but not reset, and the
// procedure does not wait for the reader.
TEST_F(AccFpgaTest, AGh425APartWithoutResetFlagIsNotReset) {
    Start(44, Transport::kTcp);
    AddPart(TestImage(kImageSize), "1.2.3", kFwControllerAcc);
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateAcc_GH425A, kFwControllerAcc), 0) << Texts();
    EXPECT_EQ(Frames(sim::kFunctionReset, sim::kTargetAcc), 0u);
    EXPECT_EQ(Texts().find("Waiting for reboot"), std::string::npos);
}

// The reboot wait of the combined image: three minutes only where the file's one
// access-controller part is 3.0.0.
TEST_F(AccFpgaTest, CombinedImageWaitsLongerForTheFirstStartOfAccessController300) {
    struct Case {
        std::vector<const char*> accVersions;
        const char* wait;
    };
    const Case cases[] = {
        {{"3.0.0"}, "Reboot can take up to 180 seconds"},
        {{"3.0.1"}, "Reboot can take up to 60 seconds"},
        {{}, "Reboot can take up to 60 seconds"},
        {{"3.0.0", "3.0.0"}, "Reboot can take up to 60 seconds"},
    };
    for (const Case& c : cases) {
        NextCase();
        Start(44, Transport::kTcp);
        AddPart(TestImage(kImageSize), "1.2.3", kFwControllerFpga);
        for (const char* version : c.accVersions) {
            AddPart(TestImage(10), version, kFwControllerAcc);
        }
        EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfcFpga_GH425A, kFwControllerFpga), 0) << Texts();
        EXPECT_NE(Texts().find(c.wait), std::string::npos) << c.wait;
    }
}

// A package that the loader refuses or leaves unanswered ends the upload with -411 at once.
// These loaders are named by their status alone, also for 0x18; the log counts the failed try
// of the access controller from 1, that of the FPGA loaders from 0.
struct RefusedPackage {
    const char* name;
    std::uint32_t readerType;
    FlashProcedure procedure;
    std::uint32_t controllerType;
    const char* uploadHeader;
    int firstTry;
};

class RefusedPackageTest : public AccFpgaTest,
                           public ::testing::WithParamInterface<RefusedPackage> {};

TEST_P(RefusedPackageTest, EndsTheUploadWithTheLoadersOwnWords) {
    const RefusedPackage& row = GetParam();
    for (const bool answered : {true, false}) {
        NextCase();
        auto options = Options(row.readerType, Transport::kTcp);
        options.packetLength = 1000;  // three packages
        Start(options);
        sim::FlashFault fault;
        fault.function = sim::kFunctionUpload;
        fault.kind = answered ? sim::FlashFaultKind::kLoaderError : sim::FlashFaultKind::kNoAnswer;
        fault.value = 7;
        fault.package = 2;
        simulator_->InjectFlashFault(fault);
        AddPart(TestImage(kImageSize), "1.2.3", row.controllerType);

        EXPECT_EQ(Run(row.procedure, row.controllerType), FwUpdErrUpload) << Texts();
        EXPECT_TRUE(engine_.runFailed);
        EXPECT_EQ(Requests(sim::kFunctionUpload).size(), 2u);
        if (answered) {
            EXPECT_NE(Texts().find(std::string(row.uploadHeader) + "failed (status byte = 0x18)\n"),
                      std::string::npos)
                << Texts();
            EXPECT_EQ(Log().find("error code = 7"), std::string::npos) << Log();
        } else {
            EXPECT_NE(Log().find("Upload Package 2...failed " + std::to_string(row.firstTry) +
                                 ". time (error code = "),
                      std::string::npos)
                << Log();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, RefusedPackageTest,
    ::testing::Values(RefusedPackage{"Acc", 42, QSDM_FwUpdModule::UpdateAcc, kFwControllerAcc,
                                     "2. Step: Upload Data...", 1},
                      RefusedPackage{"FpgaGH420", 42, QSDM_FwUpdModule::UpdateFpga_GH420,
                                     kFwControllerFpga, "3. Step: Upload data...", 0},
                      RefusedPackage{"FpgaGH425B", 43, QSDM_FwUpdModule::UpdateFpga_GH425B,
                                     kFwControllerFpga, "3. Step: Upload data...", 0},
                      RefusedPackage{"RfcFpga", 44, QSDM_FwUpdModule::UpdateRfcFpga_GH425A,
                                     kFwControllerFpga, "3. Step: Upload data...", 0}),
    [](const ::testing::TestParamInfo<RefusedPackage>& info) { return info.param.name; });

// --- The polled flash write ---------------------------------------------------------------

struct PollCase {
    const char* name;
    int busy;
    std::string text;
    int piece;
    std::string finalText;
    int shortReply;  // the first text answer cut to this many bytes; 0: none
    // What the Update page shows after "3. Step: Update Flash...", from there on.
    std::string shown;
    int lastError;
};

std::string Marks(int count) {
    return std::string(static_cast<std::size_t>(count), '+');
}

const PollCase kPollCases[] = {
    {"DoneAtOnce", 0, "", 256, "", 0, "...OK", 0},
    {"EightyFourBusy", 84, "", 256, "", 0, "\n\t" + Marks(42) + "\n\t" + Marks(42) + "\n\t...OK",
     0},
    // Text before the first carriage return is kept only with a line feed in it.
    {"TextInPieces", 0, "boot\r\nline one\r\r\nline two", 5, "", 0, "...OK\n\nline one\nline two",
     0},
    {"FinalTextAlone", 0, "", 256, "\r\nnot shown", 0, "...OK", 0},
    {"FinalTextAfterPieces", 0, "\r\nfirst", 256, "\r\nlast", 0, "...OK\n\nfirst\nlast", 0},
    // A text answer too short to hold text carries none; the text is lost, not misread.
    {"TextReplyWithoutText", 0, "\r\nlost", 256, "", 8, "...OK", 0},
    // One without its status cannot be judged.
    {"ReplyWithoutStatus", 0, "\r\nlost", 256, "", 7, "failed: too less chars received (7)",
     FwUpdErrWaitFlash},
};

class UpdateFlashPollTest : public AccFpgaTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(UpdateFlashPollTest, ShowsMarksAndTheLoadersLines) {
    const PollCase& row = GetParam();
    auto options = Options(42, Transport::kTcp);
    options.updateFlashBusy = row.busy;
    options.updateFlashText = row.text;
    options.updateFlashPiece = row.piece;
    options.updateFlashFinalText = row.finalText;
    Start(options);
    if (row.shortReply > 0) {
        simulator_->InjectFlashFault(
            {sim::kFunctionUpdateFlash, sim::FlashFaultKind::kShortReply, row.shortReply});
    }
    AddPart(TestImage(kImageSize), "1.2.3", kFwControllerAcc);
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateAcc, kFwControllerAcc), row.lastError);
    const std::string texts = Texts();
    const auto step = texts.find("3. Step: Update Flash...");
    ASSERT_NE(step, std::string::npos) << texts;
    const std::string after = texts.substr(step + std::string("3. Step: Update Flash...").size());
    EXPECT_EQ(after.substr(0, row.shown.size()), row.shown) << after;
    EXPECT_EQ(after.find("not shown"), std::string::npos);
    EXPECT_EQ(after.find("lost"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateFlashPollTest, ::testing::ValuesIn(kPollCases),
                         [](const ::testing::TestParamInfo<PollCase>& info) {
                             return std::string(info.param.name);
                         });

// The collector keeps at most 16383 bytes: a piece that would not fit is dropped whole, later
// ones that fit are taken.
TEST_F(AccFpgaTest, TheCollectorDropsWholePiecesThatDoNotFit) {
    auto options = Options(42, Transport::kTcp);
    // Four pieces of 4000, one that no longer fits, then a short one that does.
    options.updateFlashText = "\n" + std::string(15999, 'x') + std::string(4000, '#');
    options.updateFlashPiece = 4000;
    options.updateFlashFinalText = "zz";
    Start(options);
    AddPart(TestImage(kImageSize), "1.2.3", kFwControllerAcc);
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateAcc, kFwControllerAcc), 0) << Texts();
    const std::string texts = Texts();
    EXPECT_EQ(Count(texts, "x"), 15999u);
    EXPECT_EQ(Count(texts, "#"), 0u);
    EXPECT_EQ(Count(texts, "zz"), 1u);
}

// A loader that never ends its write is given up after the step's limit.
TEST_F(AccFpgaTest, ALoaderBusyWithoutEndIsGivenUp) {
    auto options = Options(42, Transport::kTcp);
    options.updateFlashBusy = -1;
    Start(options);
    timing_.speed = 1000;
    AddPart(TestImage(kImageSize), "1.2.3", kFwControllerAcc);
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateAcc, kFwControllerAcc), FwUpdErrWaitFlash);
    EXPECT_NE(Texts().find("...failed: the flash update doesn't end"), std::string::npos);
    EXPECT_EQ(Requests(sim::kFunctionReset).size(), 0u);
}

// A write that fails or is cancelled: the access-controller procedure of the GH425-A family
// ends without its reset, the combined one still resets its target memory.
class WriteEndTest : public AccFpgaTest {
protected:
    // Runs one of the two on a fresh type 44 whose loader answers busy `updateFlashBusy`
    // times, after `prepare`; the last error.
    int RunOnType44(bool combined, int updateFlashBusy, const std::function<void()>& prepare) {
        NextCase();
        auto options = Options(44, Transport::kTcp);
        options.updateFlashBusy = updateFlashBusy;
        Start(options);
        prepare();
        const std::uint32_t type = combined ? kFwControllerFpga : kFwControllerAcc;
        FwUpdControllerPart& part = AddPart(TestImage(kImageSize), "1.2.3", type);
        part.accReset = true;
        return Run(
            combined ? QSDM_FwUpdModule::UpdateRfcFpga_GH425A : QSDM_FwUpdModule::UpdateAcc_GH425A,
            type);
    }
};

// Three lost requests end the write with -415.
TEST_F(WriteEndTest, AfterThreeUnansweredRequests) {
    for (const bool combined : {false, true}) {
        const int result = RunOnType44(combined, 0, [this] {
            simulator_->InjectFlashFault(
                {sim::kFunctionUpdateFlash, sim::FlashFaultKind::kNoAnswer, 0, 0, 0, /*count=*/3});
        });
        EXPECT_EQ(result, FwUpdErrWaitFlash) << Texts();
        EXPECT_TRUE(engine_.runFailed);
        for (const char* line : {"failed 1. time", "failed 2. time", "failed 3. time"}) {
            EXPECT_NE(Log().find(line), std::string::npos) << line;
        }
        EXPECT_EQ(Requests(sim::kFunctionReset).size(), combined ? 1u : 0u);
    }
}

// A cancellation while the loader writes ends both with -417.
TEST_F(WriteEndTest, AfterACancellation) {
    for (const bool combined : {false, true}) {
        const int result = RunOnType44(combined, 5, [this] {
            onReport_ = [this](const fixture::CallbackCall& call) {
                if (call.text == "+") {
                    engine_.cancelRequested = true;
                }
            };
        });
        EXPECT_EQ(result, FwUpdErrUserCanceled) << Texts();
        EXPECT_EQ(Requests(sim::kFunctionReset).size(), combined ? 1u : 0u);
        onReport_ = nullptr;
    }
    engine_.cancelRequested = false;
}

// A cancellation that comes while the loader ends its write still keeps the access controller
// from its reset: the procedures look once more before they reset it.
TEST_F(AccFpgaTest, ACancellationAsTheWriteEndsLeavesTheAccessControllerUnreset) {
    struct Case {
        std::uint32_t readerType;
        FlashProcedure procedure;
    };
    for (const Case& c :
         {Case{42, QSDM_FwUpdModule::UpdateAcc}, Case{44, QSDM_FwUpdModule::UpdateAcc_GH425A}}) {
        NextCase();
        Start(c.readerType, Transport::kTcp);
        onReport_ = [this](const fixture::CallbackCall& call) {
            if (call.text.rfind("...OK", 0) == 0) {
                engine_.cancelRequested = true;
            }
        };
        FwUpdControllerPart& part = AddPart(TestImage(kImageSize), "1.2.3", kFwControllerAcc);
        part.accReset = true;
        EXPECT_EQ(Run(c.procedure, kFwControllerAcc), FwUpdErrUserCanceled) << Texts();
        EXPECT_FALSE(engine_.runFailed);
        EXPECT_EQ(Frames(sim::kFunctionReset, sim::kTargetAcc), 0u) << c.readerType;
        EXPECT_EQ(Texts().find("4. Step: Reset ACC..."), std::string::npos) << Texts();
        onReport_ = nullptr;
    }
    engine_.cancelRequested = false;
}

// --- The air-interface time limit around an FPGA upload ----------------------------------

struct TimeLimitCase {
    const char* name;
    int function;  // the flash function that fails; -1 none
    bool rfcReset;
    bool failCpuReset;  // 0x63 of the RF controller's restart is lost
};

class TimeLimitTest : public AccFpgaTest, public ::testing::WithParamInterface<TimeLimitCase> {};

TEST_P(TimeLimitTest, IsLoweredForTheUploadAndRestoredOnEveryPath) {
    const TimeLimitCase& row = GetParam();
    auto options = Options(42, Transport::kTcp);
    options.loaderTimeoutMs = 2000;
    Start(options);
    SetTimeLimitInRam(1234);
    if (row.function >= 0) {
        simulator_->InjectFlashFault(
            {row.function, sim::FlashFaultKind::kStatus, 0x84, 0, 0, 1, sim::kTargetFpga});
    }
    if (row.failCpuReset) {
        sim::Fault lost;
        ASSERT_TRUE(sim::ParseFault("no-answer:0x63", &lost));
        simulator_->InjectFault(lost);
    }
    std::vector<std::uint32_t> during;
    onPackage_ = [&](int) { during.push_back(TimeLimitInRam()); };
    FwUpdControllerPart& part = AddPart(TestImage(kImageSize), "1.2.3", kFwControllerFpga);
    part.rfcReset = row.rfcReset;
    Run(QSDM_FwUpdModule::UpdateFpga_GH420, kFwControllerFpga);
    if (row.function < 0 || row.function == sim::kFunctionReset) {
        ASSERT_FALSE(during.empty());
        EXPECT_EQ(during.back(), 400u);
    }
    EXPECT_TRUE(flash_test::Eventually([&] { return simulator_->Online(); }));
    EXPECT_EQ(TimeLimitInRam(), 1234u) << Texts();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TimeLimitTest,
    ::testing::Values(TimeLimitCase{"Success", -1, false, false},
                      TimeLimitCase{"FailedDelete", sim::kFunctionDelete, false, false},
                      TimeLimitCase{"FailedReset", sim::kFunctionReset, false, false},
                      TimeLimitCase{"FailedCpuReset", -1, true, true}),
    [](const ::testing::TestParamInfo<TimeLimitCase>& info) {
        return std::string(info.param.name);
    });

// A reader whose block read fails keeps its time limit: nothing read, nothing written.
TEST_F(AccFpgaTest, AFailedReadWritesNoTimeLimit) {
    Start(42, Transport::kTcp);
    SetTimeLimitInRam(1234);
    sim::Fault refused;
    ASSERT_TRUE(sim::ParseFault("status:0x80:0x84@-1", &refused));
    simulator_->InjectFault(refused);
    AddPart(TestImage(kImageSize), "1.2.3", kFwControllerFpga);
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateFpga_GH420, kFwControllerFpga), 0) << Texts();
    EXPECT_EQ(TimeLimitInRam(), 1234u);
}

// A GH420 whose configuration block read answers 0x10 is restarted before its FPGA upload; one
// that answers 0 is not.
TEST_F(AccFpgaTest, AResetConfigurationRestartsTheReaderBeforeTheFpgaUpload) {
    for (const bool configurationReset : {false, true}) {
        NextCase();
        Start(42, Transport::kTcp);
        if (configurationReset) {
            sim::Fault reset;
            ASSERT_TRUE(sim::ParseFault("status:0x80:0x10", &reset));
            simulator_->InjectFault(reset);
        }
        AddPart(TestImage(kImageSize), "1.2.3", kFwControllerFpga);
        EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateFpga_GH420, kFwControllerFpga), 0) << Texts();
        EXPECT_EQ(Texts().find("Waiting for CPU Reset...") != std::string::npos,
                  configurationReset);
        EXPECT_EQ(simulator_->CapturedImage(sim::kTargetFpga), TestImage(kImageSize));
    }
}

// The FPGA readers keep their socket through a CPU reset. The first look after a reset may
// come while the reader still restarts: that request waits in the socket and counts once the
// reader answers it, however long the restart takes against the program's clock.
struct FirstLookCase {
    const char* name;
    std::uint32_t readerType;
    FlashProcedure procedure;
    bool configurationReset;  // the CPU reset before the upload (0x52 probes)
    bool rfcReset;            // the RF controller's restart after it (0x65 or 0x66 polls)
    const char* wait;         // the line of the wait that meets the reader away
};

class FirstLookTest : public AccFpgaTest, public ::testing::WithParamInterface<FirstLookCase> {};

TEST_P(FirstLookTest, MeetsTheReaderRestartingAndFindsItBack) {
    const FirstLookCase& row = GetParam();
    auto options = Options(row.readerType, Transport::kTcp);
    // The reader stays away until the procedure's first request after the reset arrives.
    options.awayUntilRequest = true;
    Start(options);
    if (row.configurationReset) {
        sim::Fault reset;
        ASSERT_TRUE(sim::ParseFault("status:0x80:0x10", &reset));
        simulator_->InjectFault(reset);
    }
    FwUpdControllerPart& part = AddPart(TestImage(kImageSize), "1.2.3", kFwControllerFpga);
    part.rfcReset = row.rfcReset;
    EXPECT_EQ(Run(row.procedure, kFwControllerFpga), 0) << Texts();
    EXPECT_NE(Texts().find(std::string(row.wait) + "reconnected successful\n"), std::string::npos)
        << Texts();
    EXPECT_EQ(simulator_->RestartCount(), 1);
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetFpga), TestImage(kImageSize));
}

INSTANTIATE_TEST_SUITE_P(
    CpuResets, FirstLookTest,
    ::testing::Values(FirstLookCase{"Gh420RfcReset", 42, QSDM_FwUpdModule::UpdateFpga_GH420, false,
                                    true, "Waiting for reboot of Reader..."},
                      FirstLookCase{"Gh425bRfcReset", 43, QSDM_FwUpdModule::UpdateFpga_GH425B,
                                    false, true, "Waiting for reboot of Reader..."},
                      FirstLookCase{"Gh420ResetConfiguration", 42,
                                    QSDM_FwUpdModule::UpdateFpga_GH420, true, false,
                                    "Waiting for CPU Reset..."}),
    [](const ::testing::TestParamInfo<FirstLookCase>& info) {
        return std::string(info.param.name);
    });

// On USB the access-controller procedure looks for the reader on the device it keeps open, and
// a reader that stays away ends the wait with -420 instead of a success without contact.
TEST_F(AccFpgaTest, AccessControllerOnUsbReportsAReaderThatStaysAway) {
    Start(42, Transport::kUsb);
    // Gone far longer than the minute the program waits on its fast clock.
    simulator_->InjectFlashFault({sim::kFunctionReset, sim::FlashFaultKind::kLateReturn, 600000});
    engine_.noResetInBetween = true;
    AddPart(TestImage(kImageSize), "1.2.3", kFwControllerAcc);
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateAcc, kFwControllerAcc), FwUpdErrEnumeration);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_NE(Texts().find("failed after 60s elapsed."), std::string::npos);
    EXPECT_EQ(Texts().find("reconnected successful"), std::string::npos);
}

// An empty image is refused before the first frame.
TEST_F(AccFpgaTest, AnEmptyImageIsRefusedBeforeTheFirstFrame) {
    for (const auto procedure : {QSDM_FwUpdModule::UpdateAcc, QSDM_FwUpdModule::UpdateFpga_GH425B,
                                 QSDM_FwUpdModule::UpdateRfcFpga_GH425A}) {
        NextCase();
        Start(44, Transport::kTcp);
        const std::uint32_t type =
            procedure == QSDM_FwUpdModule::UpdateAcc ? kFwControllerAcc : kFwControllerFpga;
        AddPart({}, "1.2.3", type);
        EXPECT_EQ(Run(procedure, type), FwUpdErrFileCorruption);
        EXPECT_TRUE(Requests().empty());
    }
}

}  // namespace
