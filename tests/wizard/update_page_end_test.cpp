// The end of a run on the Update page: the outcome taken from the engine's failed flag (a
// positive status such as 0x17 is a run without error), and the run's three log files kept
// under the run's names (after a failure, or with the keep option) or deleted, each library
// log switched off before its file is moved or deleted; the serial library's log only on a
// serial port; a failed run with Repeat checked is not repeated.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/wizard/close_recorder.h"
#include "tests/wizard/serial_reader_fixture.h"
#include "tests/wizard/update_page_fixture.h"
#include "wizard/frame/wizard_messages.h"
#include "xml/fw_update_error_codes.h"

namespace {

constexpr char kSuffix[] = "_RV_D010226_T101010_X.txt";
constexpr char kUpdateLog[] = "FwUpdLogFile_RV_D010226_T101010_X.txt";
constexpr char kProtocolLog[] = "qsvrx_log.txt";
constexpr char kProtocolKept[] = "QSVRX_LogFile_RV_D010226_T101010_X.txt";
// A serial port handle of the scripted reader has no port number that the library could tell.
constexpr char kSerialLog[] = "QSCOM_LogFile_V03.04.00_COMXX.txt";
constexpr char kSerialKept[] = "QSCOM_LogFile_V03.04.00_RV_D010226_T101010_X.txt";

constexpr int kSerialHandle = 7;
constexpr int kUsbHandle = 0x10000005;
constexpr int kTcpHandle = 0x20000005;

// A port that is never open: the recorder notes it as closed.
constexpr int kUnusedPortNumber = 250;

const std::vector<CloseStep> kKeepBoth = {
    {"qsvrx LogFile=0", false},
    {std::string(kProtocolLog) + " -> " + kProtocolKept, false},
    {"LogFile=0", false},
    {std::string(kSerialLog) + " -> " + kSerialKept, false}};
const std::vector<CloseStep> kDeleteBoth = {
    {"qsvrx LogFile=0", false}, {kProtocolLog, false}, {"LogFile=0", false}, {kSerialLog, false}};

struct EndCase {
    const char* name;
    bool failedFlag;
    int result;
    bool keepOption;
    bool repeatChecked;
    int portHandle;
    bool logsActive;
    // Expected:
    std::set<std::string> files;
    std::vector<CloseStep> steps;
    bool showLogfile;
    bool portLogStillActive;
};

class EndOfRunTest : public UpdatePageTest {
protected:
    void SetUp() override {
        UpdatePageTest::SetUp();
        previousDirectory = std::filesystem::current_path();
    }
    void TearDown() override {
        std::filesystem::current_path(previousDirectory);
        UpdatePageTest::TearDown();
    }

