// Update runs of the direct and callback modes against a simulated reader in the test process:
// through the reader's identification and the checks to the dispatch, what the caller is told,
// which logs stay, the worker of FWUPD_FLAG_OWN_THREAD, and a cancel during a run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/log_names.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "sim/reader_profile.h"
#include "sim/sample_firmware/sample_firmware.h"
#include "sim/simulator.h"
#include "tests/fwupdate/pseudo_terminal.h"
#include "tests/fwupdate/recording_procedures.h"
#include "tests/fwupdate/test_engine.h"
#include "tests/platform/temp_folder.h"
#include "xml/fw_update_error_codes.h"

namespace {

namespace fs = std::filesystem;
using enum FlashProcedureId;
using fixture::CallbackCall;

constexpr std::uint32_t kReaderType = 83;  // RV KDR14.xx: its RF controller takes S2 records
// The simulated reader has a SAM, which a file that lists the reader's revision is for.
constexpr std::uint8_t kSamFitted = 0x01;
constexpr std::uint8_t kSimulatedRevision = 1;

// Writes the sample files of `readerType` into `folder`; the path of the version-2 file, which
// lists the simulated reader's revision.
std::string WriteSampleFile(std::uint32_t readerType, const std::string& folder) {
    sim::SampleFirmwareOptions options;
    options.readerType = readerType;
    options.readerRevisions = {kSimulatedRevision};
    std::vector<std::string> written;
    EXPECT_EQ(sim::WriteSampleFirmware(options, folder, written), 0);
    return folder + "/sample_type" + std::to_string(readerType) + "_v2.vorn.fw.xml";
}

// A simulated RV KDR14.xx on TCP/IP, the reader module connected to it, an engine around the
// module, and sample firmware files in a log folder.
class UpdateRun : public testing::Test {
protected:
    void SetUp() override {
        sim::SimOptions options;
        options.readerType = kReaderType;
        options.hardwareType = kSamFitted;
        options.tcp = true;
        simulator_ = std::make_unique<sim::Simulator>(options);
        ASSERT_EQ(simulator_->Start(), "");
        ASSERT_EQ(reader_.ConnectTcp("127.0.0.1", simulator_->endpoints().tcpPort), 0);
        engine_.flashProcedures = fixture::ProcedureRecorder::Table();
        engine_.settings.protocolLogWanted = true;
        previousTone_ = platform::SetToneHandler([](unsigned, unsigned) {});
    }
    void TearDown() override {
        platform::SetToneHandler(previousTone_);
        reader_.Disconnect();
    }

    // The version-2 sample file of `readerType` for the simulated reader's revision.
    std::string SampleFile(std::uint32_t readerType) {
        return WriteSampleFile(readerType, folder_.Path());
    }
    int Start(const std::string& path, int flags) {
        return engine_.StartUpdate(&calls_, path.c_str(), nullptr, folder_.Path().c_str(), flags,
                                   fixture::RecordCallback);
    }
    // The calls of the kinds that end a run.
    std::vector<CallbackCall> Ends() const {
        std::vector<CallbackCall> ends;
        for (const CallbackCall& call : calls_) {
            if (call.kind == FWUPD_CB_DONE || call.kind == FWUPD_CB_FAILED) {
                ends.push_back(call);
            }
        }
        return ends;
    }
    std::string ErrorText(int code) {
        std::string text;
        engine_.GetErrorText(text, code);
        return text;
    }
    std::string UpdateLogName() const { return folder_.File("FwUpdLogFile" + engine_.runSuffix); }
    std::string KeptProtocolLog() const {
        return ProtocolLogKeptName(folder_.Path(), engine_.runSuffix);
    }
    std::string WritingProtocolLog() const { return ProtocolLogWritingName(folder_.Path()); }
    void WaitForTheWorker() {
        ASSERT_TRUE(engine_.workerThread);
        ASSERT_TRUE(engine_.workerThread->Wait(30000));
    }

