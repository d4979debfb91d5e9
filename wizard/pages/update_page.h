// QSDM_FwUpdDlgProcessUpd: the last wizard page, which runs the update on the engine's worker
// thread and shows what the run reports in its log view. The worker's reports arrive as
// WM_FWUPD_PROGRESS through the frame (text or null, report kind); the page confirms each one
// through the engine's report event, so that the waiting worker goes on at once.
// Thread-safety: UI thread only.
#pragma once

#include "wizard/frame/base_dialog.h"
#include "wizard/log_view/log_view.h"

class QSDM_FwUpdDlgProcessUpd : public QSDM_FwUpdBaseDialog {
public:
    QSDM_FwUpdDlgProcessUpd(QSDM_FwUpdMainDialog* owner, CWnd* parent);

    void OnActivatePage() override {}
    const ui::MessageMap* GetMessageMap() const override;

    // A report of the update worker: the text goes to the log view; answers 0.
    LRESULT OnProgress(WPARAM text, LPARAM kind);

    QSDM_FwUpdRichEditCtrl logView;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
