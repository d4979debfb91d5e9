// The wizard at the keyboard: on every page the mnemonics shown are unique and each reaches
// its control through the key as the toolkit hands it over; the focus lands on the page's
// default button (else the wizard's Next, else inside the page) whenever a page becomes
// current, so that Enter and the keys work at once, also after Back to the Welcome page.
#include <cctype>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/dialog_keys.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/resources/detect_template.h"
#include "wizard/resources/select_file_template.h"
#include "wizard/resources/summary_template.h"
#include "wizard/resources/update_template.h"
#include "wizard/resources/welcome_template.h"

namespace {

constexpr int kFrameButtons[] = {IDC_NEXT, IDC_BACK, IDC_CANCEL_FINISH, IDC_SHOW_LOGFILE,
                                 IDC_LOG_OPTIONS};

struct PageCase {
    WizardStep step;
    int templateId;
    int focusedButton;  // 0: the focus lies inside the page
    bool onPage;        // the focused button is the page's rather than the frame's
};

// Forward through the pages; Next stays off on the Select File and Summary pages while no
// file is chosen, so the focus goes into those pages.
const PageCase kPages[] = {
    {WizardStep::Welcome, IDD_FWUPD_WELCOME, IDC_NEXT, false},
    {WizardStep::Detect, IDD_FWUPD_DETECT, IDC_DETECT, true},
    {WizardStep::SelectFile, IDD_FWUPD_SELECT_FILE, 0, false},
    {WizardStep::Summary, IDD_FWUPD_SUMMARY, 0, false},
    {WizardStep::Update, IDD_FWUPD_PROCESS_UPDATE, IDC_NEXT, false},
};

bool Usable(CWnd* control) {
    return control != nullptr && control->IsWindowVisible() && control->IsWindowEnabled();
}

bool Inside(CWnd* window, CWnd& page) {
    for (; window != nullptr; window = window->GetParent()) {
        if (window == &page) {
            return true;
        }
    }
    return false;
}

class FrameKeyboardTest : public WizardFrameTest {
protected:
    // The controls that show a mnemonic now, by its key: the frame's and the current page's.
    // A key shared by two controls is reported as a failure.
    std::map<char, CWnd*> Mnemonics(const PageCase& page) {
        std::map<char, CWnd*> byKey;
        const auto add = [&](CWnd* control) {
            if (!Usable(control)) {
                return;
            }
            const char key = ui::detail::MnemonicOf(control->GetWindowText());
            if (key == 0) {
                return;
            }
            EXPECT_EQ(0u, byKey.count(key))
                << "Alt+" << key << " twice, the second on " << control->GetWindowText();
            byKey[key] = control;
        };
        for (int id : kFrameButtons) {
            add(frame->GetDlgItem(id));
        }
        const std::optional<ui::DialogTemplate> pageTemplate = ui::FindTemplate(page.templateId);
        for (const ui::ControlTemplate& control : pageTemplate->controls) {
            if (control.id != IDC_STATIC) {
                add(frame->currentPage->GetDlgItem(control.id));
            }
        }
        return byKey;
    }

    void ExpectFocus(const PageCase& page) {
        CWnd* focus = CWnd::GetFocus();
        if (page.focusedButton == 0) {
            EXPECT_TRUE(Inside(focus, *frame->currentPage));
            return;
        }
        CWnd* button = page.onPage ? frame->currentPage->GetDlgItem(page.focusedButton)
                                   : frame->GetDlgItem(page.focusedButton);
        EXPECT_EQ(button, focus);
    }
};

TEST_F(FrameKeyboardTest, EveryPageHasUniqueMnemonicsThatReachTheirControls) {
    ui::testing::ShellRecorder shell;
    ui::testing::FolderBrowserScript folders;
    RunWizard([&] {
        for (const PageCase& page : kPages) {
            SCOPED_TRACE(page.templateId);
            ASSERT_EQ(page.step, frame->step);
            // After a failed run the Update page shows Show Logfile as well.
            if (page.step == WizardStep::Update) {
                Control(IDC_SHOW_LOGFILE).ShowWindow(SW_SHOW);
            }
            for (const auto& [key, control] : Mnemonics(page)) {
                // Next, Back and Cancel leave the page and Detect starts a search; the walk
                // and the focus test take them by key.
                const int id = control->GetDlgCtrlID();
                if (id == IDC_NEXT || id == IDC_BACK || id == IDC_CANCEL_FINISH ||
                    id == IDC_DETECT) {
                    continue;
                }
                SCOPED_TRACE(control->GetWindowText());
                EXPECT_TRUE(
                    ui::testing::PressMnemonic(*frame, static_cast<char>(std::tolower(key))));
                EXPECT_EQ(control, CWnd::GetFocus());
            }
            Control(IDC_NEXT).EnableWindow(TRUE);
            Click(IDC_NEXT);
        }
        ClickCancel();
    });
    // Select Path and Show Logfile acted.
    EXPECT_EQ(1u, folders.Calls().size());
}

TEST_F(FrameKeyboardTest, TheFocusLandsOnTheDefaultButtonOfEachPageThatBecomesCurrent) {
    RunWizard([&] {
        ExpectFocus(kPages[0]);
        for (std::size_t i = 1; i < std::size(kPages); ++i) {
            Control(IDC_NEXT).EnableWindow(TRUE);
            Click(IDC_NEXT);
            SCOPED_TRACE(kPages[i].templateId);
            ExpectFocus(kPages[i]);
        }
        ClickCancel();
    });
}

TEST_F(FrameKeyboardTest, AfterBackToWelcomeAltNAndEnterWorkAtOnce) {
    RunWizard([&] {
        EXPECT_TRUE(ui::testing::PressMnemonic(*frame, 'n'));
        EXPECT_EQ(WizardStep::Detect, frame->step);
        ExpectFocus(kPages[1]);
        // Back keeps its mnemonic on every page ("<  &Back").
        EXPECT_TRUE(ui::testing::PressMnemonic(*frame, 'b'));
        EXPECT_EQ(WizardStep::Welcome, frame->step);
        ExpectFocus(kPages[0]);
        // Next reads "Next >" now, without a mnemonic: Enter on the focused Next goes on.
        CWnd* focus = CWnd::GetFocus();
        ASSERT_NE(nullptr, focus);
        EXPECT_TRUE(ui::testing::PressKey(*focus, ui::testing::Key::Enter));
        EXPECT_EQ(WizardStep::Detect, frame->step);
        ClickCancel();
    });
}

TEST_F(FrameKeyboardTest, AltCCancelsTheWizardOnTheWelcomePage) {
    const INT_PTR result = RunWizard([&] {
        closeRequested = true;
        EXPECT_TRUE(ui::testing::PressMnemonic(*frame, 'c'));
    });
    EXPECT_EQ(IDCANCEL, result);
}

}  // namespace