    TempFolder folder_;
    std::unique_ptr<sim::Simulator> simulator_;
    QSDM_VRXReaderModule reader_;
    fixture::ProcedureRecorder recorder_;
    QSDM_FwUpdModule engine_{&reader_};
    std::vector<CallbackCall> calls_;
    platform::ToneHandler previousTone_;
};

TEST_F(UpdateRun, GoesThroughTheChecksToTheDispatch) {
    // A table in which the RF controller of this reader has no procedure.
    engine_.flashProcedures = BuiltInFlashProcedures();
    engine_.flashProcedures[kUpdateRfc_KDR14] = nullptr;
    EXPECT_EQ(Start(SampleFile(kReaderType), FWUPD_MODE_CALLBACK), -402);
    EXPECT_EQ(engine_.GetLastError(), -402);
    EXPECT_EQ(engine_.readerInfo.GetReaderType(), kReaderType);
    EXPECT_EQ(Ends(),
              (std::vector<CallbackCall>{{-402, FWUPD_CB_FAILED, 0, 0, true, ErrorText(-402)}}));
    EXPECT_TRUE(engine_.runFailed);
    // A failed run keeps its update log and its library log under the run's name.
    EXPECT_TRUE(fs::exists(UpdateLogName()));
    EXPECT_TRUE(fs::exists(KeptProtocolLog()));
    EXPECT_FALSE(fs::exists(WritingProtocolLog()));
    EXPECT_FALSE(engine_.settings.protocolLogActive);
}

TEST_F(UpdateRun, ASuccessfulRunFlashesTheDecodedImageAndLeavesNoLogs) {
    EXPECT_EQ(Start(SampleFile(kReaderType), FWUPD_MODE_CALLBACK), 0);
    const std::vector<fixture::ProcedureCall> calls = recorder_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].procedure, kUpdateRfc_KDR14);
    // The S2 records of the file, decoded, are the image that the sample was made from.
    EXPECT_EQ(calls[0].image, sim::SampleImage(sim::SampleFirmwareOptions{}, 0));
    EXPECT_EQ(Ends(), (std::vector<CallbackCall>{{0, FWUPD_CB_DONE, 0, 0, false, ""}}));
    EXPECT_FALSE(fs::exists(UpdateLogName()));
    EXPECT_FALSE(fs::exists(KeptProtocolLog()));
    EXPECT_FALSE(fs::exists(WritingProtocolLog()));
}

TEST_F(UpdateRun, KeepLogsKeepsTheLibraryLogsOfASuccessfulRun) {
    engine_.settings.keepLogFiles = true;
    EXPECT_EQ(Start(SampleFile(kReaderType), FWUPD_MODE_CALLBACK | FWUPD_FLAG_KEEP_LOGS), 0);
    EXPECT_TRUE(fs::exists(UpdateLogName()));
    EXPECT_TRUE(fs::exists(KeptProtocolLog()));
}

TEST_F(UpdateRun, AFileForAnotherReaderFailsItsChecksAndKeepsItsLogs) {
    EXPECT_EQ(Start(SampleFile(84), FWUPD_MODE_CALLBACK), -145);
    EXPECT_TRUE(recorder_.Calls().empty());
    EXPECT_EQ(engine_.lastErrorText,
              "The firmware file is not specified for the detected Reader (RV KDR14.xx)");
    EXPECT_TRUE(calls_.size() == 1u && calls_[0].errorCode == -145);
    EXPECT_TRUE(fs::exists(UpdateLogName()));
    EXPECT_TRUE(fs::exists(KeptProtocolLog()));
}

TEST_F(UpdateRun, AMissingFileIsReportedAndLogged) {
    const std::string missing = folder_.File("missing.vorn.fw.xml");
    const int result = Start(missing, FWUPD_MODE_CALLBACK);
    EXPECT_LT(result, 0);
    EXPECT_EQ(engine_.lastErrorText, ErrorText(result));
    EXPECT_NE(folder_.Read(fs::path(UpdateLogName()).filename().string())
                  .find(ErrorText(result) + "\r\n"),
              std::string::npos);
}

TEST_F(UpdateRun, ADirectRunReportsNothingAndKeepsTheLibraryLogsSwitchedOn) {
    EXPECT_EQ(engine_.StartUpdate(nullptr, SampleFile(kReaderType).c_str(), nullptr,
                                  folder_.Path().c_str(), FWUPD_MODE_DIRECT, nullptr),
              0);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(recorder_.Calls().size(), 1u);
    EXPECT_FALSE(fs::exists(UpdateLogName()));
    EXPECT_TRUE(engine_.settings.protocolLogActive);
    EXPECT_TRUE(fs::exists(WritingProtocolLog()));
}

