/*
 * Exchanges the DTR and RTS members with their check boxes in both directions.
 */
#include "wizard/dialogs/serial_options_dialog.h"

#include "wizard/resources/serial_options_template.h"

QSDM_FwUpdDlgSerialOptions::QSDM_FwUpdDlgSerialOptions(CWnd* parent)
    : CDialog(IDD_FWUPD_SERIAL_OPTIONS, parent) {}

void QSDM_FwUpdDlgSerialOptions::DoDataExchange(CDataExchange* exchange) {
    CDialog::DoDataExchange(exchange);
    DDX_Check(exchange, IDC_SERIAL_DTR, dtrChecked);
    DDX_Check(exchange, IDC_SERIAL_RTS, rtsChecked);
}
