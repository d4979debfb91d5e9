// The wizard frame: closing (Cancel and Finish, the title bar's close button, the destroy
// handling and the teardown), and "Show Logfile".
#include <memory>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/ui/app.h"
#include "platform/ui/message_box.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/frame/library_log_files.h"
#include "wizard/frame/logfile_openers.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/pages/detect_page.h"
#include "wizard/pages/select_file_page.h"
#include "wizard/pages/summary_page.h"
#include "wizard/pages/update_page.h"
#include "wizard/pages/welcome_page.h"
#include "wizard/resources/frame_template.h"
#include "wizard/settings/shared_settings.h"

namespace {

// How long Cancel waits for the update worker before the wizard goes on closing.
constexpr std::uint32_t kWorkerStopMilliseconds = 3000;
// How often a closing wizard looks whether the update worker has ended.
constexpr UINT_PTR kWorkerEndTimer = 1;
constexpr UINT kWorkerEndPollMilliseconds = 50;

constexpr char kUpdateRunsText[] =
    "The firmware update is still running.\n\nClosing the wizard now would stop it halfway "
    "and could leave the reader without a working firmware. Please wait until the update has "
    "ended.";

}  // namespace

QSDM_FwUpdMainDialog::~QSDM_FwUpdMainDialog() {
    // The pages and the engine must outlive an update worker that still runs. The wizard
    // normally waits for it before it ends (EndWhenWorkerHasEnded); this is the last line
    // for a modal loop that ended some other way.
    if (engine != nullptr) {
        while (UpdateWorkerRuns()) {
            engine->cancelRequested = true;
            platform::Sleep(10);
        }
    }
}

bool QSDM_FwUpdMainDialog::UpdateWorkerRuns() const {
    return engine->running || (engine->workerThread && !engine->workerThread->HasEnded());
}

void QSDM_FwUpdMainDialog::OnCancelButton() {
    CWaitCursor wait;
    // A page's own worker (the folder scan) lets go of the reader before it is disconnected.
    if (currentPage != nullptr) {
        currentPage->OnLeavePage();
    }
    if (engine->running) {
        engine->cancelRequested = true;
        if (engine->workerThread) {
            platform::Sleep(0);
            engine->workerThread->Wait(kWorkerStopMilliseconds);
            engine->workerThread.reset();
        }
    }
    if (g_ConnectionSettings.protocolLogActive) {
        DeleteProtocolLog();
    }
    std::string portLogName;
    const int portHandle = reader->GetPortHandle();
    if (KindOfPortHandle(portHandle) == PortHandleKind::kSerial &&
        g_ConnectionSettings.portLogActive) {
        portLogName = SwitchSerialLogOff(*reader, portHandle);
    }
    engine->SetSettings(g_ConnectionSettings);
    if (reader->IsConnected() && !engine->settings.keepPortOpen) {
        reader->Disconnect();
    }
    // Only now that the port is closed is the serial library done with its log.
    if (!portLogName.empty()) {
        RemoveLogFileQuietly(portLogName);
        g_ConnectionSettings.portLogActive = false;
        engine->portLogPath.clear();
    }
    OnCancel();
}

void QSDM_FwUpdMainDialog::OnClose() {
    if (!CancelMayBePressed()) {
        // One refusal is enough: a request made while it is on the screen adds none.
        if (!closeRefusal_.IsShown()) {
            closeRefusal_.Show(GetSafeHwnd(), kUpdateRunsText, nullptr, MB_OK | MB_ICONEXCLAMATION);
        }
        return;
    }
    OnCancelButton();
}

void QSDM_FwUpdMainDialog::EndCloseRefusal() {
    closeRefusal_.End(IDOK);
}

void QSDM_FwUpdMainDialog::DeleteProtocolLog() {
    // Switched off first, so that the library does not go on writing into a deleted file.
    SwitchProtocolLogOff(*engine);
    RemoveLogFileQuietly(ProtocolLogFile(*engine));
    engine->protocolLogPath.clear();
    g_ConnectionSettings.protocolLogActive = false;
}

void QSDM_FwUpdMainDialog::OnCancel() {
    EndWhenWorkerHasEnded();
}

void QSDM_FwUpdMainDialog::EndWhenWorkerHasEnded() {
    if (engine == nullptr || !UpdateWorkerRuns()) {
        KillTimer(kWorkerEndTimer);
        CDialog::OnCancel();
        return;
    }
    // The wizard stays on the screen, so that the worker's last messages and prompts are
    // still shown, and ends as soon as the worker is gone.
    engine->cancelRequested = true;
    SetTimer(kWorkerEndTimer, kWorkerEndPollMilliseconds);
}

void QSDM_FwUpdMainDialog::OnTimer(UINT_PTR timerId) {
    if (timerId == kWorkerEndTimer) {
        EndWhenWorkerHasEnded();
    }
}

void QSDM_FwUpdMainDialog::OnDestroy() {
    if (engine != nullptr && UpdateWorkerRuns()) {
        // The page windows go with the frame's; the page objects stay until the worker has
        // ended (see the destructor).
        engine->cancelRequested = true;
        return;
    }
    DestroyPages();
}

void QSDM_FwUpdMainDialog::DestroyPages() {
    QSDM_FwUpdBaseDialog* const pages[] = {welcomePage.get(), detectPage.get(),
                                           selectFilePage.get(), summaryPage.get(),
                                           updatePage.get()};
    for (QSDM_FwUpdBaseDialog* page : pages) {
        if (page != nullptr && page->GetSafeHwnd() != nullptr) {
            page->DestroyWindow();
        }
    }
}

void QSDM_FwUpdMainDialog::OnShowLogfile() {
    // A log whose file is gone (deleted, never written, or not moved to its kept name) is
    // left out rather than handed to the shell. The window goes on while the openers run.
    const std::shared_ptr<LogfileOpeners> openers = LogfileOpeners::ForClick(GetSafeHwnd());
    const auto open = [&openers](const std::string& path) {
        if (platform::IsExistingFile(path)) {
            openers->Open(path);
        }
    };
    if (g_ConnectionSettings.portLogWanted && !engine->portLogPath.empty()) {
        open(engine->portLogPath);
    }
    if (g_ConnectionSettings.protocolLogWanted && !engine->protocolLogPath.empty()) {
        open(engine->protocolLogPath);
    }
    if (!engine->updateLogPath.empty()) {
        open(engine->updateLogPath);
    }
    openers->AllStarted();
}