TEST_F(UpdateRun, OnItsOwnThreadTheLogsAreFinishedWhenTheRunHasEnded) {
    std::atomic<bool> flashing{false};
    std::atomic<bool> release{false};
    recorder_.SetAction(kUpdateRfc_KDR14, [&](QSDM_FwUpdModule&) {
        flashing = true;
        while (!release) {
            platform::Sleep(1);
        }
    });
    ASSERT_EQ(Start(SampleFile(kReaderType), FWUPD_MODE_CALLBACK | FWUPD_FLAG_OWN_THREAD), 0);
    while (!flashing) {
        platform::Sleep(1);
    }
    // The run goes on: its logs are still being written.
    EXPECT_TRUE(engine_.running);
    EXPECT_TRUE(engine_.busy);
    EXPECT_TRUE(fs::exists(WritingProtocolLog()));
    EXPECT_TRUE(fs::exists(UpdateLogName()));
    EXPECT_TRUE(engine_.settings.protocolLogActive);

    release = true;
    WaitForTheWorker();
    EXPECT_FALSE(engine_.running);
    EXPECT_FALSE(engine_.busy);
    EXPECT_EQ(engine_.GetLastError(), 0);
    EXPECT_EQ(Ends(), (std::vector<CallbackCall>{{0, FWUPD_CB_DONE, 0, 0, false, ""}}));
    EXPECT_FALSE(fs::exists(WritingProtocolLog()));
    EXPECT_FALSE(fs::exists(UpdateLogName()));
    EXPECT_FALSE(engine_.settings.protocolLogActive);
}

TEST_F(UpdateRun, ACancelEndsTheRunAsAFailureAndKeepsItsLogs) {
    std::atomic<bool> flashing{false};
    recorder_.SetAction(kUpdateRfc_KDR14, [&](QSDM_FwUpdModule& engine) {
        flashing = true;
        EXPECT_FALSE(engine.PauseUnlessCancelled(60000));
    });
    ASSERT_EQ(Start(SampleFile(kReaderType), FWUPD_MODE_CALLBACK | FWUPD_FLAG_OWN_THREAD), 0);
    while (!flashing) {
        platform::Sleep(1);
    }
    engine_.cancelRequested = true;
    WaitForTheWorker();
    EXPECT_EQ(engine_.GetLastError(), -417);
    EXPECT_EQ(Ends(),
              (std::vector<CallbackCall>{{-417, FWUPD_CB_FAILED, 0, 0, true, ErrorText(-417)}}));
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_TRUE(fs::exists(UpdateLogName()));
    EXPECT_TRUE(fs::exists(KeptProtocolLog()));
}

TEST_F(UpdateRun, NoSecondRunStartsWhileOneRunsOnTheWorker) {
    std::atomic<bool> flashing{false};
    recorder_.SetAction(kUpdateRfc_KDR14, [&](QSDM_FwUpdModule& engine) {
        flashing = true;
        engine.PauseUnlessCancelled(60000);
    });
    ASSERT_EQ(Start(SampleFile(kReaderType), FWUPD_MODE_CALLBACK | FWUPD_FLAG_OWN_THREAD), 0);
    while (!flashing) {
        platform::Sleep(1);
    }
    EXPECT_EQ(engine_.StartUpdateWorker(), FwUpdErrThreadStart);
    EXPECT_EQ(Start(SampleFile(kReaderType), FWUPD_MODE_CALLBACK), -151);
    EXPECT_FALSE(engine_.cancelRequested);
    engine_.cancelRequested = true;
    WaitForTheWorker();
    EXPECT_EQ(recorder_.Calls().size(), 1u);
}

