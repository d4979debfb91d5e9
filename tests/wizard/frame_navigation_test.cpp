// The wizard frame walking its pages: what each Next and Back leaves on the screen (the
// current page, the step, the buttons and their texts), the settings copy on Next only, and
// Enter inside a page, which must not close it.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/ui/ui_thread.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/resources/select_file_template.h"

namespace {

struct ButtonState {
    WizardStep step;
    bool backEnabled;
    std::string nextText;
    std::string cancelText;
    bool logOptionsShown;
};

enum class Move { Next, Back };

struct NavigationCase {
    Move move;
    ButtonState after;
};

// The frame's own button table, walked through every transition: forward to the Update
// page, back and forth there, "Next Reader" to Detect, and back to Welcome.
const std::vector<NavigationCase> kNavigation = {
    {Move::Next, {WizardStep::Detect, true, "Next >", "Cancel", true}},
    {Move::Next, {WizardStep::SelectFile, true, "Next >", "Cancel", true}},
    {Move::Next, {WizardStep::Summary, true, "Next >", "Cancel", true}},
    {Move::Next, {WizardStep::Update, true, "Next Reader", "Cancel", true}},
    {Move::Back, {WizardStep::Summary, true, "Next >", "Cancel", true}},
    {Move::Next, {WizardStep::Update, true, "Next Reader", "Cancel", true}},
    {Move::Next, {WizardStep::Detect, true, "Next >", "Cancel", true}},
    {Move::Back, {WizardStep::Welcome, false, "Next >", "Cancel", false}},
    {Move::Next, {WizardStep::Detect, true, "Next >", "Cancel", true}},
    {Move::Back, {WizardStep::Welcome, false, "Next >", "Cancel", false}},
};

const char* Name(WizardStep step) {
    switch (step) {
        case WizardStep::Welcome:
            return "Welcome";
        case WizardStep::Detect:
            return "Detect";
        case WizardStep::SelectFile:
            return "Select File";
        case WizardStep::Summary:
            return "Summary";
        case WizardStep::Update:
            return "Update";
        case WizardStep::None:
            break;
    }
    return "none";
}

class FrameNavigationTest : public WizardFrameTest {
protected:
    std::vector<CWnd*> Pages() {
        return {frame->welcomePage.get(), frame->detectPage.get(), frame->selectFilePage.get(),
                frame->summaryPage.get(), frame->updatePage.get()};
    }

