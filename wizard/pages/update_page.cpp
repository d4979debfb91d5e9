// The Update page: preparing the page for the chosen file, starting a run, the worker's
// reports and the Repeat option.
#include "wizard/pages/update_page.h"

#include <span>

#include "fwupdate/fwupd_constants.h"
#include "fwupdate/fwupd_module.h"
#include "platform/ui/app.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/frame/library_log_files.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/frame/modeless_prompt.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/pages/handheld_hints.h"
#include "wizard/resources/frame_template.h"
#include "wizard/resources/prompt_templates.h"

namespace {

// How long the page waits for the worker of a run that has reported its end: it has then
// only its flags left to clear.
constexpr std::uint32_t kEndedWorkerWaitMilliseconds = 3000;

// Shown first in the log view of every repeated run, after the view has been cleared.
constexpr char kRepeatNote[] = "If you want to cancel, uncheck 'Repeat'.\n";

}  // namespace

QSDM_FwUpdDlgProcessUpd::QSDM_FwUpdDlgProcessUpd(QSDM_FwUpdMainDialog* owner, CWnd* parent)
    : QSDM_FwUpdBaseDialog(IDD_FWUPD_PROCESS_UPDATE, owner, parent) {}

// Binds the start and Repeat buttons and the worker's report, end and repeat messages to their
// handlers, with the base dialog's map behind it for everything else.
const ui::MessageMap* QSDM_FwUpdDlgProcessUpd::GetMessageMap() const {
    static const ui::MessageMap map =
        ui::MessageMapOf<QSDM_FwUpdDlgProcessUpd>(QSDM_FwUpdBaseDialog::GetMessageMap())
            .OnClicked(IDC_START_UPDATE, &QSDM_FwUpdDlgProcessUpd::OnStartUpdate)
            .OnClicked(IDC_REPEAT, &QSDM_FwUpdDlgProcessUpd::OnRepeat)
            .OnMessage(WM_FWUPD_PROGRESS, &QSDM_FwUpdDlgProcessUpd::OnProgress)
            .OnMessage(WM_FWUPD_UPDATE_DONE, &QSDM_FwUpdDlgProcessUpd::OnUpdateFinished)
            .OnMessage(WM_FWUPD_REPEAT, &QSDM_FwUpdDlgProcessUpd::OnRepeatUpdate);
    return &map;
}

void QSDM_FwUpdDlgProcessUpd::DoDataExchange(CDataExchange* exchange) {
    QSDM_FwUpdBaseDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PACKAGE_CURRENT, packageCurrentField);
    DDX_Control(exchange, IDC_PACKAGE_TOTAL, packageTotalField);
    DDX_Control(exchange, IDC_REPEAT_COUNT, repeatCountField);
    DDX_Control(exchange, IDC_PROGRESS, progressBar);
    DDX_Control(exchange, IDC_LOG_VIEW, logView);
    // Check boxes and labels each take kControllerRows consecutive IDs, one per row, counted from
    // their FIRST ID.
    for (int row = 0; row < kControllerRows; ++row) {
        DDX_Control(exchange, IDC_CONTROLLER_CHECK_FIRST + row, controllerChecks[row]);
    }
    DDX_Text(exchange, IDC_LOG_VIEW, logText);
    DDX_Text(exchange, IDC_PACKAGE_TOTAL, packageTotal);
    DDX_Text(exchange, IDC_PACKAGE_CURRENT, packageCurrent);
    DDX_Text(exchange, IDC_REPEAT_COUNT, repeatCount);
    for (int row = 0; row < kControllerRows; ++row) {
        DDX_Text(exchange, IDC_CONTROLLER_LABEL_FIRST + row, controllerLabels[row]);
    }
    DDX_Check(exchange, IDC_REPEAT, repeatChecked);
}

BOOL QSDM_FwUpdDlgProcessUpd::OnInitDialog() {
    QSDM_FwUpdBaseDialog::OnInitDialog();
    const int repeatShown = owner->repeatOption ? SW_SHOW : SW_HIDE;
    Control(IDC_REPEAT)->ShowWindow(repeatShown);
    Control(IDC_REPEAT_COUNT)->ShowWindow(repeatShown);
    // The controller boxes only show which updates have begun.
    for (CButton& check : controllerChecks) {
        check.EnableWindow(FALSE);
    }
    return TRUE;
}

