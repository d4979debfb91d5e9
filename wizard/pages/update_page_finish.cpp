// The Update page at the end of a run: the wizard's buttons given back, and the run's three
// log files (the update log, the reader protocol library's log and, on a serial port, the
// serial library's log) kept under the run's names or deleted.
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/frame/library_log_files.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/pages/update_page.h"
#include "wizard/resources/frame_template.h"
#include "wizard/settings/shared_settings.h"

namespace {

bool OnSerialPort(QSDM_VRXReaderModule& reader) {
    return KindOfPortHandle(reader.GetPortHandle()) == PortHandleKind::kSerial;
}

}  // namespace

LRESULT QSDM_FwUpdDlgProcessUpd::OnUpdateFinished(WPARAM result, LPARAM) {
    ReleaseEndedWorker();
    owner->EnableButton(IDC_LOG_OPTIONS, true);
    owner->SetButtonText(IDC_CANCEL_FINISH, "Finish");
    owner->EnableButton(IDC_CANCEL_FINISH, true);
    owner->EnableNextButton(TRUE);

    // The worker's failed flag tells the outcome, so that a positive reader status (0x17,
    // firmware to be activated) counts as a run without error; a negative result is a
    // failure whatever the flag says, and a failure always keeps its logs.
    const bool failed = owner->engine->runFailed || static_cast<int>(result) < 0;
    if (failed) {
        KeepRunLogs();
    } else if (repeatChecked) {
        // The next run appends to the same update log and library logs.
        for (const int button : {IDC_LOG_OPTIONS, IDC_CANCEL_FINISH, IDC_NEXT}) {
            owner->EnableButton(button, false);
        }
        PostMessage(WM_FWUPD_REPEAT);
    } else if (g_ConnectionSettings.keepLogFiles) {
        KeepRunLogs();
    } else {
        DeleteRunLogs();
    }
    // The wizard may be closed now (Finish): a refusal still on the screen goes. A Repeat
    // goes on running, and the refusal still holds.
    if (!repeatChecked || failed) {
        owner->EndCloseRefusal();
    }
    // Start Update, which had the focus, is off for good: Enter and Escape act on the
    // wizard's buttons again.
    owner->FocusDefaultButton();
    return 0;
}

void QSDM_FwUpdDlgProcessUpd::KeepRunLogs() {
    QSDM_FwUpdModule& engine = *owner->engine;
    QSDM_VRXReaderModule& reader = *owner->reader;
    // Each log is switched off before it is moved, so that the library does not go on
    // writing into the kept file; the next detection starts fresh logs.
    if (g_ConnectionSettings.protocolLogActive) {
        engine.protocolLogPath = ProtocolLogKeptFile(engine);
        SwitchProtocolLogOff(engine);
        RenameLogFileQuietly(ProtocolLogFile(engine), engine.protocolLogPath);
        g_ConnectionSettings.protocolLogActive = false;
    }
    if (OnSerialPort(reader) && g_ConnectionSettings.portLogActive) {
        const std::string runName = SwitchSerialLogOff(reader, reader.GetPortHandle());
        engine.portLogPath = SerialLogKeptFile(engine);
        RenameLogFileQuietly(runName, engine.portLogPath);
        g_ConnectionSettings.portLogActive = false;
    }
    engine.runSuffix.clear();
    // The update log keeps its name and path, for "Show Logfile".
    if (!engine.noUpdateLog) {
        owner->ShowButton(IDC_SHOW_LOGFILE, true);
    }
}

void QSDM_FwUpdDlgProcessUpd::DeleteRunLogs() {
    QSDM_FwUpdModule& engine = *owner->engine;
    QSDM_VRXReaderModule& reader = *owner->reader;
    if (!engine.updateLogPath.empty()) {
        RemoveLogFileQuietly(engine.updateLogPath);
        engine.updateLogPath.clear();
    }
    if (g_ConnectionSettings.protocolLogActive) {
        SwitchProtocolLogOff(engine);
        RemoveLogFileQuietly(ProtocolLogFile(engine));
        engine.protocolLogPath.clear();
        g_ConnectionSettings.protocolLogActive = false;
    }
    if (OnSerialPort(reader) && g_ConnectionSettings.portLogActive) {
        RemoveLogFileQuietly(SwitchSerialLogOff(reader, reader.GetPortHandle()));
        engine.portLogPath.clear();
        g_ConnectionSettings.portLogActive = false;
    }
    owner->ShowButton(IDC_SHOW_LOGFILE, false);
    engine.runSuffix.clear();
}
