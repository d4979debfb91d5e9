// The wizard at the keyboard: on every page the mnemonics shown are unique and each reaches
// its control through the key as the toolkit hands it over; the focus lands on the page's
// default button (else the wizard's Next, else the page's first tab stop) whenever a page
// becomes current, so that Enter and the keys work at once, also after Back to the Welcome
// page; Tab and Shift+Tab, typed on the keyboard, visit on every page and in every dialog
// exactly the controls that the templates mark as tab stops and that are shown and enabled,
// in template order (a group of radio buttons once, on its checked button), and come round;
// Escape is Cancel wherever Cancel may be pressed.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/ascii.h"
#include "platform/ui/dialog_keys.h"
#include "tests/ui/desktop_input.h"
#include "tests/wizard/file_choice_fixture.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/dialogs/log_options_dialog.h"
#include "wizard/dialogs/reader_authent_dialog.h"
#include "wizard/dialogs/serial_options_dialog.h"
#include "wizard/resources/detect_template.h"
#include "wizard/resources/log_options_template.h"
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
                EXPECT_TRUE(ui::testing::PressMnemonic(*frame, platform::ToLowerAscii(key)));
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

bool IsRadio(const ui::ControlTemplate& control) {
    return control.kind == ui::ControlKind::RadioButton;
}

// The controls that Tab must visit in `dialog` now, read from its template: in template order
// those that the template marks as tab stops and that are shown and enabled. A group of radio
// buttons (from one that the template marks as starting a group, or the first after a control of
// another kind, up to the next such) is one stop, where it stands: its checked button, as on the
// desktop. `page`, the page shown inside the dialog, has its own stops where the dialog's page
// area stands.
std::vector<CWnd*> TabStopsByTemplate(CDialog& dialog, CDialog* page = nullptr) {
    std::vector<CWnd*> stops;
    const std::optional<ui::DialogTemplate> plan =
        ui::FindTemplate(static_cast<int>(dialog.GetTemplateId()));
    EXPECT_TRUE(plan);
    const auto& controls = plan ? plan->controls : decltype(plan->controls){};
    const auto usable = [&dialog](const ui::ControlTemplate& control) -> CWnd* {
        CWnd* item = dialog.GetDlgItem(control.id);
        return item != nullptr && item->IsWindowVisible() && item->IsWindowEnabled() ? item
                                                                                     : nullptr;
    };
    for (std::size_t index = 0; index < controls.size(); ++index) {
        const ui::ControlTemplate& control = controls[index];
        if (control.id == IDC_PAGE_AREA && page != nullptr) {
            const std::vector<CWnd*> inside = TabStopsByTemplate(*page);
            stops.insert(stops.end(), inside.begin(), inside.end());
        }
        if (IsRadio(control)) {
            // The whole group, taken at its first button.
            std::size_t end = index + 1;
            while (end < controls.size() && IsRadio(controls[end]) &&
                   (controls[end].style & ui::kGroup) == 0) {
                ++end;
            }
            CWnd* marked = nullptr;
            CWnd* checked = nullptr;
            for (std::size_t member = index; member < end; ++member) {
                auto* button = static_cast<CButton*>(usable(controls[member]));
                if (button == nullptr) {
                    continue;
                }
                if (marked == nullptr && (controls[member].style & ui::kTabStop) != 0) {
                    marked = button;
                }
                if (checked == nullptr && button->GetCheck() == BST_CHECKED) {
                    checked = button;
                }
            }
            if (marked != nullptr) {
                stops.push_back(checked != nullptr ? checked : marked);
            }
            index = end - 1;
            continue;
        }
        if ((control.style & ui::kTabStop) == 0) {
            continue;
        }
        if (CWnd* item = usable(control)) {
            stops.push_back(item);
        }
    }
    return stops;
}

std::string NameOf(CWnd* control) {
    if (control == nullptr) {
        return "(no focus)";
    }
    return std::to_string(control->GetDlgCtrlID()) + " \"" + control->GetWindowText() + "\"";
}

std::vector<std::string> NamesOf(const std::vector<CWnd*>& controls) {
    std::vector<std::string> names;
    for (CWnd* control : controls) {
        names.push_back(NameOf(control));
    }
    return names;
}

// Tab typed on the keyboard from the first stop once per stop, then Shift+Tab as often: the
// focus meets every stop in order and comes round to the first, then goes the other way.
void ExpectTabWalk(const std::vector<CWnd*>& stops) {
    ASSERT_FALSE(stops.empty());
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        const desktop::Key key{"Tab", false, false, backwards};
        std::vector<CWnd*> expected;
        std::vector<CWnd*> visited;
        for (std::size_t i = 1; i <= stops.size(); ++i) {
            expected.push_back(backwards ? stops[stops.size() - i] : stops[i % stops.size()]);
            const bool typed = i == 1 ? desktop::TypeKey(*stops.front(), key)
                                      : desktop::TypeKeyHere(*stops.front(), key);
            ASSERT_TRUE(typed);
            visited.push_back(CWnd::GetFocus());
        }
        EXPECT_EQ(NamesOf(expected), NamesOf(visited));
    }
}

