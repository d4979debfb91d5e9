#include "wizard/frame/base_dialog.h"

QSDM_FwUpdBaseDialog::QSDM_FwUpdBaseDialog(UINT templateId, QSDM_FwUpdMainDialog* owner,
                                           CWnd* parent)
    : CDialog(templateId, parent), owner(owner) {}
