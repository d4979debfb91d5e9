// Every page and dialog of the wizard as the toolkit lays it out: each control at least as
// large as the toolkit needs for its text, push buttons no wider than that or their planned
// width, no two controls overlapping that the template keeps apart, right edges that the
// template lines up still in line, every control inside its dialog, and the wizard grown to
// hold its largest page; also after "Next Reader". Each page and dialog keeps its layout when
// its lists and fields fill, also after a real detection. A screenshot of each is kept with the
// test run.
#include <wx/textctrl.h>
#include <wx/window.h>

#include <string>
#include <vector>

#include "platform/ui/layout_fit.h"
#include "tests/platform/test_output.h"
#include "tests/ui/list_columns_check.h"
#include "tests/wizard/detect_page_fixture.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/resources/detect_template.h"
#include "wizard/resources/log_options_template.h"
#include "wizard/resources/prompt_templates.h"
#include "wizard/resources/reader_authent_template.h"
#include "wizard/resources/select_file_template.h"
#include "wizard/resources/serial_options_template.h"
#include "wizard/resources/summary_template.h"
#include "wizard/resources/update_template.h"
#include "wizard/resources/welcome_template.h"

namespace {

const int kPages[] = {IDD_FWUPD_WELCOME, IDD_FWUPD_DETECT, IDD_FWUPD_SELECT_FILE, IDD_FWUPD_SUMMARY,
                      IDD_FWUPD_PROCESS_UPDATE};
const int kDialogs[] = {IDD_LOG_OPTIONS, IDD_FWUPD_SERIAL_OPTIONS, IDD_FWUPD_READER_AUTHENT,
                        IDD_PLEASE_WAIT_FILE_READ};

ui::PixelRect PlaceIn(CWnd& dialog, CWnd& control) {
    CRect rect;
    control.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return ui::PixelRect{rect.left, rect.top, rect.Width(), rect.Height()};
}

ui::PixelRect Planned(CDialog& dialog, const ui::DluRect& rect) {
    CRect mapped{rect.x, rect.y, rect.x + rect.cx, rect.y + rect.cy};
    dialog.MapDialogRect(&mapped);
    return ui::PixelRect{mapped.left, mapped.top, mapped.Width(), mapped.Height()};
}

// What the toolkit needs for the control's text, where the text sets a bound: 0 elsewhere.
wxSize NeededForText(CWnd& control, const ui::ControlTemplate& planned) {
    wxWindow* window = control.GetWxWindow();
    switch (planned.kind) {
        case ui::ControlKind::PushButton:
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::RadioButton:
            return window->GetBestSize();
        case ui::ControlKind::Static:
            if (control.GetWindowText().empty() || planned.rect.cy > 10) {
                return wxSize(0, 0);  // a label of more lines wraps
            }
            return window->GetBestSize();
        case ui::ControlKind::Edit: {
            auto* text = static_cast<wxTextCtrl*>(window);
            if (text->IsMultiLine()) {
                return wxSize(0, 0);
            }
            // The toolkit's own answer for a field grows with the size it has; its text must
            // fit all the same.
            const wxString value = text->GetValue().empty() ? wxString("0") : text->GetValue();
            return text->GetTextExtent(value);
        }
        case ui::ControlKind::ComboBox:
            return wxSize(0, window->GetBestSize().y);
        default:
            return wxSize(0, 0);
    }
}

// Checks the dialog's controls against its template and saves a screenshot of it.
void ExpectLaidOut(CDialog& dialog, int templateId) {
    SCOPED_TRACE("template " + std::to_string(templateId));
    const std::optional<ui::DialogTemplate> plan = ui::FindTemplate(templateId);
    ASSERT_TRUE(plan);
    const std::vector<CWnd*> controls = ui::testing::ControlsOf(dialog);
    ASSERT_EQ(plan->controls.size(), controls.size());
    CRect client;
    dialog.GetClientRect(&client);
    std::vector<ui::PixelRect> placed;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ui::ControlTemplate& planned = plan->controls[i];
        SCOPED_TRACE("control " + std::to_string(planned.id) + " \"" + planned.text + "\"");
        placed.push_back(PlaceIn(dialog, *controls[i]));
        const wxSize needed = NeededForText(*controls[i], planned);
        EXPECT_GE(placed[i].width, needed.x);
        EXPECT_GE(placed[i].height, needed.y);
        // A push button is as wide as the template makes it unless its text needs more, also
        // after a longer text of its own ("Next Reader") has gone again.
        if (planned.kind == ui::ControlKind::PushButton) {
            EXPECT_EQ(std::max(Planned(dialog, planned.rect).width, needed.x), placed[i].width);
        }
        // Pages lie a little over the page area's edge on purpose; controls never do.
        EXPECT_TRUE(
            ui::Contains(ui::PixelRect{0, 0, client.Width() + 1, client.Height() + 1}, placed[i]));
    }
    for (std::size_t a = 0; a < controls.size(); ++a) {
        const ui::PixelRect plannedA = Planned(dialog, plan->controls[a].rect);
        for (std::size_t b = a + 1; b < controls.size(); ++b) {
            const ui::PixelRect plannedB = Planned(dialog, plan->controls[b].rect);
            const std::string pair = "\"" + plan->controls[a].text + "\" (" +
                                     std::to_string(plan->controls[a].id) + ") and \"" +
                                     plan->controls[b].text + "\" (" +
                                     std::to_string(plan->controls[b].id) + ")";
            const bool apartInPlan = !ui::Overlap(plannedA, plannedB);
            EXPECT_FALSE(apartInPlan && ui::Overlap(placed[a], placed[b])) << pair << " overlap";
            // Right edges that the template lines up stay in line (a rule across the dialog
            // aside).
            const bool rule =
                plannedA.height <= ui::kRuleHeight || plannedB.height <= ui::kRuleHeight;
            if (apartInPlan && !rule &&
                plannedA.x + plannedA.width == plannedB.x + plannedB.width) {
                EXPECT_EQ(placed[a].x + placed[a].width, placed[b].x + placed[b].width)
                    << pair << " no longer end in line";
            }
        }
    }
}