// Every page of a wizard that has detected a reader and lists a firmware file, with and without
// the repeat option (which shows the show-all box and the Repeat box).
class TabWalkTest : public FileChoiceTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        FileChoiceTest::SetUp();
        WriteFirmware(firmware, "fits.vorn.fw.xml", FirmwareFor(kReaderType, 2));
        RememberFolder(firmware.Path());
        if (GetParam()) {
            UseFrameWithRepeatOption();
        }
    }
    void ExpectTabWalkOfCurrentPage() {
        SCOPED_TRACE("page " + std::to_string(frame->currentPage->GetTemplateId()));
        ExpectTabWalk(TabStopsByTemplate(*frame, frame->currentPage));
    }
    // Next, and the page's own start (the Detect page's search, the folder scan) to its end.
    void Next() {
        frame->masterDatabase.ClearDatabase();
        frame->EnableNextButton(TRUE);
        Click(IDC_NEXT);
        if (frame->step == WizardStep::Detect) {
            ASSERT_TRUE(ui::testing::PumpUntil(
                [this] { return !frame->masterDatabase.ReaderMap.empty(); }));
            ui::testing::PumpFor(std::chrono::milliseconds(50));
            ASSERT_TRUE(
                ui::testing::PumpUntil([this] { return !frame->detectPage->SearchRuns(); }));
        }
        if (frame->step == WizardStep::SelectFile) {
            WaitForScan();
        }
    }
};

TEST_P(TabWalkTest, TabAndShiftTabVisitTheTemplatesTabStopsOnEveryPage) {
    RunWizard([&] {
        ExpectTabWalkOfCurrentPage();  // Welcome
        Next();
        ASSERT_EQ(WizardStep::Detect, frame->step);
        ExpectTabWalkOfCurrentPage();  // the serial port's controls
        ui::testing::Click(*frame->detectPage->GetDlgItem(IDC_PORT_TCP));
        ExpectTabWalkOfCurrentPage();  // the TCP/IP port's
        Next();
        ASSERT_EQ(WizardStep::SelectFile, frame->step);
        ASSERT_EQ(1, List().GetItemCount());
        ExpectTabWalkOfCurrentPage();
        ui::testing::ClickItem(List(), 0);
        ExpectTabWalkOfCurrentPage();  // Next is on now
        Next();
        ASSERT_EQ(WizardStep::Summary, frame->step);
        ExpectTabWalkOfCurrentPage();
        Next();
        ASSERT_EQ(WizardStep::Update, frame->step);
        ASSERT_TRUE(frame->updatePage->GetDlgItem(IDC_START_UPDATE)->IsWindowEnabled());
        ExpectTabWalkOfCurrentPage();
        ClickCancel();
    });
}

INSTANTIATE_TEST_SUITE_P(RepeatOption, TabWalkTest, ::testing::Bool());

// The Update page takes the focus on "Start Update", not in its read-only package counter.
TEST_F(FileChoiceTest, TheUpdatePageBecomesCurrentWithTheFocusOnStartUpdate) {
    WriteFirmware(firmware, "fits.vorn.fw.xml", FirmwareFor(kReaderType, 2));
    RememberFolder(firmware.Path());
    RunWizard([&] {
        GoToSelectFile();
        ui::testing::ClickItem(List(), 0);
        GoTo(WizardStep::Update);
        CWnd* start = frame->updatePage->GetDlgItem(IDC_START_UPDATE);
        ASSERT_TRUE(start->IsWindowEnabled());
        EXPECT_EQ(NameOf(start), NameOf(CWnd::GetFocus()));
        ClickCancel();
    });
}

