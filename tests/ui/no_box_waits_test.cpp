// No test waits in a box that no one will click: what the toolkit would say in a box (a failed
// assertion, an error or a warning that it logs) and a modal window of the program's own that
// no script answers fail the test under way instead, and nothing is left to show later.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/ui/folder_browser.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_actions.h"
#include "tests/ui/example_dialog.h"

namespace {

// Whether a window of the toolkit's is open (shown and not ended) after idle time has come, at
// which the toolkit shows the messages that it logged.
bool AWindowIsOpenAfterIdleTime() {
    ui::testing::PumpFor(std::chrono::milliseconds(100));
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->IsShown()) {
            return true;
        }
    }
    return false;
}

TEST(NoBoxWaits, TheToolkitsFailedAssertionsAndLoggedFaultsFailTheTest) {
    const wxImage image(4, 3);
    ASSERT_TRUE(image.IsOk());
    EXPECT_NONFATAL_FAILURE(image.GetRed(4, 0), "toolkit assertion");
    EXPECT_NONFATAL_FAILURE(wxLogError("the file is gone"), "toolkit error: the file is gone");
    EXPECT_NONFATAL_FAILURE(wxLogWarning("the file is old"), "toolkit warning: the file is old");
    EXPECT_FALSE(AWindowIsOpenAfterIdleTime());
}

TEST(NoBoxWaits, AModalWindowThatNoScriptAnswersFailsTheTestAndIsNotShown) {
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = MessageBox(nullptr, "Go on?", "Question", MB_YESNO),
                            "a message box that no script answers: \"Question\": Go on?");
    EXPECT_EQ(IDOK, answer);

    std::optional<std::string> folder = "";
    EXPECT_NONFATAL_FAILURE(folder = ui::BrowseForFolder({nullptr, "Choose the folder", "/"}),
                            "the folder browser, which no script answers: Choose the folder");
    EXPECT_EQ(std::nullopt, folder);

    example::RegisterTemplates();
    example::ExampleDialog dialog;
    INT_PTR result = 0;
    EXPECT_NONFATAL_FAILURE(result = dialog.DoModal(),
                            "a modal dialog that no script drives: template " +
                                std::to_string(example::kExampleTemplate));
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_FALSE(AWindowIsOpenAfterIdleTime());
}

}  // namespace