void QSDM_FwUpdDlgProcessUpd::OnActivatePage() {
    // Every row is unchecked and hidden first, so a later visit shows nothing of an earlier plan;
    // ShowPlannedUpdates reveals only the planned rows.
    for (int row = 0; row < kControllerRows; ++row) {
        controllerChecks[row].SetCheck(BST_UNCHECKED);
        Control(IDC_CONTROLLER_LABEL_FIRST + row)->ShowWindow(SW_HIDE);
        controllerChecks[row].ShowWindow(SW_HIDE);
    }
    UpdateData(TRUE);
    progressBar.SetPos(0);
    SetFieldNumber(packageCurrentField, packageCurrent, 0);
    SetFieldNumber(packageTotalField, packageTotal, 0);
    SetFieldNumber(repeatCountField, repeatCount, 0);
    // Repeat starts unchecked on every visit; the UpdateData(FALSE) below pushes the cleared
    // values and the next UpdateData(TRUE) reads the controls back.
    repeatChecked = 0;
    logText.clear();
    UpdateData(FALSE);
    UpdateData(TRUE);

    // A file that cannot be read leaves Start Update off and no row shown.
    if (!ReadChosenFile()) {
        return;
    }
    const int count = owner->engine->plannedUpdateCount;
    // A count of 0 has nothing to start, and one past kControllerRows has no row to show it in.
    if (count < 1 || count > kControllerRows) {
        Control(IDC_START_UPDATE)->EnableWindow(FALSE);
        MessageBox("No Controller info in map", nullptr, MB_OK);
        return;
    }
    ShowPlannedUpdates(count);
    ShowHandheldHint(count);
}

bool QSDM_FwUpdDlgProcessUpd::ReadChosenFile() {
    QSDM_FwUpdModule& engine = *owner->engine;
    auto pleaseWait = ModelessPrompt::Show(IDD_PLEASE_WAIT_FILE_READ, this);
    const int result = engine.OpenFirmwareFile(engine.firmwarePath);
    // The wait prompt goes as soon as the open returns, before any error box appears.
    pleaseWait.reset();
    if (result != 0) {
        Control(IDC_START_UPDATE)->EnableWindow(FALSE);
        // A file whose header verified may still hold a damaged image: the user learns which.
        std::string why;
        engine.GetErrorText(why, result);
        MessageBox("The opening of the firmware file failed\n" + why, nullptr, MB_OK);
        return false;
    }
    return true;
}

void QSDM_FwUpdDlgProcessUpd::ShowPlannedUpdates(int count) {
    // Row k takes the frame's label slot k + 1: a count of 2 fills rows 1 and 0 from slots 2 and
    // 1.
    for (int row = count - 1; row >= 0; --row) {
        Control(IDC_CONTROLLER_LABEL_FIRST + row)->ShowWindow(SW_SHOW);
        controllerChecks[row].ShowWindow(SW_SHOW);
        // Slot 0 of the frame's labels is not used: update n has slot n.
        controllerLabels[row] = owner->controllerLabels[row + 1];
    }
    UpdateData(FALSE);
    // Next stays off while the page waits for Start Update; OnUpdateFinished enables it once a run
    // ends.
    owner->EnableNextButton(FALSE);
    Control(IDC_START_UPDATE)->EnableWindow(TRUE);
}

void QSDM_FwUpdDlgProcessUpd::ShowHandheldHint(int count) {
    // The planned labels are the frame's slots 1 to count, the same ones ShowPlannedUpdates shows.
    const std::span<const std::string> planned(owner->controllerLabels.data() + 1,
                                               static_cast<std::size_t>(count));
    const QSDM_FwUpdModule& engine = *owner->engine;
    const char* modelName = owner->reader->GetReaderTypeName();
    HandheldHintFacts facts;
    facts.readerType = owner->reader->GetReaderType();
    facts.modelName = modelName != nullptr ? modelName : "";
    facts.page10Read = engine.readerInfo.WasRead(0x10);
    // Byte 7 is read even when page 0x10 was not; page10Read tells the two cases apart.
    facts.page10Byte7 = engine.readerInfo.additionalHardwareInfo[7];
    facts.rfcPlanned = IsUpdatePlanned(planned, "RFC");
    facts.blPlanned = IsUpdatePlanned(planned, "BL");
    if (const std::string hint = HandheldHint(facts); !hint.empty()) {
        MessageBox(hint, nullptr, MB_OK);
    }
}

void QSDM_FwUpdDlgProcessUpd::OnStartUpdate() {
    CWaitCursor wait;
    // These stay off while a run goes on: OnUpdateFinished gives them back, while a failed start
    // gives back only Back and Cancel.
    for (const int button : {IDC_LOG_OPTIONS, IDC_NEXT, IDC_BACK, IDC_CANCEL_FINISH}) {
        owner->EnableButton(button, false);
    }
    Control(IDC_START_UPDATE)->EnableWindow(FALSE);
    QSDM_FwUpdModule& engine = *owner->engine;
    // Only a repeated run sets this flag (OnRepeatUpdate); a run started here clears it.
    engine.reuseDecodedImage = false;
    // The end of the last run on this connection switched its library logs off; this run has
    // them again when they are wanted.
    SwitchWantedLibraryLogsOn(engine, *owner->reader);
    // A run without its update log is still a run: the reports reach the page all the same.
    engine.PrepareUpdateLog();
    // Without a worker the update log is ended at once; Start Update, Next and Log options stay
    // off.
    if (!StartWorker()) {
        engine.EndUpdateLog();
        owner->EnableButton(IDC_BACK, true);
        owner->EnableButton(IDC_CANCEL_FINISH, true);
    }
}

