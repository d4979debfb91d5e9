// The application object as the program uses it: main() hands over to AfxWinMain, the
// tests run inside InitInstance, and ExitInstance's result becomes the exit code.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/app.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/toolkit_faults.h"
#include "platform/ui/ui_thread.h"

namespace {

// All tests run from inside InitInstance, after AfxWinMain has set the application up.
// ExitInstance then returns their result as the exit code.
class TestApp : public CWinApp {
public:
    BOOL InitInstance() override {
        result_ = RUN_ALL_TESTS();
        return TRUE;
    }
    int ExitInstance() override { return result_; }
    // OnIdle counts each call and then defers to CWinApp, so the base class's idle processing
    // still happens.
    BOOL OnIdle(LONG count) override {
        ++idleCalls;
        return CWinApp::OnIdle(count);
    }
    // The map is a function-local static, built once. It chains to CWinApp's map and sends only
    // the WM_USER + 53 thread message to OnClose.
    const ui::MessageMap* GetMessageMap() const override {
        static const ui::MessageMap map = ui::MessageMapOf<TestApp>(CWinApp::GetMessageMap())
                                              .OnThreadMessage(WM_USER + 53, &TestApp::OnClose);
        return &map;
    }
    void OnClose(WPARAM wParam, LPARAM) {
        closedHandles.push_back(static_cast<int>(wParam));
        handledOnUiThread = ui::IsUiThread();
    }

    std::atomic<int> idleCalls{0};
    std::vector<int> closedHandles;
    bool handledOnUiThread = false;

private:
    // result_ starts at 1, so the exit code is a failure if InitInstance never ran the tests.
    int result_ = 1;
};

TestApp theApp;

TEST(Application, RunsTheProgramOnTheUiThreadUnderItsProgramName) {
    EXPECT_TRUE(ui::IsUiThread());
    EXPECT_EQ(&theApp, AfxGetApp());
    EXPECT_EQ("ui_app_test", AfxGetAppName());
}

TEST(Application, ThreadMessagesReachTheApplicationsMessageMap) {
    // The message is posted from another thread, and OnClose records that it was still handled on
    // the UI thread.
    std::thread worker([] { theApp.PostThreadMessage(WM_USER + 53, 7, 0); });
    worker.join();
    theApp.PostThreadMessage(WM_USER + 54, 8, 0);  // no entry: nothing happens
    // PumpUntil runs the message loop until the handle arrives. Only 7 should arrive, because
    // WM_USER + 54 has no entry in the map.
    ASSERT_TRUE(ui::testing::PumpUntil([] { return !theApp.closedHandles.empty(); }));
    EXPECT_EQ(std::vector<int>{7}, theApp.closedHandles);
    EXPECT_TRUE(theApp.handledOnUiThread);
}

TEST(Application, IdleTimeReachesOnIdle) {
    EXPECT_TRUE(ui::testing::PumpUntil([] { return theApp.idleCalls > 0; }));
}

}  // namespace

// main only sets up gtest and the fault reporters and then hands control to AfxWinMain, whose
// InitInstance runs the tests.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No test waits in a box.
    ui::testing::ReportToolkitFaults([](const std::string& fault) { ADD_FAILURE() << fault; });
    // A dialog box that no test scripted becomes a test failure instead of waiting for input.
    ui::testing::ReportUnscriptedModals([](const std::string& modal) { ADD_FAILURE() << modal; });
    return AfxWinMain(argc, argv);
}
