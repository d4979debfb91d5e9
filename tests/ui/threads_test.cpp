// Workers and the UI thread: sent and posted messages during a modal loop, message boxes
// and modeless prompts asked for by a worker, and sends that meet a vanished window.
#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "tests/ui/gui_fixture.h"

namespace {

using example::ExampleDialog;
using ui::testing::PumpUntil;

// The step runs once the dialog's modal loop is up, so the worker talks to a live window; the
// final checks run only after DoModal has returned and the worker is joined.
TEST(WorkerMessages, ASendBlocksUntilHandledAndPostsKeepTheirOrderDuringAModalLoop) {
    example::RegisterTemplates();
    ExampleDialog dialog;
    std::thread worker;
    std::atomic<bool> workerDone{false};
    LRESULT sendResult = 0;
    bool handlerFinishedBeforeSendReturned = false;

    ui::testing::ModalScript script;
    script.Then([&](CDialog& running) {
        const HWND target = running.GetSafeHwnd();
        worker = std::thread([&, target] {
            // Posted before the send, and the expected events put "second:1" ahead of
            // "private:21".
            PostMessage(target, example::kSecondMessage, 1);
            sendResult = SendMessage(target, example::kPrivateMessage, 21);
            // This runs on the worker after SendMessage has returned. It is true only if the
            // handler had finished and recorded its event by then.
            handlerFinishedBeforeSendReturned =
                !dialog.inPrivateHandler && dialog.events.back() == "private:21";
            PostMessage(target, example::kSecondMessage, 2);
            PostMessage(target, example::kSecondMessage, 3);
            workerDone = true;
        });
        // Only this pumping on the UI thread delivers the worker's messages. The dialog ends only
        // after the worker has posted all three and enough events have arrived.
        ASSERT_TRUE(PumpUntil([&] { return workerDone && dialog.events.size() >= 5; }));
        running.EndDialog(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    // Joined only after DoModal returns, because the worker's lambda refers to this test's locals.
    worker.join();

    EXPECT_EQ(42, sendResult);
    EXPECT_TRUE(handlerFinishedBeforeSendReturned);
    EXPECT_EQ((std::vector<std::string>{"change:0", "init", "second:1", "private:21", "second:2",
                                        "second:3", "destroy"}),
              dialog.events);
    // This thread ran DoModal, so every recorded handler thread must match it.
    for (const std::thread::id id : dialog.handlerThreads) {
        EXPECT_EQ(std::this_thread::get_id(), id);  // every handler ran on the UI thread
    }
    // One dialog was opened, so the script recorded one template id.
    EXPECT_EQ(std::vector<int>{static_cast<int>(example::kExampleTemplate)}, script.TemplateIds());
}

TEST(WorkerMessages, AModalDialogOpenedByAStepTakesTheNextStep) {
    example::RegisterTemplates();
    ExampleDialog outer;
    ExampleDialog inner;
    ui::testing::ModalScript script;
    INT_PTR innerResult = 0;
    script.Then([&](CDialog& running) {
        // Opened while the first step still runs: its own step must still come.
        innerResult = inner.DoModal();
        running.EndDialog(IDCANCEL);
    });
    // The inner dialog opened by the first step takes this second step. The outer dialog then ends
    // with the first step's IDCANCEL.
    script.Then([](CDialog& running) { running.EndDialog(IDOK); });
    EXPECT_EQ(IDCANCEL, outer.DoModal());
    EXPECT_EQ(IDOK, innerResult);
    // One id is recorded for each dialog that the script ran, outer and inner.
    EXPECT_EQ(2u, script.TemplateIds().size());
}

// A modal dialog that a worker asked for runs inside the UI thread's handling of that
// request; work that other threads queue meanwhile must still reach its modal loop.
TEST(WorkerMessages, AModalLoopOpenedForAWorkerStillReceivesQueuedWork) {
    example::RegisterTemplates();
    ExampleDialog dialog;
    std::thread helper;
    ui::testing::ModalScript script;
    script.Then([&](CDialog& running) {
        const HWND target = running.GetSafeHwnd();
        // No pumping here: only the modal loop itself can deliver this work.
        helper = std::thread([&running, target] {
            PostMessage(target, example::kSecondMessage, 7);
            // EndDialog is called from the helper thread, not the thread running the dialog.
            running.EndDialog(IDOK);
        });
    });
    std::atomic<bool> done{false};
    INT_PTR result = 0;
    // DoModal runs on a worker, so its modal loop runs inside the UI thread's handling of the
    // request. The main thread must pump so that the request is served.
    std::thread worker([&] {
        result = dialog.DoModal();
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    // The helper is joined last because it holds a reference to the dialog object, which `running`
    // names.
    helper.join();

    EXPECT_EQ(IDOK, result);
    EXPECT_NE(dialog.events.end(),
              std::find(dialog.events.begin(), dialog.events.end(), "second:7"));
}

TEST(WorkerMessages, AModalDialogWithoutAScriptedStepIsCancelled) {
    example::RegisterTemplates();
    ui::testing::ModalScript script;
    ExampleDialog dialog;
    // The script has no steps, so the dialog is cancelled.
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    CDialog missing(4242);
    // No template was registered under 4242, and the test expects -1 for it.
    EXPECT_EQ(-1, missing.DoModal());
}

TEST_F(ExampleDialogTest, ASendWaitingWhenItsWindowIsDestroyedReturnsZero) {
    const HWND target = dialog->GetSafeHwnd();
    // The send comes from another thread, so it waits until the UI thread handles it or the window
    // is gone.
    auto pending = std::async(
        std::launch::async, [target] { return SendMessage(target, example::kPrivateMessage, 5); });
    // The UI thread does not look at its queue before the window is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dialog->DestroyWindow();
    // wait_for with a zero timeout polls the future without blocking, so pumping continues until
    // the send comes back.
    ASSERT_TRUE(PumpUntil(
        [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // The handler never ran: only "destroy" was recorded.
    EXPECT_EQ(0, pending.get());
    EXPECT_EQ((std::vector<std::string>{"destroy"}), dialog->events);
}

TEST(WorkerMessageBoxes, AreShownByTheUiThreadAndAnsweredByTheScript) {
    // This registers the text behind id 103, which the third box loads.
    ui::SetString(103, "Windows sockets initialization failed.");
    ui::testing::MessageBoxScript boxes;
    // Answers are used in the order the boxes appear. The third box has no scripted answer, and
    // the test expects IDOK for its MB_OK.
    boxes.Answer(IDYES).Answer(IDNO);
    std::atomic<bool> done{false};
    std::vector<int> answers;
    std::thread worker([&] {
        answers.push_back(AfxMessageBox("Do you want to restart the update process?", MB_YESNO));
        answers.push_back(
            MessageBox(nullptr, "The Reader signals EEPROM-Error\n", "Info", MB_YESNO));
        answers.push_back(AfxMessageBox(103));
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();

    EXPECT_EQ((std::vector<int>{IDYES, IDNO, IDOK}), answers);
    const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("ui_framework_test", calls[0].caption);  // the program's name
    EXPECT_EQ(MB_YESNO, calls[0].type);
    EXPECT_FALSE(calls[0].askedFromUiThread);
    EXPECT_EQ("Info", calls[1].caption);
    EXPECT_EQ("Windows sockets initialization failed.", calls[2].text);
    EXPECT_EQ(MB_OK, calls[2].type);
}

TEST(WorkerPrompts, AWorkerCreatesShowsHidesAndDestroysAModelessPrompt) {
    example::RegisterTemplates();
    std::atomic<int> stage{0};
    std::atomic<HWND> promptHandle{nullptr};
    // `stage` is the handshake between the threads. It is 0 at the start, -1 if Create failed, 1
    // once the prompt exists, 2 when the main thread releases the worker, and 3 after the prompt
    // is destroyed.
    std::thread worker([&] {
        CDialog prompt;
        if (!prompt.Create(example::kPromptTemplate, nullptr)) {
            stage = -1;
            return;
        }
        promptHandle = prompt.GetSafeHwnd();
        stage = 1;
        while (stage != 2) {  // the wait that the prompt stands for
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        prompt.ShowWindow(SW_HIDE);
        prompt.DestroyWindow();
        stage = 3;
    });
    // Pumping lets the UI thread serve the worker's Create. Any nonzero stage ends the wait, so a
    // failure is caught by the next assertion.
    ASSERT_TRUE(PumpUntil([&] { return stage != 0; }));
    ASSERT_EQ(1, stage.load());
    CWnd* prompt = CWnd::FromHandle(promptHandle);
    ASSERT_NE(nullptr, prompt);
    EXPECT_TRUE(prompt->IsWindowVisible());  // the template shows it at once
    EXPECT_EQ("Info Message", prompt->GetWindowText());
    EXPECT_EQ("Please press the\n\nbutton",
              prompt->GetDlgItem(example::kPromptText)->GetWindowText());
    stage = 2;
    // Pumping is needed again while the worker hides and destroys the prompt.
    ASSERT_TRUE(PumpUntil([&] { return stage == 3; }));
    worker.join();
    // The handle no longer names a window once the worker has destroyed it.
    EXPECT_FALSE(IsWindow(promptHandle));
}

}  // namespace
