// Message boxes as the toolkit shows them: wide enough for the title bar to show the caption
// whole, answered by their buttons. A screenshot of each is kept with the test run.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <string>

#include "platform/ui/message_box.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_peer.h"

namespace {

// The message box that is open with this caption.
wxDialog* OpenBox(const std::string& caption) {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = wxDynamicCast(window, wxDialog);
        if (dialog != nullptr && dialog->IsModal() && dialog->IsShownOnScreen() &&
            ui::detail::ToUtf8(dialog->GetTitle()) == caption) {
            return dialog;
        }
    }
    return nullptr;
}

struct Measured {
    bool found = false;
    int boxWidth = 0;
    int titleWidth = 0;
    int lineHeight = 0;
};

TEST(MessageBoxes, AreWideEnoughForTheTitleBarToShowTheCaptionWhole) {
    const struct {
        const char* caption;
        const char* text;
        UINT type;
        int answer;
    } kBoxes[] = {
        {"VORNFlashWizard", "No Reader detected", MB_OK, IDOK},
        {"VORNFlashWizard", "No Reader detected", MB_OK | MB_ICONEXCLAMATION, IDOK},
        {"VORN Firmware Update Wizard  -  Version 8.2.0", "Restart?", MB_YESNO | MB_ICONQUESTION,
         IDNO},
        {"Info", "The Reader signals EEPROM-Error\n", MB_OKCANCEL, IDCANCEL},
    };
    std::filesystem::create_directories(VORN_UI_TEST_OUTPUT);
    int index = 0;
    for (const auto& box : kBoxes) {
        SCOPED_TRACE(box.caption);
        const std::string screenshot =
            std::string(VORN_UI_TEST_OUTPUT) + "/message-box-" + std::to_string(index++) + ".png";
        Measured measured;
        // Runs inside the box's modal loop.
        ui::Post([&] {
            wxDialog* dialog = nullptr;
            if (!ui::testing::PumpUntil(
                    [&] { return (dialog = OpenBox(box.caption)) != nullptr; })) {
                return;
            }
            measured.found = true;
            measured.boxWidth = dialog->GetSize().x;
            // The desktop draws the caption in the bold face of its interface font.
            const wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
            dialog->GetTextExtent(dialog->GetTitle(), &measured.titleWidth, &measured.lineHeight,
                                  nullptr, nullptr, &bold);
            ui::testing::PumpFor(std::chrono::milliseconds(200));  // let it paint
            ui::testing::SaveScreenshot(*dialog, screenshot);
            const int wxAnswer = box.answer == IDNO       ? wxID_NO
                                 : box.answer == IDCANCEL ? wxID_CANCEL
                                                          : wxID_OK;
            dialog->EndModal(wxAnswer);
        });
        EXPECT_EQ(box.answer, MessageBox(nullptr, box.text, box.caption, box.type));
        ASSERT_TRUE(measured.found);
        // Beside the caption, the title bar's buttons: at least a line's height each, up to
        // three at either end of a caption that stands in the middle.
        EXPECT_GE(measured.boxWidth, measured.titleWidth + 6 * measured.lineHeight)
            << "title " << measured.titleWidth << ", line " << measured.lineHeight;
    }
}

// A box that the program ends before the user answers: it goes from the screen and answers what
// the program gave, as if the user had.
TEST(MessageBoxes, AnEndableBoxEndsWithTheAnswerTheProgramGives) {
    EndableMessageBox box;
    box.End(IDOK);  // none shown: nothing happens
    EXPECT_FALSE(box.IsShown());
    bool foundOpen = false;
    bool shownMeanwhile = false;
    ui::Post([&] {
        foundOpen = ui::testing::PumpUntil([] { return OpenBox("Info") != nullptr; });
        shownMeanwhile = box.IsShown();
        box.End(IDNO);
        box.End(IDYES);  // ended already: changes nothing
    });
    EXPECT_EQ(IDNO, box.Show(nullptr, "The update has ended.", "Info", MB_YESNO));
    EXPECT_TRUE(foundOpen);
    EXPECT_TRUE(shownMeanwhile);
    EXPECT_FALSE(box.IsShown());
    EXPECT_TRUE(ui::testing::PumpUntil([] { return OpenBox("Info") == nullptr; }));
}

}  // namespace
