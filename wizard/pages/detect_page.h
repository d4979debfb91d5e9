// QSDM_FwUpdDlgDetect: the second wizard page, on which the user chooses the port (serial with bus
// address, USB or TCP/IP), detects the reader and sees it listed. Thread-safety: UI thread only.
#pragma once

#include "wizard/frame/base_dialog.h"

class QSDM_FwUpdDlgDetect : public QSDM_FwUpdBaseDialog {
public:
    QSDM_FwUpdDlgDetect(QSDM_FwUpdMainDialog* owner, CWnd* parent);

    void OnActivatePage() override {}
};
