// The wizard frame: construction, initialisation and the walk through the pages.
#include "wizard/frame/main_dialog.h"

#include <cstdio>

#include "fwupdate/fwupd_constants.h"
#include "fwupdate/fwupd_module.h"
#include "platform/path.h"
#include "platform/ui/app.h"
#include "wizard/pages/detect_page.h"
#include "wizard/pages/select_file_page.h"
#include "wizard/pages/summary_page.h"
#include "wizard/pages/update_page.h"
#include "wizard/pages/welcome_page.h"
#include "wizard/resources/detect_template.h"
#include "wizard/resources/frame_template.h"
#include "wizard/resources/select_file_template.h"
#include "wizard/resources/summary_template.h"
#include "wizard/resources/update_template.h"
#include "wizard/resources/welcome_template.h"
#include "wizard/settings/shared_settings.h"

namespace {

// Joined to the working directory by SetWorkingDirectory; the resulting path is the one
// ReportSettingsNotSaved names.
constexpr char kSettingsFileName[] = "VORNFlashWizard.ini";

// "08.02.00" as the title shows it: "8.2.0".
std::string TitleVersion() {
    // A part that sscanf cannot read stays 0, and %d drops leading zeros: "08.02" would give
    // "8.2.0".
    int major = 0;
    int minor = 0;
    int revision = 0;
    std::sscanf(kFlashWizardVersion, "%d.%d.%d", &major, &minor, &revision);
    return std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(revision);
}

}  // namespace

// Makes the dialog from `templateId` with no parent window; the pages themselves are made later,
// in OnInitDialog.
QSDM_FwUpdMainDialog::QSDM_FwUpdMainDialog(UINT templateId, QSDM_FwUpdModule* engine,
                                           QSDM_VRXReaderModule* reader, bool repeatOption)
    : CDialog(templateId, nullptr), engine(engine), reader(reader), repeatOption(repeatOption) {}

// Both are set at once, so the settings file path always follows the working directory.
void QSDM_FwUpdMainDialog::SetWorkingDirectory(const std::string& directory) {
    workingDirectory = directory;
    settingsFilePath = platform::PathAppend(directory, kSettingsFileName);
}

// Built once, on the first call, and chained to CDialog's map so that messages not listed here
// reach the base dialog. Escape (IDCANCEL) goes to OnCancelKey rather than straight to
// OnCancelButton, so it obeys the same checks as a press of Cancel.
const ui::MessageMap* QSDM_FwUpdMainDialog::GetMessageMap() const {
    static const ui::MessageMap map =
        ui::MessageMapOf<QSDM_FwUpdMainDialog>(CDialog::GetMessageMap())
            .OnClicked(IDC_CANCEL_FINISH, &QSDM_FwUpdMainDialog::OnCancelButton)
            .OnClicked(IDCANCEL, &QSDM_FwUpdMainDialog::OnCancelKey)
            .OnClose(&QSDM_FwUpdMainDialog::OnClose)
            .OnClicked(IDC_NEXT, &QSDM_FwUpdMainDialog::OnNext)
            .OnClicked(IDC_BACK, &QSDM_FwUpdMainDialog::OnBack)
            .OnClicked(IDC_SHOW_LOGFILE, &QSDM_FwUpdMainDialog::OnShowLogfile)
            .OnClicked(IDC_LOG_OPTIONS, &QSDM_FwUpdMainDialog::OnLogOptions)
            .OnDestroy(&QSDM_FwUpdMainDialog::OnDestroy)
            .OnTimer(&QSDM_FwUpdMainDialog::OnTimer);
    return &map;
}

