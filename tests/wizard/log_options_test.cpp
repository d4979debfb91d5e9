// The Log Options dialog and what the frame does with its choices: Cancel changes nothing;
// OK stores the wishes (also in the Detect page's copies) and applies them at once, a log
// that is no longer wanted switched off and its file deleted, a wanted one started at the
// chosen level; the level radios follow the serial box, and the keep box is there only with
// the repeat option.
#include <filesystem>
#include <functional>

#include "tests/wizard/close_recorder.h"
#include "tests/wizard/serial_reader_fixture.h"
#include "wizard/dialogs/log_options_dialog.h"
#include "wizard/resources/log_options_template.h"

namespace {

// Builds on the serial-reader frame fixture; every test here opens the Log Options dialog from a
// running wizard and then checks the stored settings, the Detect page's copies, the files in the
// log folder and the steps the CloseRecorder saw.
class LogOptionsTest : public SerialReaderFrameTest {
protected:
    void SetUp() override {
        SerialReaderFrameTest::SetUp();
        // The full path of the protocol log in the test's log folder, compared both with the files
        // on disk and with engine->protocolLogPath.
        protocolLog = logFolder.File(kProtocolLog);
    }

    // Opens the Log Options from the frame; `choose` acts in the dialog and closes it.
    void RunLogOptions(const std::function<void(CDialog&)>& choose) {
        RunWizard([&] {
            // Queued first, so the handler runs on the dialog that the click below opens.
            Dialogs().Then([&](CDialog& dialog) { choose(dialog); });
            Control(IDC_LOG_OPTIONS).ShowWindow(SW_SHOW);
            Click(IDC_LOG_OPTIONS);
            // Closed without the Cancel handling, which would tidy the logs away.
            closeRequested = true;
            frame->EndDialog(IDCANCEL);
        });
    }
    // Names the id of a control the dialog lacks, so a failing case tells which item was meant.
    static CWnd& Item(CDialog& dialog, int id) {
        CWnd* control = dialog.GetDlgItem(id);
        EXPECT_NE(nullptr, control) << "control " << id;
        return *control;
    }
    static void ClickItem(CDialog& dialog, int id) { ui::testing::Click(Item(dialog, id)); }
    // What the dialog's controls show, taken into its members.
    static QSDM_FwUpdDlgLogOptions& Shown(CDialog& dialog) {
        // UpdateData(TRUE) copies what the controls show into the dialog's members; the
        // dynamic_cast throws std::bad_cast if some other dialog is open.
        auto& options = dynamic_cast<QSDM_FwUpdDlgLogOptions&>(dialog);
        options.UpdateData(TRUE);
        return options;
    }

    // Both logs on and active, as a detection leaves them.
    void StartBothLogs() {
        SwitchSerialLogOn();
        // The file name is set before LogFile=1 so the protocol log is written at protocolLog,
        // which the next line requires to exist.
        engine->SetReaderParameter("LogFilename", protocolLog.c_str());
        ASSERT_EQ(0, engine->SetReaderParameter("LogFile", "1"));
        ASSERT_TRUE(std::filesystem::exists(protocolLog));
        engine->settings.protocolLogWanted = engine->settings.portLogWanted = true;
        engine->settings.protocolLogActive = engine->settings.portLogActive = true;
        engine->protocolLogPath = protocolLog;
        // A non-empty value, so the OK test can see the path cleared to "".
        engine->portLogPath = "kept before";
    }