void SaveScreenshot(CWnd& window, const std::string& name) {
    ui::testing::PumpFor(std::chrono::milliseconds(200));  // let it paint
    ui::testing::SaveScreenshot(window,
                                vorn_test::TestOutputFile(VORN_WIZARD_TEST_OUTPUT, name + ".png"));
}

class DialogLayoutTest : public WizardFrameTest {};

TEST_F(DialogLayoutTest, EveryPageFitsItsControlsAndTheWizardHoldsEveryPage) {
    RunWizard([&] {
        std::vector<CDialog*> pages = {frame->welcomePage.get(), frame->detectPage.get(),
                                       frame->selectFilePage.get(), frame->summaryPage.get(),
                                       frame->updatePage.get()};
        ExpectLaidOut(*frame, IDD_FWUPD_MAIN);
        CRect area;
        Control(IDC_PAGE_AREA).GetClientRect(&area);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            ExpectLaidOut(*pages[i], kPages[i]);
            CRect page;
            pages[i]->GetClientRect(&page);
            // Each page covers the area, and the area holds what each page needs.
            EXPECT_GE(page.Width(), area.Width());
            EXPECT_GE(page.Height(), area.Height());
            frame->currentPage->ShowWindow(SW_HIDE);
            pages[i]->ShowWindow(SW_SHOW);
            frame->currentPage = static_cast<QSDM_FwUpdBaseDialog*>(pages[i]);
            SaveScreenshot(*frame, "layout-page-" + std::to_string(kPages[i]));
        }
        ClickCancel();
    });
}

TEST_F(DialogLayoutTest, EveryDialogFitsItsControls) {
    for (int templateId : kDialogs) {
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(templateId));
        dialog.ShowWindow(SW_SHOW);
        ExpectLaidOut(dialog, templateId);
        SaveScreenshot(dialog, "layout-dialog-" + std::to_string(templateId));
        dialog.DestroyWindow();
    }
}

// "Next Reader" needs a wider button than "Next >"; back on the Detect page, Next is as wide
// as Back again.
TEST_F(DialogLayoutTest, TheFrameButtonsTakeBackTheirWidthAfterNextReader) {
    RunWizard([&] {
        while (frame->step != WizardStep::Update) {
            frame->EnableNextButton(TRUE);
            Click(IDC_NEXT);
        }
        ASSERT_EQ("Next Reader", Control(IDC_NEXT).GetWindowText());
        ExpectLaidOut(*frame, IDD_FWUPD_MAIN);
        SaveScreenshot(*frame, "layout-frame-next-reader");
        frame->EnableNextButton(TRUE);
        Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Detect, frame->step);
        ExpectLaidOut(*frame, IDD_FWUPD_MAIN);
        EXPECT_EQ(ui::testing::WidthOf(Control(IDC_BACK)), ui::testing::WidthOf(Control(IDC_NEXT)));
        SaveScreenshot(*frame, "layout-frame-after-next-reader");
        ClickCancel();
    });
}

// Where every control of the dialogs lies (of a page as it lies in the page), and the size of
// the first one, the dialog around the rest.
std::vector<std::string> PlacementsOf(const std::vector<CDialog*>& dialogs) {
    std::vector<std::string> placements;
    for (CDialog* dialog : dialogs) {
        for (CWnd* control : ui::testing::ControlsOf(*dialog)) {
            const ui::PixelRect rect = PlaceIn(*dialog, *control);
            placements.push_back("template " + std::to_string(dialog->GetTemplateId()) +
                                 ", control " + std::to_string(control->GetDlgCtrlID()) + ": " +
                                 std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                                 std::to_string(rect.width) + "x" + std::to_string(rect.height));
        }
    }
    CRect client;
    dialogs.front()->GetClientRect(&client);
    placements.push_back("client " + std::to_string(client.Width()) + "x" +
                         std::to_string(client.Height()));
    return placements;
}