bool QSDM_FwUpdDlgProcessUpd::StartWorker() {
    // The previous worker is waited for and released first, so the engine's workerThread is empty
    // when the new worker starts.
    ReleaseEndedWorker();
    return owner->engine->StartUpdateWorker() == 0;
}

void QSDM_FwUpdDlgProcessUpd::ReleaseEndedWorker() {
    std::unique_ptr<platform::Thread>& worker = owner->engine->workerThread;
    if (worker) {
        // The wait is bounded; the thread is released even if it has not ended within the time.
        worker->Wait(kEndedWorkerWaitMilliseconds);
        worker.reset();
    }
}

// text is the report's text or 0 and goes to the log view as it is; kind decides how the counters
// and the bar move.
LRESULT QSDM_FwUpdDlgProcessUpd::OnProgress(WPARAM text, LPARAM kind) {
    QSDM_FwUpdModule& engine = *owner->engine;
    switch (kind) {
        case FWUPD_REPORT_PROGRESS:
            // controllerIndex counts from 1; 0 or a value past the rows checks no box.
            if (engine.controllerIndex >= 1 && engine.controllerIndex <= kControllerRows) {
                controllerChecks[engine.controllerIndex - 1].SetCheck(BST_CHECKED);
            }
            SetFieldNumber(packageCurrentField, packageCurrent, engine.currentPackage);
            progressBar.SetPos(engine.currentPackage);
            break;
        case FWUPD_REPORT_RESET:
            progressBar.SetPos(0);
            engine.currentPackage = 0;
            SetFieldNumber(packageCurrentField, packageCurrent, 0);
            SetFieldNumber(packageTotalField, packageTotal, 0);
            break;
        case FWUPD_REPORT_START:
            // The bar's range is the run's package count, so the current package sets its position
            // directly: package 50 of 200 fills a quarter.
            progressBar.SetRange32(0, engine.totalPackages);
            progressBar.SetPos(0);
            engine.currentPackage = 0;
            SetFieldNumber(packageCurrentField, packageCurrent, 0);
            SetFieldNumber(packageTotalField, packageTotal, engine.totalPackages);
            break;
        default:
            break;
    }
    // The text is appended before the event is set, while the worker still waits for the
    // confirmation.
    if (text != 0) {
        logView.SendMessage(WM_FWUPD_LOG_APPEND, text, 0);
    }
    // The worker waits for this, whatever the report was.
    engine.reportEvent.Set();
    return 0;
}

void QSDM_FwUpdDlgProcessUpd::OnRepeat() {
    // Reads the Repeat box into repeatChecked, which OnUpdateFinished consults at the end of a
    // run.
    UpdateData(TRUE);
    owner->engine->repeatRequested = true;
}

LRESULT QSDM_FwUpdDlgProcessUpd::OnRepeatUpdate(WPARAM, LPARAM) {
    // Each repeated run starts with an emptied log view holding only the note on how to stop.
    logView.SendMessage(WM_FWUPD_LOG_CLEAR, 0, -1);
    logView.SendMessage(WM_FWUPD_LOG_APPEND, reinterpret_cast<WPARAM>(kRepeatNote), 0);
    owner->engine->reuseDecodedImage = true;
    // repeatCount is reset to 0 on each visit, so the first repeat shows 1.
    SetFieldNumber(repeatCountField, repeatCount, static_cast<int>(repeatCount + 1));
    // The lines of the new run follow those of the last one in the same update log.
    owner->engine->ContinueUpdateLog();
    // A repeat that cannot start ends the log and gives back Log options, Back and Cancel; Next
    // stays off.
    if (!StartWorker()) {
        owner->engine->EndUpdateLog();
        for (const int button : {IDC_LOG_OPTIONS, IDC_BACK, IDC_CANCEL_FINISH}) {
            owner->EnableButton(button, true);
        }
    }
    return 0;
}

// The number goes both to the member, for later UpdateData calls, and straight into the field,
// which changes without a full exchange.
void QSDM_FwUpdDlgProcessUpd::SetFieldNumber(CEdit& field, UINT& member, int value) {
    member = static_cast<UINT>(value);
    field.SetWindowText(std::to_string(value));
}
