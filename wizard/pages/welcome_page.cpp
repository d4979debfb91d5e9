/*
 * Makes Next usable each time the Welcome page is shown; the rest comes from the base page.
 */
#include "wizard/pages/welcome_page.h"

#include "wizard/frame/main_dialog.h"
#include "wizard/resources/welcome_template.h"

QSDM_FwUpdDlgWelcome::QSDM_FwUpdDlgWelcome(QSDM_FwUpdMainDialog* owner, CWnd* parent)
    : QSDM_FwUpdBaseDialog(IDD_FWUPD_WELCOME, owner, parent) {}

void QSDM_FwUpdDlgWelcome::OnActivatePage() {
    owner->EnableNextButton(TRUE);
}