// The same placements before and after; each that moved or changed size is named.
void ExpectSamePlacements(const std::vector<std::string>& before,
                          const std::vector<std::string>& after) {
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i], after[i]);
    }
}

// Fills every list, field and text view of the dialog with more than its planned width shows:
// long texts in many rows, a long line, the widest number a field takes.
void FillListsAndFields(CDialog& dialog) {
    const std::optional<ui::DialogTemplate> plan =
        ui::FindTemplate(static_cast<int>(dialog.GetTemplateId()));
    ASSERT_TRUE(plan);
    const std::string longText =
        "/home/someone/firmware/for the readers in the second warehouse gate/with the new "
        "antenna board/release candidate three/and the notes of the field test in the spring";
    for (const ui::ControlTemplate& control : plan->controls) {
        CWnd* item = dialog.GetDlgItem(control.id);
        if (control.id == IDC_STATIC || item == nullptr) {
            continue;
        }
        switch (control.kind) {
            case ui::ControlKind::Edit:
                item->SetWindowText((control.style & ui::kNumber) != 0 ? "4294967295" : longText);
                break;
            case ui::ControlKind::RichEdit:
                item->SetWindowText(longText + "\n" + longText + longText + "\n");
                break;
            case ui::ControlKind::ListView: {
                auto& list = static_cast<CListCtrl&>(*item);
                const int columns = ui::testing::ViewOf(list)->GetColumnCount();
                for (int row = 0; row < 40; ++row) {
                    const int at = list.InsertItem(list.GetItemCount(), longText);
                    for (int column = 1; column < columns; ++column) {
                        list.SetItemText(at, column, longText);
                    }
                }
                break;
            }
            default:
                break;
        }
    }
}

// The template's widths whatever the lists and fields hold: a long text scrolls in its field
// or list, and nothing on any page, nor the wizard, moves or grows for it.
TEST_F(DialogLayoutTest, NoPageOrDialogChangesItsLayoutWhenItsListsAndFieldsFill) {
    RunWizard([&] {
        const std::vector<CDialog*> all = {frame.get(),
                                           frame->welcomePage.get(),
                                           frame->detectPage.get(),
                                           frame->selectFilePage.get(),
                                           frame->summaryPage.get(),
                                           frame->updatePage.get()};
        const std::vector<std::string> before = PlacementsOf(all);
        for (std::size_t i = 1; i < all.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(all[i]->GetTemplateId()));
            frame->currentPage->ShowWindow(SW_HIDE);
            all[i]->ShowWindow(SW_SHOW);
            frame->currentPage = static_cast<QSDM_FwUpdBaseDialog*>(all[i]);
            FillListsAndFields(*all[i]);
            ui::testing::PumpFor(std::chrono::milliseconds(50));  // scrollbars come when idle
            ExpectSamePlacements(before, PlacementsOf(all));
            SaveScreenshot(*frame, "layout-page-" + std::to_string(kPages[i - 1]) + "-filled");
        }
        ClickCancel();
    });
    for (int templateId : kDialogs) {
        SCOPED_TRACE("dialog " + std::to_string(templateId));
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(templateId));
        dialog.ShowWindow(SW_SHOW);
        const std::vector<std::string> before = PlacementsOf({&dialog});
        FillListsAndFields(dialog);
        ui::testing::PumpFor(std::chrono::milliseconds(50));
        ExpectSamePlacements(before, PlacementsOf({&dialog}));
        dialog.DestroyWindow();
    }
}

class DetectedLayoutTest : public detect_test::DetectPageTest {};

// A detected reader with a long family name: the reader list and the "Port Settings" box
// beneath it keep the template's width, and so does every other control and the wizard.
TEST_F(DetectedLayoutTest, TheDetectPageKeepsItsLayoutAfterADetection) {
    const sim::Simulator& simulator =
        StartReader(detect_test::DetectPageTest::ReaderOfType(94), detect_test::Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        const std::vector<CDialog*> both = {frame.get(), &Page()};
        const std::vector<std::string> before = PlacementsOf(both);
        SelectPort(IDC_PORT_TCP);
        SetTcpTarget(simulator);
        Detect();
        ASSERT_EQ(1u, Rows().size());
        ui::testing::PumpFor(std::chrono::milliseconds(50));  // scrollbars come when idle
        ExpectSamePlacements(before, PlacementsOf(both));
        ExpectLaidOut(Page(), IDD_FWUPD_DETECT);
        ExpectLaidOut(*frame, IDD_FWUPD_MAIN);
        SaveScreenshot(*frame, "layout-page-12-detected");
        ClickCancel();
    });
}

}  // namespace
