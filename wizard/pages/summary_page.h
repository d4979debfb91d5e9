// QSDM_FwUpdDlgSummary: the fourth wizard page, which tells what was detected and chosen and lists
// the updates that will be made. Thread-safety: UI thread only.
#pragma once

#include "wizard/frame/base_dialog.h"

class QSDM_FwUpdDlgSummary : public QSDM_FwUpdBaseDialog {
public:
    QSDM_FwUpdDlgSummary(QSDM_FwUpdMainDialog* owner, CWnd* parent);

    void OnActivatePage() override {}
};