class DialogTabWalkTest : public WizardFrameTest {
protected:
    // Runs the dialog modally and walks it with Tab and Shift+Tab.
    void ExpectTabWalkOf(CDialog& dialog) {
        ui::testing::ModalScript script;
        script.Then([](CDialog& running) {
            SCOPED_TRACE("dialog " + std::to_string(running.GetTemplateId()));
            ExpectTabWalk(TabStopsByTemplate(running));
            running.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
    }
};

TEST_F(DialogTabWalkTest, TabAndShiftTabVisitTheTemplatesTabStopsInEveryDialog) {
    // The level radios are off without the serial log; the keep box is hidden without the
    // repeat option.
    for (const int portLog : {0, 1}) {
        QSDM_FwUpdDlgLogOptions logOptions;
        logOptions.portLog = portLog;
        logOptions.portLogLevel = 2;
        logOptions.showKeepLogs = portLog;
        ExpectTabWalkOf(logOptions);
    }
    QSDM_FwUpdDlgSerialOptions serialOptions;
    ExpectTabWalkOf(serialOptions);
    QSDM_FwUpdDlgReaderAuthent readerAuthent;
    readerAuthent.reader = &reader;
    ExpectTabWalkOf(readerAuthent);
}

// The level radios of the Log Options dialog are one stop: Tab and Shift+Tab land on the level
// chosen, the arrow keys choose another from there, and OK stores it.
TEST_F(DialogTabWalkTest, TabLandsOnTheChosenLogLevelAndTheArrowsChooseAnother) {
    QSDM_FwUpdDlgLogOptions logOptions;
    logOptions.portLog = 1;
    logOptions.portLogLevel = 1;
    ui::testing::ModalScript script;
    script.Then([](CDialog& running) {
        const auto level = [&running](int index) {
            return running.GetDlgItem(IDC_LOG_LEVEL_FIRST + index);
        };
        ASSERT_TRUE(desktop::TypeKey(*running.GetDlgItem(IDC_LOG_PORT), {"Tab"}));
        EXPECT_EQ(NameOf(level(1)), NameOf(CWnd::GetFocus()));
        ASSERT_TRUE(desktop::TypeKey(*running.GetDlgItem(IDOK), {"Tab", false, false, true}));
        EXPECT_EQ(NameOf(level(1)), NameOf(CWnd::GetFocus()));
        const std::pair<const char*, int> moves[] = {
            {"Down", 2}, {"Down", 2}, {"Up", 1}, {"Up", 0}, {"Up", 0}};
        for (const auto& [key, lands] : moves) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(desktop::TypeKeyHere(running, {key}));
            EXPECT_EQ(NameOf(level(lands)), NameOf(CWnd::GetFocus()));
            EXPECT_EQ(BST_CHECKED, static_cast<CButton*>(level(lands))->GetCheck());
        }
        ASSERT_TRUE(desktop::TypeKeyHere(running, {"Return"}));  // OK, the default button
    });
    EXPECT_EQ(IDOK, logOptions.DoModal());
    EXPECT_EQ(0, logOptions.portLogLevel);
}

// Escape typed with the focus inside each page (on Next where the page has nothing to focus)
// does what Cancel does: the wizard ends, and ends as Cancel ends it, with the settings copied
// into the engine.
TEST_F(FileChoiceTest, EscapeIsCancelOnEveryPageWhereCancelMayBePressed) {
    WriteFirmware(firmware, "fits.vorn.fw.xml", FirmwareFor(kReaderType, 2));
    RememberFolder(firmware.Path());
    struct EscapeCase {
        WizardStep step;
        int focusedOnPage;  // 0: the focus on the frame's Next
    };
    const EscapeCase cases[] = {
        {WizardStep::Welcome, 0},
        {WizardStep::Detect, IDC_BUS_ADDRESS},
        {WizardStep::SelectFile, IDC_FOLDER_PATH},
        {WizardStep::Summary, IDC_SUMMARY_TEXT},
        {WizardStep::Update, IDC_START_UPDATE},
    };
    constexpr unsigned kMarkedComPort = 77;
    for (const EscapeCase& escape : cases) {
        SCOPED_TRACE(static_cast<int>(escape.step));
        frame =
            std::make_unique<QSDM_FwUpdMainDialog>(IDD_FWUPD_MAIN, engine.get(), &reader, false);
        frame->SetWorkingDirectory(logFolder.Path());
        closeRequested = false;
        engine->settings.comPort = 0;
        const INT_PTR result = RunWizard([&] {
            if (escape.step != WizardStep::Welcome) {
                GoToSelectFile();
                ui::testing::ClickItem(List(), 0);
                GoTo(escape.step);
            }
            CWnd* focus = escape.focusedOnPage != 0
                              ? frame->currentPage->GetDlgItem(escape.focusedOnPage)
                              : &Control(IDC_NEXT);
            ASSERT_NE(nullptr, focus);
            g_ConnectionSettings.comPort = kMarkedComPort;  // Cancel copies it into the engine
            ASSERT_TRUE(desktop::TypeKey(*focus, {"Escape"}));
            closeRequested = !frame->IsWindowVisible();
            EXPECT_TRUE(closeRequested) << "the wizard is still open";
        });
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_EQ(kMarkedComPort, engine->settings.comPort);
    }
}

}  // namespace
