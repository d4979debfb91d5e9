// The modeless prompts: each template made for the update worker through the frame stands on
// the screen with its caption and text while the worker waits, and goes when the worker lets
// it go; the worker never touches a window itself.
#include <atomic>
#include <memory>
#include <thread>

#include "tests/wizard/wizard_fixture.h"
#include "wizard/frame/modeless_prompt.h"
#include "wizard/resources/prompt_templates.h"

namespace {

using ui::testing::PumpUntil;

// One prompt template and the caption and static text that its dialog is expected to show.
struct PromptCase {
    int templateId;
    const char* caption;
    const char* text;
};

TEST_F(WizardFrameTest, APromptMadeForTheWorkerAppearsAndGoesWithIt) {
    const std::vector<PromptCase> cases = {
        {IDD_PLEASE_WAIT_FILE_READ, "Please wait...",
         "Please wait...\n\nwhile the firmware file is read."},
        {FWUPD_PROMPT_PRESS_SCAN_BUTTON, "Info Message",
         "Please press one second long\n\nthe Scan-Button\n\nto start the update process."},
        {FWUPD_PROMPT_POWER_ON_TO_START, "Info Message",
         "Please press the\n\nPower-On Button shortly\n\nto start the update process."},
        {FWUPD_PROMPT_POWER_ON_TO_FINISH, "Info Message",
         "Please press the\n\nPower-On Button shortly\n\nto finish the update process."},
        {FWUPD_PROMPT_INTERNAL_UPDATE, "Please wait...",
         "Please wait...\nwhile internal update is in progress.\n\nThis can take several "
         "minutes.\nDo NOT interrupt the update process!!!"},
    };
    for (const PromptCase& prompt : cases) {
        SCOPED_TRACE("template " + std::to_string(prompt.templateId));
        // Shared by the worker and the test thread; the atomic flags order the handoff, so `shown`
        // is read only after `made` and dropped only after `waitOver`.
        std::unique_ptr<FwUpdPrompt> shown;
        std::atomic<bool> made{false};
        std::atomic<bool> released{false};
        std::atomic<bool> waitOver{false};
        // The worker takes the place of the update worker: it gets the prompt through the frame,
        // holds it while it waits, then drops it on its own thread.
        std::thread worker([&] {
            shown = frame->ShowPrompt(prompt.templateId);
            made = true;
            while (!waitOver) {
                std::this_thread::yield();
            }
            shown.reset();
            released = true;
        });
        // The test thread pumps messages until the worker has its prompt, so whatever window work
        // the frame needs can run meanwhile.
        ASSERT_TRUE(PumpUntil([&] { return made.load(); }));
        auto* dialog = dynamic_cast<ModelessPrompt*>(shown.get());
        ASSERT_NE(nullptr, dialog);
        // The handle is kept so that the window's end can be checked after the prompt object is
        // gone.
        const HWND window = dialog->Dialog().GetSafeHwnd();
        EXPECT_TRUE(dialog->Dialog().IsWindowVisible());
        EXPECT_EQ(prompt.caption, dialog->Dialog().GetWindowText());
        CWnd* text = dialog->Dialog().GetDlgItem(IDC_STATIC);
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(prompt.text, text->GetWindowText());
        // It stays drawn while its worker waits.
        ui::testing::PumpFor(std::chrono::milliseconds(20));
        EXPECT_TRUE(IsWindow(window));

        // Messages keep being pumped while the worker drops the prompt; the join comes before the
        // last check, so the worker has ended by then.
        waitOver = true;
        ASSERT_TRUE(PumpUntil([&] { return released.load(); }));
        worker.join();
        EXPECT_FALSE(IsWindow(window));
    }
}

}  // namespace