    std::string protocolLog;
};

// Both boxes are toggled before Cancel, so any change that leaked through would show in the
// settings, the recorder or the files.
TEST_F(LogOptionsTest, CancelChangesNeitherTheSettingsNorTheLibraries) {
    StartBothLogs();
    // Set before the copy is taken, so the comparison also covers the level.
    engine->settings.portLogLevel = 1;
    const ConnectionSettings seeded = engine->settings;
    // Records, for kPortNumber, each switch sent to a library and each log file deleted, as a text
    // with a flag.
    const CloseRecorder recorder(kPortNumber);
    RunLogOptions([](CDialog& dialog) {
        ClickItem(dialog, IDC_LOG_PROTOCOL);
        ClickItem(dialog, IDC_LOG_PORT);
        ClickItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(seeded, g_ConnectionSettings);
    EXPECT_TRUE(recorder.Steps().empty());
    EXPECT_TRUE(frame->detectPage->protocolLogWanted);
    EXPECT_TRUE(frame->detectPage->portLogWanted);
    EXPECT_TRUE(std::filesystem::exists(protocolLog));
    EXPECT_TRUE(std::filesystem::exists(logFolder.File(kSerialLog)));
}

TEST_F(LogOptionsTest, OkSwitchesLogsThatAreNoLongerWantedOffAndDeletesThem) {
    StartBothLogs();
    const CloseRecorder recorder(kPortNumber);
    RunLogOptions([](CDialog& dialog) {
        // The box starts checked because StartBothLogs left the protocol log wanted.
        EXPECT_EQ(1, Shown(dialog).protocolLog);
        ClickItem(dialog, IDC_LOG_PROTOCOL);
        ClickItem(dialog, IDC_LOG_PORT);
        ClickItem(dialog, IDOK);
    });
    // Each log is switched off before its file is deleted, protocol before port, and then both
    // switches are sent once more.
    EXPECT_EQ((std::vector<CloseStep>{{"qsvrx LogFile=0", true},
                                      {kProtocolLog, true},
                                      {"LogFile=0", true},
                                      {kSerialLog, true},
                                      {"qsvrx LogFile=0", true},
                                      {"LogFile=0", true}}),
              recorder.Steps());
    // Both files are gone, the wishes and switches are off on both sides, and both paths are
    // empty, including "kept before".
    EXPECT_FALSE(std::filesystem::exists(protocolLog));
    EXPECT_FALSE(std::filesystem::exists(logFolder.File(kSerialLog)));
    EXPECT_FALSE(g_ConnectionSettings.protocolLogWanted);
    EXPECT_FALSE(g_ConnectionSettings.portLogWanted);
    EXPECT_FALSE(g_ConnectionSettings.protocolLogActive);
    EXPECT_FALSE(g_ConnectionSettings.portLogActive);
    EXPECT_FALSE(frame->detectPage->protocolLogWanted);
    EXPECT_FALSE(frame->detectPage->portLogWanted);
    EXPECT_EQ("", engine->protocolLogPath);
    EXPECT_EQ("", engine->portLogPath);
}

// Starts with both logs off, so the two clicks turn them on.
TEST_F(LogOptionsTest, OkStartsTheWantedLogsAtTheChosenLevel) {
    const CloseRecorder recorder(kPortNumber);
    RunLogOptions([](CDialog& dialog) {
        ClickItem(dialog, IDC_LOG_PROTOCOL);
        ClickItem(dialog, IDC_LOG_PORT);
        // Radio ids run in a row from IDC_LOG_LEVEL_FIRST, one for each of the kLogLevelCount
        // levels, so this chooses level 2, which shows up as the LogLevel=2 step after the port
        // log is started.
        ClickItem(dialog, IDC_LOG_LEVEL_FIRST + 2);
        ClickItem(dialog, IDOK);
    });
    EXPECT_EQ((std::vector<CloseStep>{
                  {"qsvrx LogFile=1", true}, {"LogFile=1", true}, {"LogLevel=2", true}}),
              recorder.Steps());
    EXPECT_TRUE(std::filesystem::exists(protocolLog));  // in the engine's log directory
    EXPECT_TRUE(std::filesystem::exists(logFolder.File(kSerialLog)));
    EXPECT_TRUE(g_ConnectionSettings.protocolLogWanted && g_ConnectionSettings.protocolLogActive);
    EXPECT_TRUE(g_ConnectionSettings.portLogWanted && g_ConnectionSettings.portLogActive);
    EXPECT_EQ(2u, g_ConnectionSettings.portLogLevel);
    EXPECT_TRUE(frame->detectPage->protocolLogWanted);
    EXPECT_TRUE(frame->detectPage->portLogWanted);
}

TEST_F(LogOptionsTest, WithoutAConnectionOnlyTheWishesAndTheSwitchesChange) {
    StartBothLogs();
    // With the reader gone, only the protocol switch is recorded, flagged false, and the port gets
    // no steps.
    reader.Disconnect();
    const CloseRecorder recorder(kPortNumber);
    RunLogOptions([](CDialog& dialog) {
        ClickItem(dialog, IDC_LOG_PROTOCOL);
        ClickItem(dialog, IDC_LOG_PORT);
        ClickItem(dialog, IDOK);
    });
    // The protocol log stays for Cancel and Finish to delete; no port to switch.
    EXPECT_EQ((std::vector<CloseStep>{{"qsvrx LogFile=0", false}}), recorder.Steps());
    EXPECT_TRUE(std::filesystem::exists(protocolLog));
    // The active flags stay true while the wishes turn false, because nothing could be switched
    // off.
    EXPECT_TRUE(g_ConnectionSettings.protocolLogActive);
    EXPECT_TRUE(g_ConnectionSettings.portLogActive);
    EXPECT_FALSE(g_ConnectionSettings.protocolLogWanted);
    EXPECT_FALSE(g_ConnectionSettings.portLogWanted);
}

// repeatOption goes to the frame's constructor, keepSeeded is stored in the settings before the
// dialog opens, and keepStored is the value expected after OK.
struct ArrangementCase {
    bool repeatOption;
    bool keepSeeded;
    bool keepStored;
};

TEST_F(LogOptionsTest, LevelRadiosFollowTheSerialBoxAndTheKeepBoxTheRepeatOption) {
    // Without the repeat option the keep box is hidden, so its click leaves true stored; with it,
    // the click turns true into false.
    const std::vector<ArrangementCase> cases = {{false, true, true}, {true, true, false}};
    for (const ArrangementCase& arrangement : cases) {
        SCOPED_TRACE(arrangement.repeatOption ? "repeat option" : "no repeat option");
        // The frame is built anew for each case because the repeat option is a constructor
        // argument; the working directory and closeRequested are reset so the second run starts
        // like the first.
        frame = std::make_unique<QSDM_FwUpdMainDialog>(IDD_FWUPD_MAIN, engine.get(), &reader,
                                                       arrangement.repeatOption);
        frame->SetWorkingDirectory(logFolder.Path());
        closeRequested = false;
        // The port log off at level 1: the radios must start disabled while still showing 1.
        engine->settings.portLogWanted = false;
        engine->settings.portLogLevel = 1;
        engine->settings.keepLogFiles = arrangement.keepSeeded;
        RunLogOptions([&](CDialog& dialog) {
            // Counts the enabled radios over all kLogLevelCount levels, so the only expected
            // results are 0 and kLogLevelCount.
            const auto radiosEnabled = [&dialog] {
                int enabled = 0;
                for (int level = 0; level < kLogLevelCount; ++level) {
                    enabled += Item(dialog, IDC_LOG_LEVEL_FIRST + level).IsWindowEnabled() != 0;
                }
                return enabled;
            };
            EXPECT_EQ(0, radiosEnabled());
            EXPECT_EQ(1, Shown(dialog).portLogLevel);
            EXPECT_EQ(arrangement.repeatOption,
                      Item(dialog, IDC_LOG_KEEP_FILES).IsWindowVisible() != 0);
            ClickItem(dialog, IDC_LOG_PORT);
            EXPECT_EQ(kLogLevelCount, radiosEnabled());
            ClickItem(dialog, IDC_LOG_PORT);
            EXPECT_EQ(0, radiosEnabled());
            ClickItem(dialog, IDC_LOG_LEVEL_FIRST + 2);  // disabled: no effect
            ClickItem(dialog, IDC_LOG_KEEP_FILES);       // hidden without the repeat option
            ClickItem(dialog, IDOK);
        });
        // Still 1, since the click on the disabled radio changed nothing.
        EXPECT_EQ(1u, g_ConnectionSettings.portLogLevel);
        EXPECT_FALSE(g_ConnectionSettings.portLogWanted);
        EXPECT_EQ(arrangement.keepStored, g_ConnectionSettings.keepLogFiles);
    }
}

}  // namespace
