#include "wizard/frame/base_dialog.h"

#include "wizard/frame/main_dialog.h"

QSDM_FwUpdBaseDialog::QSDM_FwUpdBaseDialog(UINT templateId, QSDM_FwUpdMainDialog* owner,
                                           CWnd* parent)
    : CDialog(templateId, parent), owner(owner) {}

void QSDM_FwUpdBaseDialog::OnCancel() {
    // Escape inside a page: the wizard's Cancel, as on the frame's own buttons.
    if (owner != nullptr) {
        owner->OnCancelKey();
    }
}