    // A folder of its own for the case, as the working directory and the log directory,
    // holding the three logs of a run as they are written.
    std::string PrepareRun(const EndCase& run) {
        const std::string folder = logFolder.File(run.name);
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        for (const char* log : {kUpdateLog, kProtocolLog, kSerialLog}) {
            logFolder.Write(std::string(run.name) + "/" + log, "log\n");
        }
        engine->logDirectory = folder;
        engine->updateLogPath = folder + "/" + kUpdateLog;
        engine->runSuffix = kSuffix;
        engine->runFailed = run.failedFlag;
        engine->protocolLogPath = folder + "/" + kProtocolLog;
        engine->portLogPath.clear();
        g_ConnectionSettings.protocolLogActive = run.logsActive;
        g_ConnectionSettings.portLogActive = run.logsActive;
        g_ConnectionSettings.keepLogFiles = run.keepOption;
        Page().repeatChecked = run.repeatChecked ? 1 : 0;
        scripted.portHandle = run.portHandle;
        Control(IDC_CANCEL_FINISH).SetWindowText("Cancel");
        frame->ShowButton(IDC_SHOW_LOGFILE, false);
        return folder;
    }
    static std::set<std::string> FilesIn(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::filesystem::path previousDirectory;
};

TEST_F(EndOfRunTest, KeepsOrDeletesTheLogsOfTheRunAsItsOutcomeAndTheOptionsSay) {
    const std::set<std::string> allKept = {kUpdateLog, kProtocolKept, kSerialKept};
    const std::vector<EndCase> cases = {
        {"failed-serial", true, FwUpdErrUpload, false, false, kSerialHandle, true, allKept,
         kKeepBoth, true, false},
        {"ok-serial", false, 0, false, false, kSerialHandle, true, {}, kDeleteBoth, false, false},
        {"activation-note-serial",
         false,
         0x17,
         false,
         false,
         kSerialHandle,
         true,
         {},
         kDeleteBoth,
         false,
         false},
        {"keep-option-serial", false, 0, true, false, kSerialHandle, true, allKept, kKeepBoth, true,
         false},
        {"failed-with-repeat", true, FwUpdErrUpload, false, true, kSerialHandle, true, allKept,
         kKeepBoth, true, false},
        // The worker marks every negative result; the result alone also keeps the logs.
        {"negative-result", false, FwUpdErrUpload, false, false, kSerialHandle, true, allKept,
         kKeepBoth, true, false},
        // Over TCP/IP and USB the serial library's log is none of the run's business.
        {"failed-tcp",
         true,
         FwUpdErrUpload,
         false,
         false,
         kTcpHandle,
         true,
         {kUpdateLog, kProtocolKept, kSerialLog},
         {kKeepBoth[0], kKeepBoth[1]},
         true,
         true},
        {"ok-usb",
         false,
         0,
         false,
         false,
         kUsbHandle,
         true,
         {kSerialLog},
         {kDeleteBoth[0], kDeleteBoth[1]},
         false,
         true},
        // Logs switched off in the Log Options: only the update log is the run's.
        {"ok-without-library-logs",
         false,
         0,
         false,
         false,
         kSerialHandle,
         false,
         {kProtocolLog, kSerialLog},
         {},
         false,
         false},
        {"failed-without-library-logs",
         true,
         FwUpdErrUpload,
         false,
         false,
         kSerialHandle,
         false,
         {kUpdateLog, kProtocolLog, kSerialLog},
         {},
         true,
         false},
    };
    RunWizard([&] {
        ChooseFile({"RFC"});
        ShowUpdatePage();
        for (const EndCase& run : cases) {
            SCOPED_TRACE(run.name);
            const std::string folder = PrepareRun(run);
            const CloseRecorder recorder(kUnusedPortNumber);
            Page().PostMessage(WM_FWUPD_UPDATE_DONE, static_cast<WPARAM>(run.result), 0);
            WaitForTheEndOfTheRun();

            EXPECT_EQ(run.files, FilesIn(folder));
            EXPECT_EQ(run.steps, recorder.Steps());
            EXPECT_EQ(run.showLogfile, FrameButtonShown(IDC_SHOW_LOGFILE));
            EXPECT_TRUE(FrameButtonEnabled(IDC_NEXT));
            EXPECT_TRUE(FrameButtonEnabled(IDC_LOG_OPTIONS));
            EXPECT_FALSE(g_ConnectionSettings.protocolLogActive);
            EXPECT_EQ(run.portLogStillActive, g_ConnectionSettings.portLogActive);
            EXPECT_EQ("", engine->runSuffix);
            EXPECT_EQ(nullptr, engine->workerThread);  // no Repeat run was started
            // What "Show Logfile" would open: the kept names, nothing of a deleted run.
            const bool kept = run.showLogfile;
            EXPECT_EQ(kept ? folder + "/" + kUpdateLog : "", engine->updateLogPath);
            if (run.logsActive) {
                EXPECT_EQ(kept ? folder + "/" + kProtocolKept : "", engine->protocolLogPath);
            }
            const bool serialKept = kept && run.logsActive && run.portHandle == kSerialHandle;
            EXPECT_EQ(serialKept ? kSerialKept : "", engine->portLogPath);
        }
        ClickCancel();
    });
}

// The same end over a real serial connection: the libraries' own logs, whose writing stops
// before they are moved, so that later traffic neither grows the kept files nor leaves new
// logs under the old names.
class SerialEndOfRunTest : public SerialReaderFrameTest {};

TEST_F(SerialEndOfRunTest, AFailedRunMovesBothLibraryLogsAwayFromTheirWriters) {
    constexpr char kRunSuffix[] = "_RV_D010226_T101010_SERIAL9.txt";
    const std::string protocolKept = std::string("QSVRX_LogFile") + kRunSuffix;
    const std::string serialKept = std::string("QSCOM_LogFile_V03.04.00") + kRunSuffix;
    SwitchSerialLogOn();
    ASSERT_EQ(0, QSCOM_SetPortPara(reader.GetPortHandle(), "LogLevel", "2"));
    const std::string protocolLog = logFolder.File(kProtocolLog);
    engine->SetReaderParameter("LOGPROT", "1");
    engine->SetReaderParameter("LogFilename", protocolLog.c_str());
    ASSERT_EQ(0, engine->SetReaderParameter("LogFile", "1"));
    // The wizard takes its settings from the engine when it opens.
    engine->settings.protocolLogActive = true;
    engine->settings.portLogActive = true;
    engine->runSuffix = kRunSuffix;
    engine->runFailed = true;
    ASSERT_EQ(0, reader.ExecuteCommand(0x65));  // traffic for both logs

    const CloseRecorder recorder(kPortNumber);
    std::uintmax_t protocolSize = 0;
    std::uintmax_t serialSize = 0;
    RunWizard([&] {
        frame->updatePage->PostMessage(WM_FWUPD_UPDATE_DONE, static_cast<WPARAM>(FwUpdErrUpload));
        ASSERT_TRUE(ui::testing::PumpUntil(
            [&] { return Control(IDC_CANCEL_FINISH).GetWindowText() == "Finish"; }));
        protocolSize = std::filesystem::file_size(logFolder.File(protocolKept));
        serialSize = std::filesystem::file_size(logFolder.File(serialKept));
        EXPECT_GT(protocolSize, 0u);
        EXPECT_GT(serialSize, 0u);
        EXPECT_EQ(0, reader.ExecuteCommand(0x65));
        closeRequested = true;
        frame->EndDialog(IDCANCEL);
    });
    EXPECT_EQ((std::vector<CloseStep>{{"qsvrx LogFile=0", true},
                                      {std::string(kProtocolLog) + " -> " + protocolKept, true},
                                      {"LogFile=0", true},
                                      {std::string(kSerialLog) + " -> " + serialKept, true}}),
              recorder.Steps());
    EXPECT_EQ(protocolSize, std::filesystem::file_size(logFolder.File(protocolKept)));
    EXPECT_EQ(serialSize, std::filesystem::file_size(logFolder.File(serialKept)));
    EXPECT_FALSE(std::filesystem::exists(protocolLog));
    EXPECT_FALSE(std::filesystem::exists(logFolder.File(kSerialLog)));
    EXPECT_EQ(serialKept, engine->portLogPath);
    EXPECT_FALSE(g_ConnectionSettings.protocolLogActive);
    EXPECT_FALSE(g_ConnectionSettings.portLogActive);
}

}  // namespace
