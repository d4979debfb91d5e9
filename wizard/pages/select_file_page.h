// QSDM_FwUpdDlgSelFile: the third wizard page, which lists the firmware files of a folder that fit
// the detected reader and records the one the user picks. Thread-safety: UI thread only.
#pragma once

#include "wizard/frame/base_dialog.h"

class QSDM_FwUpdDlgSelFile : public QSDM_FwUpdBaseDialog {
public:
    QSDM_FwUpdDlgSelFile(QSDM_FwUpdMainDialog* owner, CWnd* parent);

    void OnActivatePage() override {}
};