    void ExpectButtons(const ButtonState& expected, const std::string& where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(expected.step, frame->step);
        ASSERT_NE(nullptr, frame->currentPage);
        for (CWnd* page : Pages()) {
            EXPECT_EQ(page == frame->currentPage, page->IsWindowVisible() != FALSE);
        }
        EXPECT_EQ(expected.backEnabled, Control(IDC_BACK).IsWindowEnabled() != FALSE);
        EXPECT_EQ(expected.nextText, Control(IDC_NEXT).GetWindowText());
        EXPECT_EQ(expected.cancelText, Control(IDC_CANCEL_FINISH).GetWindowText());
        EXPECT_EQ(expected.logOptionsShown, Control(IDC_LOG_OPTIONS).IsWindowVisible() != FALSE);
        EXPECT_FALSE(Control(IDC_SHOW_LOGFILE).IsWindowVisible());
        // The Detect page keeps Next off until it lists a reader, the Select File and Summary
        // pages while no file is chosen; the others leave it as it was.
        const bool choicePage = expected.step == WizardStep::Detect ||
                                expected.step == WizardStep::SelectFile ||
                                expected.step == WizardStep::Summary;
        EXPECT_EQ(!choicePage, Control(IDC_NEXT).IsWindowEnabled() != FALSE);
    }
};

TEST_F(FrameNavigationTest, OpensOnTheWelcomePageWithTheSettingsOfTheEngine) {
    engine->settings.comPort = 7;
    engine->settings.protocolLogWanted = true;
    RunWizard([&] {
        EXPECT_TRUE(
            frame->GetWindowText().ends_with("VORN Firmware Update Wizard  -  Version 8.2.0"));
        ExpectButtons({WizardStep::Welcome, false, "&Next  >", "&Cancel", false}, "at the start");
        EXPECT_TRUE(frame->welcomePage->isFirstPage);
        EXPECT_TRUE(frame->updatePage->isLastPage);
        EXPECT_EQ(7u, g_ConnectionSettings.comPort);
        EXPECT_TRUE(frame->detectPage->protocolLogWanted);
        EXPECT_FALSE(frame->detectPage->portLogWanted);
        ClickCancel();
    });
    EXPECT_EQ(frame->workingDirectory + "/VORNFlashWizard.ini", frame->settingsFilePath);
}

TEST_F(FrameNavigationTest, EveryNextAndBackLeavesTheButtonsAsThePageWantsThem) {
    RunWizard([&] {
        int index = 0;
        for (const NavigationCase& move : kNavigation) {
            const std::string where = std::string(move.move == Move::Next ? "Next" : "Back") +
                                      " #" + std::to_string(index++) + " to " +
                                      Name(move.after.step);
            // What the Update page does at the end of a run; each change must undo it.
            Control(IDC_SHOW_LOGFILE).ShowWindow(SW_SHOW);
            if (frame->step == WizardStep::Update) {
                Control(IDC_CANCEL_FINISH).SetWindowText("Finish");
            }
            // The Welcome page enables Next when it becomes current again.
            Control(IDC_NEXT).EnableWindow(move.after.step != WizardStep::Welcome);
            Click(move.move == Move::Next ? IDC_NEXT : IDC_BACK);
            ExpectButtons(move.after, where);
        }
        ClickCancel();
    });
}

TEST_F(FrameNavigationTest, NextCopiesTheSharedSettingsIntoTheEngineAndBackDoesNot) {
    RunWizard([&] {
        g_ConnectionSettings.comPort = 4;
        Click(IDC_NEXT);
        EXPECT_EQ(4u, engine->settings.comPort);
        g_ConnectionSettings.comPort = 5;
        Click(IDC_BACK);
        EXPECT_EQ(4u, engine->settings.comPort);
        ClickCancel();
    });
    EXPECT_EQ(5u, engine->settings.comPort);  // Cancel copies them as well
}

// Enter in a page without a default button of its own reaches the page's OK, which must not
// close the page (Escape is the wizard's Cancel: frame_keyboard_test).
TEST_F(FrameNavigationTest, EnterInsideAPageLeavesThePageAndTheWizardOpen) {
    RunWizard([&] {
        while (frame->step != WizardStep::SelectFile) {
            frame->EnableNextButton(TRUE);
            Click(IDC_NEXT);
        }
        CWnd* folder = frame->selectFilePage->GetDlgItem(IDC_FOLDER_PATH);
        ASSERT_NE(nullptr, folder);
        EXPECT_TRUE(ui::testing::PressKey(*folder, ui::testing::Key::Enter));
        ui::testing::PumpFor(std::chrono::milliseconds(20));
        EXPECT_TRUE(frame->selectFilePage->IsWindowVisible());
        EXPECT_TRUE(frame->IsWindowVisible());
        EXPECT_EQ(WizardStep::SelectFile, frame->step);
        ClickCancel();
    });
}

TEST_F(FrameNavigationTest, ShowLogfileOpensTheWantedLogsThatExistSerialLogFirst) {
    engine->settings.portLogWanted = true;
    engine->portLogPath = logFolder.File("QSCOM_LogFile_V03.04.00_kept.txt");
    engine->protocolLogPath = logFolder.File("qsvrx_log.txt");  // not wanted: left out
    engine->updateLogPath = logFolder.File("FwUpdLogFile_kept.txt");
    for (const char* name :
         {"QSCOM_LogFile_V03.04.00_kept.txt", "qsvrx_log.txt", "FwUpdLogFile_kept.txt"}) {
        logFolder.Write(name, "log\n");
    }
    ui::testing::ShellRecorder shell;
    RunWizard([&] {
        Control(IDC_SHOW_LOGFILE).ShowWindow(SW_SHOW);  // as the Update page does after a run
        Click(IDC_SHOW_LOGFILE);
        // A log whose file has gone is not handed to the shell.
        std::filesystem::remove(engine->updateLogPath);
        Click(IDC_SHOW_LOGFILE);
        ClickCancel();
    });
    const std::vector<ui::testing::ShellCall> calls = shell.Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(engine->portLogPath, calls[0].file);
    EXPECT_EQ(engine->updateLogPath, calls[1].file);
    EXPECT_EQ("open", calls[1].verb);
    EXPECT_EQ(engine->portLogPath, calls[2].file);
}

TEST_F(FrameNavigationTest, ShowLogfileTellsWhichFileCouldNotBeOpenedAndWhereItLies) {
    engine->updateLogPath = logFolder.File("FwUpdLogFile_kept.txt");
    logFolder.Write("FwUpdLogFile_kept.txt", "log\n");
    // A desktop without an opener.
    const platform::ShellOpenHandler previous = platform::SetShellOpenHandler(
        [](const std::string&, const platform::ShellOpenDone&) { return false; });
    ui::testing::MessageBoxScript messageBoxes;
    RunWizard([&] {
        Control(IDC_SHOW_LOGFILE).ShowWindow(SW_SHOW);
        Click(IDC_SHOW_LOGFILE);
        ClickCancel();
    });
    platform::SetShellOpenHandler(previous);
    const std::vector<ui::testing::MessageBoxCall> shown = messageBoxes.Calls();
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(std::string::npos,
              shown[0].text.find("\"FwUpdLogFile_kept.txt\" could not be opened"))
        << shown[0].text;
    const std::string folder = std::filesystem::absolute(logFolder.Path()).string();
    EXPECT_NE(std::string::npos, shown[0].text.find(folder)) << shown[0].text;
}

// The desktop's opener starts, takes its time and then finds no application for the file
// (xdg-open ends with 3 then). The wizard goes on while it runs and then says which file could
// not be shown and where it lies.
TEST_F(FrameNavigationTest, ShowLogfileTellsOfAFileTheOpenerCouldNotShowOnceItHasEnded) {
    engine->updateLogPath = logFolder.File("FwUpdLogFile_kept.txt");
    logFolder.Write("FwUpdLogFile_kept.txt", "log\n");
    TempFolder desktop;
    // The opener waits until the test lets it go (30 s at most, for a wizard that froze).
    desktop.Write("xdg-open",
                  "#!/bin/sh\ni=0\nwhile [ ! -e \"$0.go\" ] && [ $i -lt 3000 ]; do\n"
                  "  sleep 0.01; i=$((i + 1))\ndone\nexit 3\n");
    std::filesystem::permissions(desktop.File("xdg-open"), std::filesystem::perms(0755));
    const std::string previousPath = std::getenv("PATH");
    setenv("PATH", desktop.Path().c_str(), 1);
    ui::testing::MessageBoxScript messageBoxes;
    HWND frameWindow = nullptr;
    RunWizard([&] {
        frameWindow = frame->GetSafeHwnd();
        Control(IDC_SHOW_LOGFILE).ShowWindow(SW_SHOW);
        Click(IDC_SHOW_LOGFILE);
        // While the opener runs, the window goes on with its work.
        bool handled = false;
        ui::Post([&handled] { handled = true; });
        EXPECT_TRUE(ui::testing::PumpUntil([&handled] { return handled; }));
        EXPECT_TRUE(messageBoxes.Calls().empty());
        desktop.Write("xdg-open.go", "");
        EXPECT_TRUE(ui::testing::PumpUntil([&] { return !messageBoxes.Calls().empty(); },
                                           std::chrono::seconds(30)));
        ClickCancel();
    });
    setenv("PATH", previousPath.c_str(), 1);
    const std::vector<ui::testing::MessageBoxCall> shown = messageBoxes.Calls();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(frameWindow, shown[0].owner);
    EXPECT_NE(std::string::npos,
              shown[0].text.find("\"FwUpdLogFile_kept.txt\" could not be opened"))
        << shown[0].text;
    const std::string folder = std::filesystem::absolute(logFolder.Path()).string();
    EXPECT_NE(std::string::npos, shown[0].text.find(folder)) << shown[0].text;
}

// Three kept logs for "Show Logfile", all wanted: the serial library's log in `portLogFolder`,
// the other two in the log folder.
class ShowLogfileTest : public FrameNavigationTest {
protected:
    void KeepThreeLogs(const std::string& portLogFolder) {
        engine->settings.portLogWanted = true;
        engine->settings.protocolLogWanted = true;
        engine->portLogPath = portLogFolder + "/QSCOM_LogFile_V03.04.00_kept.txt";
        engine->protocolLogPath = logFolder.File("QSVRX_LogFile_kept.txt");
        engine->updateLogPath = logFolder.File("FwUpdLogFile_kept.txt");
        for (const std::string& path :
             {engine->portLogPath, engine->protocolLogPath, engine->updateLogPath}) {
            std::ofstream(path) << "log\n";
        }
    }
    // Runs the UI until work posted before now has run.
    static void HandlePostedWork() {
        bool handled = false;
        ui::Post([&handled] { handled = true; });
        EXPECT_TRUE(ui::testing::PumpUntil([&handled] { return handled; }));
    }
    std::string LogFolder() const { return std::filesystem::absolute(logFolder.Path()).string(); }
};

// A desktop without an opener: one message for the three logs, all in one folder.
TEST_F(ShowLogfileTest, OneClickTellsOfEveryLogThatCouldNotBeShownInOneMessage) {
    KeepThreeLogs(logFolder.Path());
    const platform::ShellOpenHandler previous = platform::SetShellOpenHandler(
        [](const std::string&, const platform::ShellOpenDone&) { return false; });
    HWND frameWindow = nullptr;
    RunWizard([&] {
        frameWindow = frame->GetSafeHwnd();
        Control(IDC_SHOW_LOGFILE).ShowWindow(SW_SHOW);
        Click(IDC_SHOW_LOGFILE);
        HandlePostedWork();
        ClickCancel();
    });
    platform::SetShellOpenHandler(previous);
    const std::vector<ui::testing::MessageBoxCall> shown = messageBoxes.Calls();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(frameWindow, shown[0].owner);
    EXPECT_EQ(
        "The log files \"QSCOM_LogFile_V03.04.00_kept.txt\", \"QSVRX_LogFile_kept.txt\" and "
        "\"FwUpdLogFile_kept.txt\" could not be opened: no program to show them was found.\n\n"
        "The files lie in the folder\n" +
            LogFolder(),
        shown[0].text);
}

// The desktop's opener finds no application for two of the logs at once and shows the third
// after a while: the message waits for that opener, then names the two, each with its folder.
TEST_F(ShowLogfileTest, TheMessageComesOnceEveryOpenerOfTheClickHasEnded) {
    TempFolder apart;
    KeepThreeLogs(apart.Path());
    TempFolder desktop;
    desktop.Write("xdg-open",
                  "#!/bin/sh\ncase \"$1\" in *QSVRX*) ;; *) exit 3;; esac\ni=0\n"
                  "while [ ! -e \"$0.go\" ] && [ -e \"$0\" ] && [ $i -lt 3000 ]; do\n"
                  "  sleep 0.01; i=$((i + 1))\ndone\nexit 0\n");
    std::filesystem::permissions(desktop.File("xdg-open"), std::filesystem::perms(0755));
    const std::string previousPath = std::getenv("PATH");
    setenv("PATH", (desktop.Path() + ":" + previousPath).c_str(), 1);
    // Counts the openers whose end has been handed to the window.
    auto ended = std::make_shared<std::atomic<int>>(0);
    const platform::ShellOpenHandler standard = platform::SetShellOpenHandler(nullptr);
    platform::SetShellOpenHandler(
        [standard, ended](const std::string& path, const platform::ShellOpenDone& done) {
            return standard(path, [done, ended](bool shown) {
                done(shown);
                ++*ended;
            });
        });
    RunWizard([&] {
        Control(IDC_SHOW_LOGFILE).ShowWindow(SW_SHOW);
        Click(IDC_SHOW_LOGFILE);
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return *ended == 2; }, std::chrono::seconds(30)));
        HandlePostedWork();
        EXPECT_TRUE(messageBoxes.Calls().empty()) << "told before every opener had ended";
        desktop.Write("xdg-open.go", "");
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return *ended == 3; }, std::chrono::seconds(30)));
        HandlePostedWork();
        ClickCancel();
    });
    platform::SetShellOpenHandler(nullptr);
    setenv("PATH", previousPath.c_str(), 1);
    const std::vector<ui::testing::MessageBoxCall> shown = messageBoxes.Calls();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(
        "The log files \"QSCOM_LogFile_V03.04.00_kept.txt\" and \"FwUpdLogFile_kept.txt\" could "
        "not be opened: no program to show them was found.\n\n"
        "\"QSCOM_LogFile_V03.04.00_kept.txt\" lies in the folder\n" +
            std::filesystem::absolute(apart.Path()).string() +
            "\n\n\"FwUpdLogFile_kept.txt\" lies in the folder\n" + LogFolder(),
        shown[0].text);
}

TEST_F(FrameNavigationTest, TheControllerLabelsHaveSixSlotsAndNoMore) {
    for (int slot = 0; slot < QSDM_FwUpdMainDialog::kControllerLabelSlots; ++slot) {
        EXPECT_TRUE(frame->SetControllerLabel(slot, "RFC" + std::to_string(slot)));
    }
    EXPECT_FALSE(frame->SetControllerLabel(6, "JOTA"));
    EXPECT_FALSE(frame->SetControllerLabel(-1, "JOTA"));
    EXPECT_EQ("RFC5", frame->controllerLabels.back());
}

}  // namespace