// The buttons are set as the Welcome page needs them before any page exists. A FALSE return, when
// the page area or a page cannot be made, leaves currentPage null, so Next and Back then do
// nothing.
BOOL QSDM_FwUpdMainDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    EnableButton(IDC_BACK, false);
    ShowButton(IDC_SHOW_LOGFILE, false);
    ShowButton(IDC_LOG_OPTIONS, false);
    // Appends "  -  Version 8.2.0" to the template's caption when the version reads "08.02.00".
    SetWindowText(GetWindowText() + "  -  Version " + TitleVersion());

    CWnd* pageArea = GetDlgItem(IDC_PAGE_AREA);
    if (pageArea == nullptr) {
        return FALSE;
    }
    welcomePage = std::make_unique<QSDM_FwUpdDlgWelcome>(this, pageArea);
    detectPage = std::make_unique<QSDM_FwUpdDlgDetect>(this, pageArea);
    selectFilePage = std::make_unique<QSDM_FwUpdDlgSelFile>(this, pageArea);
    summaryPage = std::make_unique<QSDM_FwUpdDlgSummary>(this, pageArea);
    updatePage = std::make_unique<QSDM_FwUpdDlgProcessUpd>(this, pageArea);
    // The || chain stops at the first page that fails, so the pages after it have objects but no
    // windows; DestroyPages skips a page without a window.
    if (!CreatePage(*welcomePage, IDD_FWUPD_WELCOME, *pageArea) ||
        !CreatePage(*detectPage, IDD_FWUPD_DETECT, *pageArea) ||
        !CreatePage(*selectFilePage, IDD_FWUPD_SELECT_FILE, *pageArea) ||
        !CreatePage(*summaryPage, IDD_FWUPD_SUMMARY, *pageArea) ||
        !CreatePage(*updatePage, IDD_FWUPD_PROCESS_UPDATE, *pageArea)) {
        return FALSE;
    }
    // The area has grown to hold the largest page; every page fills it.
    for (QSDM_FwUpdBaseDialog* page : {static_cast<QSDM_FwUpdBaseDialog*>(welcomePage.get()),
                                       static_cast<QSDM_FwUpdBaseDialog*>(detectPage.get()),
                                       static_cast<QSDM_FwUpdBaseDialog*>(selectFilePage.get()),
                                       static_cast<QSDM_FwUpdBaseDialog*>(summaryPage.get()),
                                       static_cast<QSDM_FwUpdBaseDialog*>(updatePage.get())}) {
        FitPageToArea(*page, *pageArea);
    }

    // The engine's settings fill the shared g_ConnectionSettings before the Detect page copies its
    // two log wishes from them.
    engine->GetSettings(g_ConnectionSettings);
    welcomePage->ShowWindow(SW_SHOW);
    welcomePage->SetActiveWindow();
    // ArrangeButtonsForCurrentPage reads these two flags: the first page has Back off and no Log
    // Options, and the last page turns Next into "Next Reader".
    welcomePage->isFirstPage = true;
    updatePage->isLastPage = true;
    detectPage->protocolLogWanted = g_ConnectionSettings.protocolLogWanted;
    detectPage->portLogWanted = g_ConnectionSettings.portLogWanted;
    currentPage = welcomePage.get();
    step = WizardStep::Welcome;
    EnableNextButton(TRUE);
    FocusDefaultButton();
    return TRUE;
}

bool QSDM_FwUpdMainDialog::CreatePage(QSDM_FwUpdBaseDialog& page, UINT templateId, CWnd& pageArea) {
    return page.Create(templateId, &pageArea) != FALSE;
}

// With SetWindowPos at -1,-1 and three pixels over: an area of 400 by 300 gives a page of 403 by
// 303 whose top-left corner lies one pixel up and left of the area's.
void QSDM_FwUpdMainDialog::FitPageToArea(QSDM_FwUpdBaseDialog& page, CWnd& pageArea) {
    // Only the area's size counts; the frame is not on the screen yet.
    CRect area;
    pageArea.GetClientRect(&area);
    // A little larger than the area, so that the page's own border lies under the area's.
    page.SetWindowPos(nullptr, -1, -1, area.Width() + 3, area.Height() + 3,
                      SWP_NOZORDER | SWP_NOACTIVATE);
}

// WizardStep::None, or any value with no page, gives null, which ChangePage takes as staying on
// the current page.
QSDM_FwUpdBaseDialog* QSDM_FwUpdMainDialog::PageOf(WizardStep pageStep) const {
    switch (pageStep) {
        case WizardStep::Welcome:
            return welcomePage.get();
        case WizardStep::Detect:
            return detectPage.get();
        case WizardStep::SelectFile:
            return selectFilePage.get();
        case WizardStep::Summary:
            return summaryPage.get();
        case WizardStep::Update:
            return updatePage.get();
        case WizardStep::None:
            break;
    }
    return nullptr;
}

// The new page is shown before the buttons are arranged, since they depend on its flags;
// g_ConnectionSettings goes back to the engine after every Next.
void QSDM_FwUpdMainDialog::OnNext() {
    CWaitCursor wait;
    if (currentPage == nullptr) {
        return;
    }
    ChangePage(NextStep(step));
    ArrangeButtonsForCurrentPage();
    engine->SetSettings(g_ConnectionSettings);
}

// Like OnNext, but with BackStep, and g_ConnectionSettings is not handed back to the engine.
void QSDM_FwUpdMainDialog::OnBack() {
    CWaitCursor wait;
    if (currentPage == nullptr) {
        return;
    }
    ChangePage(BackStep(step));
    ArrangeButtonsForCurrentPage();
}

// The old page is left and hidden before the new one is chosen; when `next` has no page, step and
// currentPage stay as they were and that same page is shown and activated again after its own
// OnLeavePage.
void QSDM_FwUpdMainDialog::ChangePage(WizardStep next) {
    currentPage->OnLeavePage();
    currentPage->ShowWindow(SW_HIDE);
    if (QSDM_FwUpdBaseDialog* page = PageOf(next)) {
        step = next;
        currentPage = page;
    }
    currentPage->ShowWindow(SW_SHOW);
    currentPage->OnActivatePage();
    FocusDefaultButton();
}