TEST(UpdateRunTeardown, DestroyingTheEngineStopsAndAwaitsItsWorker) {
    const TempFolder folder;
    sim::SimOptions options;
    options.readerType = kReaderType;
    options.hardwareType = kSamFitted;
    options.tcp = true;
    sim::Simulator simulator(options);
    ASSERT_EQ(simulator.Start(), "");
    QSDM_VRXReaderModule reader;
    ASSERT_EQ(reader.ConnectTcp("127.0.0.1", simulator.endpoints().tcpPort), 0);
    const std::string file = WriteSampleFile(kReaderType, folder.Path());

    fixture::ProcedureRecorder recorder;
    std::atomic<bool> flashing{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> finished{false};
    recorder.SetAction(kUpdateRfc_KDR14, [&](QSDM_FwUpdModule& engine) {
        flashing = true;
        sawCancel = !engine.PauseUnlessCancelled(60000);
        finished = true;
    });
    {
        QSDM_FwUpdModule engine(&reader);
        engine.flashProcedures = fixture::ProcedureRecorder::Table();
        ASSERT_EQ(engine.StartUpdate(nullptr, file.c_str(), nullptr, folder.Path().c_str(),
                                     FWUPD_MODE_DIRECT | FWUPD_FLAG_OWN_THREAD, nullptr),
                  0);
        while (!flashing) {
            platform::Sleep(1);
        }
        // The wizard may have let go of the handle; the engine still waits for the worker.
        engine.workerThread.reset();
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(sawCancel);
    reader.Disconnect();
}

// A reader that wants a login fails the run before it is identified. Each such run still keeps
// an update log that says why, and its two library logs under the run's own names, also when
// two of them end within one second.
TEST(UpdateRunOnSerial, ALockedReaderKeepsTheLogsOfEachFailedRun) {
    constexpr int kPortNumber = 203;
    const TempFolder folder;
    const fixture::WorkingDirectoryScope workingDirectory(folder.Path());
    sim::SimOptions options;
    options.readerType = kReaderType;
    options.ptyLink = folder.File("reader");
    options.loginKey = {0x11, 0x22, 0x33, 0x44};
    sim::Simulator simulator(options);
    ASSERT_EQ(simulator.Start(), "");
    const std::string variable = "VORN_COM" + std::to_string(kPortNumber);
    setenv(variable.c_str(), options.ptyLink.c_str(), 1);
    QSDM_VRXReaderModule reader;
    ASSERT_EQ(reader.ConnectSerial(kPortNumber), 0);
    QSDM_FwUpdModule engine(&reader);
    engine.settings.protocolLogWanted = true;
    engine.settings.portLogWanted = true;
    std::string lockedText;
    engine.GetErrorText(lockedText, 0x19);

    std::vector<std::string> suffixes;
    for (int run = 0; run < 2; ++run) {
        std::vector<CallbackCall> calls;
        EXPECT_EQ(engine.StartUpdate(&calls, "/fw/unused.vorn.fw.xml", nullptr, nullptr,
                                     FWUPD_MODE_CALLBACK | FWUPD_FLAG_NO_BAUD_SCAN,
                                     fixture::RecordCallback),
                  0x19);
        EXPECT_TRUE(engine.runFailed);
        ASSERT_FALSE(engine.runSuffix.empty());
        EXPECT_EQ(engine.runSuffix.find("_unknown_D"), 0u) << engine.runSuffix;
        suffixes.push_back(engine.runSuffix);
        const std::string log = folder.Read("FwUpdLogFile" + engine.runSuffix);
        EXPECT_NE(log.find("#### Reader\t:\tunknown\r\n#### Port\t:\tCOM 203"), std::string::npos)
            << log;
        EXPECT_TRUE(log.ends_with(lockedText + "\r\n")) << log;
        EXPECT_TRUE(fs::exists(folder.File("QSVRX_LogFile" + engine.runSuffix)));
        EXPECT_TRUE(fs::exists(folder.File("QSCOM_LogFile_V03.04.00" + engine.runSuffix)));
    }
    EXPECT_NE(suffixes[0], suffixes[1]);
    // Nothing stays under a working name or without the run's name.
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "reader" || name.ends_with(suffixes[0]) || name.ends_with(suffixes[1]))
            << name;
    }
    reader.Disconnect();
    unsetenv(variable.c_str());
}

TEST(UpdateRunOnSerial, ASerialPortWithoutReaderEndsBeforeTheFileIsRead) {
    constexpr int kPortNumber = 202;
    QSDM_VRXReaderModule reader;
    {
        const fixture::PseudoTerminal terminal(kPortNumber);
        ASSERT_TRUE(terminal.IsOpen());
        ASSERT_EQ(reader.ConnectSerial(kPortNumber), 0);
    }
    // The far end has gone: the speed search finds no reader.
    QSDM_FwUpdModule engine(&reader);
    EXPECT_EQ(engine.StartUpdate(nullptr, "/missing.vorn.fw.xml", nullptr, nullptr,
                                 FWUPD_MODE_DIRECT | FWUPD_FLAG_NO_LOG, nullptr),
              -138);
    EXPECT_FALSE(engine.readerInfo.WasRead(0x00));
    EXPECT_EQ(engine.Parser(), nullptr);
    reader.Disconnect();
}

