// The wizard frame's "Log Options": the dialog, and its choices applied at once to the reader
// protocol library's log and the serial library's log.
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "platform/ui/app.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/dialogs/log_options_dialog.h"
#include "wizard/frame/library_log_files.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/pages/detect_page.h"
#include "wizard/settings/shared_settings.h"

// The dialog works on 0/1 ints filled from g_ConnectionSettings; anything but OK leaves the
// settings and both logs as they were.
void QSDM_FwUpdMainDialog::OnLogOptions() {
    CWaitCursor wait;
    ConnectionSettings& settings = g_ConnectionSettings;
    QSDM_FwUpdDlgLogOptions dialog;
    dialog.protocolLog = settings.protocolLogWanted ? 1 : 0;
    dialog.portLog = settings.portLogWanted ? 1 : 0;
    dialog.portLogLevel = static_cast<int>(settings.portLogLevel);
    dialog.keepLogs = settings.keepLogFiles ? 1 : 0;
    dialog.showKeepLogs = repeatOption ? 1 : 0;
    if (dialog.DoModal() != IDOK) {
        return;
    }

    // Only a serial port handle has a serial library log; on other ports the port log wish is
    // stored but nothing is switched.
    const int portHandle = reader->GetPortHandle();
    const bool serialPort = KindOfPortHandle(portHandle) == PortHandleKind::kSerial;
    // A log that is no longer wanted goes at once, switched off before its file is deleted.
    if (settings.protocolLogWanted && dialog.protocolLog == 0 && settings.protocolLogActive &&
        reader->IsConnected()) {
        SwitchProtocolLogOff(*engine);
        RemoveLogFileQuietly(ProtocolLogFile(*engine));
        settings.protocolLogActive = false;
        engine->protocolLogPath.clear();
    }
    // SwitchSerialLogOff returns the log's file name, which is deleted right after.
    if (settings.portLogWanted && dialog.portLog == 0 && settings.portLogActive && serialPort) {
        RemoveLogFileQuietly(SwitchSerialLogOff(*reader, portHandle));
        settings.portLogActive = false;
        engine->portLogPath.clear();
    }

    // The wishes are stored, and copied to the Detect page, before anything is switched.
    settings.protocolLogWanted = dialog.protocolLog != 0;
    settings.portLogWanted = dialog.portLog != 0;
    settings.keepLogFiles = dialog.keepLogs != 0;
    settings.portLogLevel = static_cast<std::uint32_t>(dialog.portLogLevel);
    detectPage->protocolLogWanted = settings.protocolLogWanted;
    detectPage->portLogWanted = settings.portLogWanted;

    // Switched on whenever wanted, even if already active, and off whenever not, even if never on;
    // with no connected reader a dropped protocol log is only switched off here and its file
    // stays.
    if (settings.protocolLogWanted) {
        SwitchProtocolLogOn(*engine);
        settings.protocolLogActive = true;
    } else {
        SwitchProtocolLogOff(*engine);
    }
    if (serialPort) {
        if (settings.portLogWanted) {
            SwitchSerialLogOn(portHandle, settings.portLogLevel);
            settings.portLogActive = true;
        } else {
            SwitchSerialLogOff(*reader, portHandle);
        }
    }
}
