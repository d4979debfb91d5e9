// QSDM_FwUpdBaseDialog: what every wizard page is. A page is a child dialog on the frame's
// page area; it knows its frame (owner), whether it is the first or the last page, and the
// Detect page's copies of the two log wishes. The frame tells a page that it has become the
// current one through OnActivatePage.
//
// Enter and Escape inside a page do not end the page: a page is never closed on its own (it
// would leave an empty wizard behind), so a page's OK does nothing. Enter still clicks a
// page's default button; Escape is the wizard's, which takes it as Cancel.
//
// Thread-safety: UI thread only.
#pragma once

#include "platform/ui/dialog.h"

class QSDM_FwUpdMainDialog;

class QSDM_FwUpdBaseDialog : public CDialog {
public:
    QSDM_FwUpdBaseDialog(UINT templateId, QSDM_FwUpdMainDialog* owner, CWnd* parent);

    // Called by the frame on the UI thread right after it has shown the page.
    virtual void OnActivatePage() = 0;
    // Called by the frame on the UI thread before another page becomes current and before
    // the wizard closes: a page stops here whatever of its own work would otherwise go on
    // using the engine or the reader object behind the next page's back.
    virtual void OnLeavePage() {}

    void OnOK() override {}
    void OnCancel() override;

    bool isFirstPage = false;
    bool isLastPage = false;
    bool protocolLogWanted = false;
    bool portLogWanted = false;
    QSDM_FwUpdMainDialog* owner;  // not owned
};
