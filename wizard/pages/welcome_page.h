// QSDM_FwUpdDlgWelcome: the first wizard page, a picture that greets the user and tells what
// the wizard is for. Its only behaviour: Next is enabled whenever it becomes current again.
// Thread-safety: UI thread only.
#pragma once

#include "wizard/frame/base_dialog.h"

class QSDM_FwUpdDlgWelcome : public QSDM_FwUpdBaseDialog {
public:
    QSDM_FwUpdDlgWelcome(QSDM_FwUpdMainDialog* owner, CWnd* parent);

    void OnActivatePage() override;
};
