#include "wizard/pages/update_page.h"

#include "fwupdate/fwupd_module.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/resources/update_template.h"

QSDM_FwUpdDlgProcessUpd::QSDM_FwUpdDlgProcessUpd(QSDM_FwUpdMainDialog* owner, CWnd* parent)
    : QSDM_FwUpdBaseDialog(IDD_FWUPD_PROCESS_UPDATE, owner, parent) {}

const ui::MessageMap* QSDM_FwUpdDlgProcessUpd::GetMessageMap() const {
    static const ui::MessageMap map =
        ui::MessageMapOf<QSDM_FwUpdDlgProcessUpd>(QSDM_FwUpdBaseDialog::GetMessageMap())
            .OnMessage(WM_FWUPD_PROGRESS, &QSDM_FwUpdDlgProcessUpd::OnProgress);
    return &map;
}

void QSDM_FwUpdDlgProcessUpd::DoDataExchange(CDataExchange* exchange) {
    QSDM_FwUpdBaseDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_LOG_VIEW, logView);
}

LRESULT QSDM_FwUpdDlgProcessUpd::OnProgress(WPARAM text, LPARAM) {
    if (text != 0) {
        logView.SendMessage(WM_FWUPD_LOG_APPEND, text, 0);
    }
    owner->engine->reportEvent.Set();
    return 0;
}
