/*
 * Binds the option members to their controls and arranges the controls again at the end of every
 * data exchange in either direction. The level radios are enabled only while the serial log box is
 * checked, and the keep box is shown only when showKeepLogs is set.
 */
#include "wizard/dialogs/log_options_dialog.h"

#include "wizard/resources/log_options_template.h"

QSDM_FwUpdDlgLogOptions::QSDM_FwUpdDlgLogOptions(CWnd* parent) : CDialog(IDD_LOG_OPTIONS, parent) {}

const ui::MessageMap* QSDM_FwUpdDlgLogOptions::GetMessageMap() const {
    static const ui::MessageMap map =
        ui::MessageMapOf<QSDM_FwUpdDlgLogOptions>(CDialog::GetMessageMap())
            .OnClicked(IDC_LOG_PORT, &QSDM_FwUpdDlgLogOptions::OnPortLogging);
    return &map;
}

void QSDM_FwUpdDlgLogOptions::DoDataExchange(CDataExchange* exchange) {
    CDialog::DoDataExchange(exchange);
    DDX_Check(exchange, IDC_LOG_PROTOCOL, protocolLog);
    DDX_Check(exchange, IDC_LOG_PORT, portLog);
    DDX_Check(exchange, IDC_LOG_KEEP_FILES, keepLogs);
    DDX_Radio(exchange, IDC_LOG_LEVEL_FIRST, portLogLevel);
    ArrangeControls();
}

BOOL QSDM_FwUpdDlgLogOptions::OnInitDialog() {
    CDialog::OnInitDialog();
    ArrangeControls();
    return TRUE;
}

// Reads the box into portLog first, so that ArrangeControls enables or disables the radios by the
// click just made.
void QSDM_FwUpdDlgLogOptions::OnPortLogging() {
    UpdateData(TRUE);
    ArrangeControls();
    UpdateData(FALSE);
    UpdateData(TRUE);
}

void QSDM_FwUpdDlgLogOptions::ArrangeControls() {
    for (int level = 0; level < kLogLevelCount; ++level) {
        // The radios must carry consecutive IDs from IDC_LOG_LEVEL_FIRST; a missing control is
        // skipped. With portLog 0 all are disabled, but portLogLevel keeps its value.
        if (CWnd* radio = GetDlgItem(IDC_LOG_LEVEL_FIRST + level)) {
            radio->EnableWindow(portLog != 0 ? TRUE : FALSE);
        }
    }
    if (CWnd* keepBox = GetDlgItem(IDC_LOG_KEEP_FILES)) {
        keepBox->ShowWindow(showKeepLogs != 0 ? SW_SHOW : SW_HIDE);
    }
}