struct SampleCheck {
    int result;
    std::string lastReport;
};

// Checks the version-2 sample file of `sample` against a simulated reader of `options`
// (started on TCP/IP, or on the simulated USB bus where `overUsb`), through the callback mode
// up to the dispatch: the run's result and its last report.
SampleCheck CheckSampleAgainstReader(sim::SimOptions options,
                                     const sim::SampleFirmwareOptions& sample, bool overUsb) {
    fixture::ProcedureRecorder recorder;
    const platform::ToneHandler previousTone = platform::SetToneHandler([](unsigned, unsigned) {});
    TempFolder folder;
    options.tcp = !overUsb;
    options.usbBus = overUsb ? folder.Path() : "";
    ::setenv("VORN_USB_BUS", folder.Path().c_str(), 1);
    sim::Simulator simulator(options);
    EXPECT_EQ(simulator.Start(), "");
    QSDM_VRXReaderModule reader;
    EXPECT_EQ(overUsb ? reader.ConnectUsb(options.deviceId)
                      : reader.ConnectTcp("127.0.0.1", simulator.endpoints().tcpPort),
              0);
    QSDM_FwUpdModule engine(&reader);
    engine.flashProcedures = fixture::ProcedureRecorder::Table();
    std::vector<std::string> written;
    EXPECT_EQ(sim::WriteSampleFirmware(sample, folder.Path(), written), 0);
    const std::string file =
        folder.File("sample_type" + std::to_string(sample.readerType) + "_v2.vorn.fw.xml");
    std::vector<CallbackCall> calls;
    const int result =
        engine.StartUpdate(&calls, file.c_str(), nullptr, folder.Path().c_str(),
                           FWUPD_MODE_CALLBACK | FWUPD_FLAG_NO_LOG, fixture::RecordCallback);
    reader.Disconnect();
    ::unsetenv("VORN_USB_BUS");
    platform::SetToneHandler(previousTone);
    return {result, calls.empty() ? "" : calls.back().text};
}

// vorn-sample-firmware's defaults fit the simulated reader's: the version-2 sample file of
// every type the simulator runs passes every check against a reader started with the defaults.
// Types 84 and 100 take a file without TCP/IP bootloader only over serial or USB.
TEST(DefaultSampleFiles, PassTheChecksOfTheDefaultSimulatedReaderOfEveryType) {
    for (const std::uint32_t type : sim::SimulatedReaderTypes()) {
        SCOPED_TRACE(type);
        sim::SimOptions options;
        options.readerType = type;
        sim::SampleFirmwareOptions sample;
        sample.readerType = type;
        const SampleCheck check =
            CheckSampleAgainstReader(options, sample, type == 84 || type == 100);
        EXPECT_EQ(check.result, 0) << check.lastReport;
    }
}

// The RF regulation the simulated reader is started with is the one the engine finds, on the
// page or in the configuration block its type is read from: a file for another regulation is
// refused (-408).
TEST(DefaultSampleFiles, FitOnlyTheRegulationTheReaderWasStartedWith) {
    struct Case {
        std::uint32_t readerType;
        sim::FirmwareVersion firmware;  // 93 below 2.0 is read from the block, as 92 always
    };
    for (const Case& c : {Case{92, {2, 1, 0}}, Case{93, {1, 4, 0}}, Case{93, {2, 1, 0}}}) {
        for (const std::uint8_t readerRegion : {1, 2}) {
            for (const std::uint32_t fileRegion : {1u, 2u}) {
                SCOPED_TRACE(testing::Message()
                             << c.readerType << " V" << int(c.firmware[0]) << ": reader "
                             << int(readerRegion) << ", file " << fileRegion);
                sim::SimOptions options;
                options.readerType = c.readerType;
                options.firmware = c.firmware;
                options.region = readerRegion;
                sim::SampleFirmwareOptions sample;
                sample.readerType = c.readerType;
                sample.region = fileRegion;
                const SampleCheck check = CheckSampleAgainstReader(options, sample, false);
                EXPECT_EQ(check.result,
                          readerRegion == fileRegion ? 0 : FwUpdErrDeviceInfoRequirement)
                    << check.lastReport;
            }
        }
    }
}

}  // namespace