// Escape on a hidden or disabled Cancel is dropped, so it cannot end the wizard while an update
// runs.
void QSDM_FwUpdMainDialog::OnCancelKey() {
    if (CancelMayBePressed()) {
        OnCancelButton();
    }
}

// With no engine only the button's state counts; a missing button counts as not pressable.
bool QSDM_FwUpdMainDialog::CancelMayBePressed() const {
    // Cancel is off only while a run goes on (and between the runs of a Repeat).
    const CWnd* cancel = GetDlgItem(IDC_CANCEL_FINISH);
    return cancel != nullptr && cancel->IsWindowVisible() && cancel->IsWindowEnabled() &&
           (engine == nullptr || !UpdateWorkerRuns());
}

void QSDM_FwUpdMainDialog::FocusDefaultButton() {
    // Enter and the keyboard act on the page that has just become current: the focus goes to
    // the page's default button, else to the wizard's own (Next), else to the page's first tab
    // stop (not into a read-only field that takes no Tab), else into the page. Without this it
    // would stay on a control of the page just hidden, where no key reaches anything.
    const auto usable = [](CWnd* button) {
        return button != nullptr && button->IsWindowVisible() && button->IsWindowEnabled();
    };
    const DWORD pageDefault = currentPage->GetDefID();
    CWnd* pageButton =
        pageDefault != 0 ? currentPage->GetDlgItem(static_cast<int>(pageDefault)) : nullptr;
    if (usable(pageButton)) {
        pageButton->SetFocus();
    } else if (CWnd* next = GetDlgItem(static_cast<int>(GetDefID())); usable(next)) {
        next->SetFocus();
    } else if (CWnd* firstStop = currentPage->GetNextDlgTabItem(nullptr)) {
        firstStop->SetFocus();
    } else {
        currentPage->SetFocus();
    }
}

// Show Logfile is hidden at every page change. On the last page only Next is relabelled and Cancel
// keeps whatever text it had; any other page resets it to "Cancel".
void QSDM_FwUpdMainDialog::ArrangeButtonsForCurrentPage() {
    ShowButton(IDC_SHOW_LOGFILE, false);
    EnableButton(IDC_BACK, !currentPage->isFirstPage);
    ShowButton(IDC_LOG_OPTIONS, !currentPage->isFirstPage);
    if (currentPage->isLastPage) {
        SetButtonText(IDC_NEXT, "Next Reader");
    } else {
        SetButtonText(IDC_NEXT, "Next >");
        SetButtonText(IDC_CANCEL_FINISH, "Cancel");
    }
}

void QSDM_FwUpdMainDialog::EnableNextButton(BOOL enable) {
    EnableButton(IDC_NEXT, enable != FALSE);
}

// The flag is set before the box runs its modal loop, so a call that arrives while the box is
// shown adds no second box.
void QSDM_FwUpdMainDialog::ReportSettingsNotSaved() {
    if (settingsNotSavedReported_) {
        return;
    }
    settingsNotSavedReported_ = true;
    MessageBox("The settings could not be saved in\n" + settingsFilePath +
                   "\n\nThe choices made now hold until the wizard is closed.",
               nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// Slots run 0 to 5: slot 6 or -1 returns false and leaves the labels as they were.
bool QSDM_FwUpdMainDialog::SetControllerLabel(int slot, std::string label) {
    if (slot < 0 || slot >= kControllerLabelSlots) {
        return false;
    }
    controllerLabels[static_cast<std::size_t>(slot)] = std::move(label);
    return true;
}

// SelectFirmwareFileParser reports success as 0; any other value, or no engine, gives null instead
// of the engine's parser.
QSDM_XmlParser_Base* QSDM_FwUpdMainDialog::GetFirmwareFileParser(const std::string& path) {
    if (engine == nullptr || engine->SelectFirmwareFileParser(path) != 0) {
        return nullptr;
    }
    return engine->Parser();
}

// These three helpers do nothing for an ID with no control on the frame.
void QSDM_FwUpdMainDialog::SetButtonText(int id, const char* text) {
    if (CWnd* button = GetDlgItem(id)) {
        button->SetWindowText(text);
    }
}

void QSDM_FwUpdMainDialog::ShowButton(int id, bool show) {
    if (CWnd* button = GetDlgItem(id)) {
        button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void QSDM_FwUpdMainDialog::EnableButton(int id, bool enable) {
    if (CWnd* button = GetDlgItem(id)) {
        button->EnableWindow(enable ? TRUE : FALSE);
    }
}
