// "Start Update" and the runs it starts on the engine's worker: the wizard's buttons while a
// run goes on and after it, the update log kept after a failure and offered by "Show
// Logfile", a worker that cannot be started, and the Repeat option restarting the run after
// each run without error until it is unchecked. Every run's worker is let go at its end.
#include <atomic>
#include <filesystem>
#include <future>

#include "platform/clock.h"
#include "platform/file_ops.h"
#include "tests/wizard/update_page_fixture.h"
#include "xml/fw_update_error_codes.h"

namespace {

using ui::testing::PumpUntil;

TEST_F(UpdatePageTest, StartUpdateRunsTheUpdateOnTheWorkerWithTheWizardHeld) {
    // The shared future lets the procedure, on the worker, block until the UI thread releases it,
    // so the wizard can be checked while the run is still going.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> uploading{false};
    // The recorded procedure sends one start report that sets the total to 3, then progress
    // reports for packages 1 to 3, so the page's counters should end at "3" of "3".
    procedures.SetAction(kProcedure, [&](QSDM_FwUpdModule& run) {
        run.totalPackages = 3;
        run.ReportProgress("Upload of 3 packages", true, FWUPD_REPORT_START);
        for (int package = 1; package <= 3; ++package) {
            run.currentPackage = package;
            run.ReportProgress(nullptr, false, FWUPD_REPORT_PROGRESS);
        }
        // Set only after the last report call, so the UI side knows all of them have been sent.
        uploading = true;
        released.wait();
    });
    RunWizard([&] {
        ChooseFile({"RFC"});
        ShowUpdatePage();
        ClickOnPage(IDC_START_UPDATE);
        // An assert rather than an expect: the checks below would otherwise read a page that has
        // not yet taken the reports.
        ASSERT_TRUE(PumpUntil([&] { return uploading.load(); }));
        for (const int button : {IDC_LOG_OPTIONS, IDC_NEXT, IDC_BACK, IDC_CANCEL_FINISH}) {
            EXPECT_FALSE(FrameButtonEnabled(button)) << "button " << button;
        }
        EXPECT_FALSE(Enabled(IDC_START_UPDATE));
        EXPECT_EQ("3", Text(IDC_PACKAGE_CURRENT));
        EXPECT_EQ("3", Text(IDC_PACKAGE_TOTAL));
        EXPECT_EQ(std::vector<int>{1}, CheckedRows());
        // Only the start report carries text; progress reports pass null and add nothing to the
        // log view.
        EXPECT_EQ("Upload of 3 packages\n", LogText());
        // The path is copied while the run is still going, because the engine clears updateLogPath
        // once a run ends without error.
        const std::string updateLog = engine->updateLogPath;
        EXPECT_TRUE(std::filesystem::exists(updateLog));

        // Releasing lets the procedure return so the run can end; WaitForTheEndOfTheRun then pumps
        // until "Finish" is shown and enabled.
        release.set_value();
        WaitForTheEndOfTheRun();
        EXPECT_TRUE(FrameButtonEnabled(IDC_LOG_OPTIONS));
        EXPECT_TRUE(FrameButtonEnabled(IDC_CANCEL_FINISH));
        EXPECT_TRUE(FrameButtonEnabled(IDC_NEXT));
        EXPECT_EQ("Next Reader", Control(IDC_NEXT).GetWindowText());
        EXPECT_FALSE(FrameButtonEnabled(IDC_BACK));
        EXPECT_FALSE(Enabled(IDC_START_UPDATE));
        // A run without error leaves no log behind, and nothing to show.
        EXPECT_FALSE(FrameButtonShown(IDC_SHOW_LOGFILE));
        EXPECT_FALSE(std::filesystem::exists(updateLog));
        EXPECT_EQ("", engine->updateLogPath);
        EXPECT_EQ(nullptr, engine->workerThread);
        EXPECT_FALSE(engine->running);
        ClickCancel();
    });
    EXPECT_EQ(1u, procedures.Calls().size());
    // A single run never sets reuseDecodedImage; in the Repeat test it is set once a second run
    // starts.
    EXPECT_FALSE(engine->reuseDecodedImage);
}

TEST_F(UpdatePageTest, AFailedRunKeepsItsUpdateLogAndShowLogfileOpensIt) {
    // The procedure marks the failure itself, with both the error code and runFailed, which is the
    // flag the page's end handling reads to keep the logs.
    procedures.SetAction(kProcedure, [](QSDM_FwUpdModule& run) {
        run.ReportProgress("Upload failed", true, FWUPD_REPORT_PROGRESS);
        run.SetLastError(FwUpdErrUpload);
        run.runFailed = true;
    });
    // Records the shell's open requests, so the file that "Show Logfile" opens can be checked
    // after the wizard has closed.
    ui::testing::ShellRecorder shell;
    std::string updateLog;
    RunWizard([&] {
        ChooseFile({"RFC"});
        ShowUpdatePage();
        ClickOnPage(IDC_START_UPDATE);
        WaitForTheEndOfTheRun();
        updateLog = engine->updateLogPath;
        EXPECT_TRUE(FrameButtonShown(IDC_SHOW_LOGFILE));
        Click(IDC_SHOW_LOGFILE);
        ClickCancel();
    });
    ASSERT_TRUE(std::filesystem::exists(updateLog));
    std::string error;
    engine->GetErrorText(error, FwUpdErrUpload);
    // The kept path is absolute under logFolder; dropping the folder and its separator gives the
    // relative name that Read takes, e.g. "/t/FwUpd.txt" under "/t" gives "FwUpd.txt".
    EXPECT_NE(std::string::npos,
              logFolder.Read(updateLog.substr(logFolder.Path().size() + 1)).find(error));
    ASSERT_EQ(1u, shell.Calls().size());
    EXPECT_EQ(updateLog, shell.Calls()[0].file);
}

TEST_F(UpdatePageTest, AWorkerThatCannotStartGivesBackOnlyBackAndCancel) {
    RunWizard([&] {
        ChooseFile({"RFC"});
        ShowUpdatePage();
        // With the engine marked as running, the start is refused, and the page hands back only
        // Back and Cancel.
        engine->running = true;  // as if the worker of an earlier run were still going
        ClickOnPage(IDC_START_UPDATE);
        EXPECT_TRUE(FrameButtonEnabled(IDC_BACK));
        EXPECT_TRUE(FrameButtonEnabled(IDC_CANCEL_FINISH));
        EXPECT_FALSE(FrameButtonEnabled(IDC_LOG_OPTIONS));
        EXPECT_FALSE(FrameButtonEnabled(IDC_NEXT));
        EXPECT_FALSE(Enabled(IDC_START_UPDATE));
        engine->running = false;
        ClickCancel();
    });
    // No procedure call means no worker ever ran.
    EXPECT_TRUE(procedures.Calls().empty());
}

TEST_F(UpdatePageTest, RepeatRunsAgainAfterEachRunWithoutErrorUntilUnchecked) {
    // The frame is rebuilt with the repeat option, so the Repeat box and its counter are shown.
    MakeFrame(true);
    std::atomic<int> runsStarted{0};
    std::atomic<int> runsAllowed{0};
    // Each run takes the next number and waits until runsAllowed reaches it, so the test lets
    // exactly one run end at a time; the cancel check lets TearDown end a waiting run.
    procedures.SetAction(kProcedure, [&](QSDM_FwUpdModule& run) {
        const int number = ++runsStarted;
        run.AppendUpdateLog(("run " + std::to_string(number)).c_str(), true);
        run.ReportProgress(("run " + std::to_string(number)).c_str(), true, FWUPD_REPORT_PROGRESS);
        while (runsAllowed < number && !run.cancelRequested) {
            platform::Sleep(1);
        }
    });
    RunWizard([&] {
        ChooseFile({"RFC"});
        ShowUpdatePage();
        ClickOnPage(IDC_REPEAT);
        EXPECT_EQ(1, Page().repeatChecked);
        EXPECT_TRUE(engine->repeatRequested);
        ClickOnPage(IDC_START_UPDATE);
        ASSERT_TRUE(PumpUntil([&] { return runsStarted == 1; }));
        const std::string updateLog = engine->updateLogPath;

        // Letting run 1 end without error makes Repeat start run 2.
        runsAllowed = 1;
        ASSERT_TRUE(PumpUntil(
            [&] { return runsStarted == 2 && LogText().find("run 2") != std::string::npos; }));
        // The second run started afresh on the same update log, with the images decoded.
        EXPECT_EQ("If you want to cancel, uncheck 'Repeat'.\nrun 2\n", LogText());
        EXPECT_EQ("1", Text(IDC_REPEAT_COUNT));
        EXPECT_TRUE(engine->reuseDecodedImage);
        EXPECT_EQ(updateLog, engine->updateLogPath);
        ASSERT_TRUE(std::filesystem::exists(updateLog));
        // Both runs write into it.
        const std::string lines = platform::ReadFileContents(updateLog);
        const std::size_t second = lines.find("run 2\r\n");
        EXPECT_NE(std::string::npos, second) << lines;
        EXPECT_LT(lines.find("run 1\r\n"), second) << lines;
        for (const int button : {IDC_LOG_OPTIONS, IDC_NEXT, IDC_BACK, IDC_CANCEL_FINISH}) {
            EXPECT_FALSE(FrameButtonEnabled(button)) << "button " << button;
        }

        // Unchecking while run 2 is still waiting makes it the last run; only then is it let go.
        ClickOnPage(IDC_REPEAT);  // unchecked: this run is the last
        runsAllowed = 2;
        WaitForTheEndOfTheRun();
        EXPECT_EQ(0, Page().repeatChecked);
        EXPECT_FALSE(std::filesystem::exists(updateLog));
        EXPECT_EQ(nullptr, engine->workerThread);
        // Extra pumping gives a wrongly started third run time to show in runsStarted.
        ui::testing::PumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(2, runsStarted.load());
        ClickCancel();
    });
}

}  // namespace
