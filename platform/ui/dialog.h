// CDialog: a dialog built from a registered template. It runs modally (DoModal returns the
// value given to EndDialog), modelessly (Create, then show, hide and DestroyWindow; also
// on behalf of a worker thread), or as a child page placed inside another window (Create
// with a child template and that window as parent). OnInitDialog runs once the controls
// exist; the standard OK and Cancel commands (also Enter and Escape) end the dialog through
// OnOK and OnCancel. DoDataExchange moves members to and from the controls.
//
// A derived dialog declares its message map by overriding GetMessageMap (see
// message_map.h) with CDialog::GetMessageMap() as the base table.
//
// Threads: DoModal, Create and DestroyWindow may be called from any thread; the work is
// done by the UI thread while the caller waits. Everything else is for the UI thread.
#pragma once

#include "platform/ui/data_exchange.h"
#include "platform/ui/window.h"

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; answers the result of EndDialog, -1 when the dialog could
    // not be made.
    virtual INT_PTR DoModal();
    // Makes the dialog's window modelessly (a pop-up template) or as a child of the parent
    // (a child template). The window is shown when the template says so.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Ends a modal run with the result; a modeless or child dialog is hidden.
    void EndDialog(int result);

    // Moves members to the controls (FALSE) or controls to the members with checks (TRUE).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Dialog units to pixels with the base units of the font that the dialog shows.
    void MapDialogRect(CRect* rect) const;

    void SetDefID(UINT id);
    DWORD GetDefID() const;  // 0 when the dialog has no default button
    UINT GetTemplateId() const { return templateId_; }
    // The control that Tab (Shift+Tab when `previous`) moves the focus to from `control`: the
    // next tab stop of the template that is shown and enabled, among the dialog's controls and
    // those of the pages shown inside it, coming round; the first (the last) when `control` is
    // null. Null when no tab stop may take the focus.
    CWnd* GetNextDlgTabItem(const CWnd* control, BOOL previous = FALSE) const;

    // Runs data exchange towards the controls; the result TRUE lets the framework choose
    // the focus.
    virtual BOOL OnInitDialog();
    // Takes the controls into the members and ends with IDOK; stays open when a check fails.
    virtual void OnOK();
    // Ends with IDCANCEL.
    virtual void OnCancel();
    // The close button of a dialog with a system menu: the Cancel command, as though Cancel
    // were clicked. A dialog that closes otherwise puts its own OnClose in its message map.
    void OnClose();

    const ui::MessageMap* GetMessageMap() const override;

protected:
    virtual void DoDataExchange(CDataExchange*) {}

private:
    bool MakeWindow(bool modal);

    UINT templateId_ = 0;
    CWnd* parent_ = nullptr;
    bool modalLoopRunning_ = false;
    bool endRequested_ = false;
    int result_ = IDCANCEL;
};
