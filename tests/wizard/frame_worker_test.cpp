// The update worker and the wizard: reports handed to the Update page and confirmed, the end
// of a run never passed on as a report, a report that nobody confirms holding the worker only
// for its wait, Escape doing nothing while the worker runs, and a wizard that is cancelled
// while the worker runs ending only after the worker.
#include <atomic>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "tests/ui/example_dialog.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/frame/report_hand_over.h"
#include "wizard/frame/wizard_messages.h"

namespace {

using ui::testing::PumpUntil;

class FrameWorkerTest : public WizardFrameTest {
protected:
    void GoToUpdatePage() {
        while (frame->step != WizardStep::Update) {
            // No reader is detected and no file is chosen here, so those pages keep Next off.
            frame->EnableNextButton(TRUE);
            Click(IDC_NEXT);
        }
    }
    std::string LogText() { return frame->updatePage->logView.GetWindowText(); }

    // A worker as the engine runs one: it reports until it is told to stop, then takes a
    // while to wind down and notes whether the wizard was still there when it ended.
    void StartWorker() {
        frameHandle = frame->GetSafeHwnd();
        engine->running = true;
        engine->workerThread = std::make_unique<platform::Thread>([this] {
            while (!engine->cancelRequested) {
                frame->SendProgressToPage("working\n", FWUPD_REPORT_TEXT);
                platform::Sleep(10);
            }
            platform::Sleep(200);
            wizardOpenWhenWorkerEnded =
                IsWindow(frameHandle) != FALSE && frame->updatePage->GetSafeHwnd() != nullptr;
            engine->running = false;
        });
        ASSERT_TRUE(PumpUntil([this] { return !LogText().empty(); }));
    }

    HWND frameHandle = nullptr;
    std::atomic<bool> wizardOpenWhenWorkerEnded{false};
};

TEST_F(FrameWorkerTest, ReportsReachTheUpdatePageExceptTheEndOfARun) {
    RunWizard([&] {
        GoToUpdatePage();
        std::atomic<bool> done{false};
        std::vector<bool> eventClearAfterReport;
        std::thread worker([&] {
            for (int kind = FWUPD_REPORT_PROGRESS; kind <= FWUPD_REPORT_TEXT; ++kind) {
                const std::string text = "kind " + std::to_string(kind) + "\n";
                frame->SendProgressToPage(text.c_str(), kind);
                eventClearAfterReport.push_back(!engine->reportEvent.Wait(0));
            }
            frame->SendProgressToPage(nullptr, FWUPD_REPORT_RESET);  // progress only
            done = true;
        });
        ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_EQ("kind 0\nkind 1\nkind 2\nkind 5\n", LogText());
        EXPECT_EQ(std::vector<bool>(6, true), eventClearAfterReport);
        ClickCancel();
    });
}

TEST_F(FrameWorkerTest, TheWorkersMessagesAndPromptsAreShownForIt) {
    ui::testing::MessageBoxScript boxes;
    std::atomic<bool> done{false};
    bool unknownPromptRefused = false;
    std::thread worker([&] {
        frame->ShowMessage("Please restart the reader.", "");
        frame->ShowMessage("The Reader signals EEPROM-Error", "Info");
        unknownPromptRefused = frame->ShowPrompt(4711) == nullptr;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(AfxGetAppName(), calls[0].caption);
    EXPECT_EQ("Please restart the reader.", calls[0].text);
    EXPECT_FALSE(calls[0].askedFromUiThread);
    EXPECT_EQ("Info", calls[1].caption);
    EXPECT_TRUE(unknownPromptRefused);
}

TEST_F(FrameWorkerTest, TheWorkersYesNoQuestionsAreAskedWithAYesNoBox) {
    ui::testing::MessageBoxScript boxes;
    boxes.Answer(IDYES).Answer(IDNO);
    std::atomic<bool> done{false};
    std::vector<bool> answers;
    std::thread worker([&] {
        answers.push_back(frame->AskYesNo("Do you want to restart the update process?", "Info"));
        answers.push_back(frame->AskYesNo("Do you really want to cancel?", "Info"));
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ((std::vector<bool>{true, false}), answers);
    const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(MB_YESNO, calls[0].type);
    EXPECT_EQ("Info", calls[0].caption);
    EXPECT_EQ("Do you want to restart the update process?", calls[0].text);
}

TEST(ReportHandOver, AReportNobodyConfirmsHoldsTheWorkerOnlyForItsWait) {
    example::RegisterTemplates();
    example::ExampleDialog page;
    ASSERT_TRUE(page.Create(example::kExampleTemplate));
    page.events.clear();
    const platform::ClockSpeedScope fast(100);
    platform::Event confirmed(platform::Event::ResetMode::kManual);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The example dialog takes the message but never confirms it.
        SendReportAndAwaitConfirmation(page.GetSafeHwnd(), example::kPrivateMessage, 11, 0,
                                       confirmed);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ((std::vector<std::string>{"private:11"}), page.events);

    // Without a page nothing is sent, and the event is left alone.
    confirmed.Set();
    SendReportAndAwaitConfirmation(nullptr, example::kPrivateMessage, 12, 0, confirmed);
    EXPECT_TRUE(confirmed.Wait(0));
    EXPECT_EQ(1u, page.events.size());
}

// Escape is Cancel only where Cancel may be pressed: not while the worker runs, even with the
// button on.
TEST_F(FrameWorkerTest, EscapeWhileTheWorkerRunsLeavesItAndTheWizardAlone) {
    const platform::ClockSpeedScope fast(20);  // Cancel's own wait of 3 s
    const INT_PTR result = RunWizard([&] {
        GoToUpdatePage();
        StartWorker();
        ASSERT_TRUE(Control(IDC_CANCEL_FINISH).IsWindowEnabled());
        PressEscape();
        EXPECT_FALSE(engine->cancelRequested);
        EXPECT_TRUE(frame->IsWindowVisible());
        ClickCancel();
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(wizardOpenWhenWorkerEnded);
}

TEST_F(FrameWorkerTest, CancelWhileTheWorkerRunsWaitsForItBeforeTheWizardEnds) {
    const platform::ClockSpeedScope fast(20);  // Cancel's own wait of 3 s
    RunWizard([&] {
        GoToUpdatePage();
        StartWorker();
        ClickCancel();
    });
    EXPECT_FALSE(engine->running);
    EXPECT_TRUE(wizardOpenWhenWorkerEnded);
}

}  // namespace
