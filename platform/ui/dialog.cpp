/*
 * Runs a template dialog on the UI thread. MakeWindow has the builder make the windows, then
 * DoModal or Create calls OnInitDialog, which by default loads the controls through
 * UpdateData(FALSE). EndDialog stores the result and sets endRequested_: while a modal loop runs
 * it ends the wx modal run, and otherwise it only hides the window. OnOK saves through
 * UpdateData(TRUE) and ends the dialog only when no check fails, because UpdateData turns the
 * exchange's failure exception into FALSE. The message map sends the OK and Cancel buttons and the
 * close request to these handlers.
 */
#include "platform/ui/dialog.h"

#include <wx/dialog.h>

#include <string>

#include "platform/ui/dialog_builder.h"
#include "platform/ui/dialog_keys.h"
#include "platform/ui/dialog_peer.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_table.h"

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() {
    if (GetSafeHwnd() != nullptr) {
        // The window goes with its object; the derived parts are gone already, so only the
        // framework's own destroy handling runs.
        CWnd::DestroyWindow();
    }
}

const ui::MessageMap* CDialog::GetMessageMap() const {
    // Built once, on the first call, with CWnd's table as its base.
    static const ui::MessageMap map = ui::MessageMapOf<CDialog>(CWnd::GetMessageMap())
                                          .OnClicked(IDOK, &CDialog::OnOK)
                                          .OnClicked(IDCANCEL, &CDialog::OnCancel)
                                          .OnClose(&CDialog::OnClose);
    return &map;
}

// Answers false when the object already has a window or no template is registered under
// templateId_. It resets endRequested_ and result_ before building, so a dialog that closes
// without EndDialog answers IDCANCEL.
bool CDialog::MakeWindow(bool modal) {
    if (GetSafeHwnd() != nullptr) {
        return false;
    }
    const std::optional<ui::DialogTemplate> dialogTemplate =
        ui::FindTemplate(static_cast<int>(templateId_));
    if (!dialogTemplate) {
        return false;
    }
    endRequested_ = false;
    result_ = IDCANCEL;
    return ui::detail::BuildDialog(*this, *dialogTemplate, parent_, modal) != nullptr;
}

INT_PTR CDialog::DoModal() {
    return ui::OnUiThread([this]() -> INT_PTR {
        // The focus goes back where it was once the dialog has ended, so that the keys work
        // on in the window below.
        CWnd* focusBefore = GetFocus();
        const HWND focusHandle = focusBefore != nullptr ? focusBefore->GetSafeHwnd() : nullptr;
        if (!MakeWindow(true)) {
            return -1;
        }
        const HWND handle = GetSafeHwnd();
        auto* dialog = dynamic_cast<wxDialog*>(GetWxWindow());
        if (dialog == nullptr) {  // a child template cannot run modally
            DestroyWindow();
            return -1;
        }
        // OnInitDialog may already call EndDialog or destroy the window. The modal loop is then
        // skipped, and the result_ stored so far is returned.
        OnInitDialog();
        if (!endRequested_ && IsWindow(handle)) {
            // Under a test script, or when the unscripted hook answers true, a posted task drives
            // the dialog once the loop runs. It runs the script's step for this template, or
            // cancels when the step is empty. The task finds the dialog again by its handle and
            // does nothing when the window is gone.
            auto* script = ui::testing::detail::ActiveModalScript();
            if (script != nullptr || ui::testing::detail::AnswerUnscripted(
                                         "a modal dialog that no script drives: template " +
                                         std::to_string(templateId_))) {
                ui::testing::ModalScript::Step step =
                    script != nullptr ? script->Take(static_cast<int>(templateId_))
                                      : ui::testing::ModalScript::Step{};
                ui::Post([handle, step] {
                    auto* self = dynamic_cast<CDialog*>(CWnd::FromHandle(handle));
                    if (self == nullptr) {
                        return;
                    }
                    if (step) {
                        step(*self);
                    } else {
                        self->EndDialog(IDCANCEL);
                    }
                });
            }
            // This flag tells EndDialog to end the wx modal run instead of hiding the window.
            modalLoopRunning_ = true;
            dialog->ShowModal();
            modalLoopRunning_ = false;
        }
        const int result = result_;
        // The dialog may have destroyed itself during the run, so only a window that still exists
        // is hidden and destroyed.
        if (IsWindow(handle)) {
            ShowWindow(SW_HIDE);
            DestroyWindow();
        }
        if (CWnd* focus = CWnd::FromHandle(focusHandle);
            focus != nullptr && IsWindow(focusHandle)) {
            focus->SetFocus();
        }
        return result;
    });
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    // The template and parent are stored even when the build fails.
    return ui::OnUiThread([this, templateId, parent]() -> BOOL {
        templateId_ = templateId;
        parent_ = parent;
        if (!MakeWindow(false)) {
            return FALSE;
        }
        const HWND handle = GetSafeHwnd();
        OnInitDialog();
        const std::optional<ui::DialogTemplate> dialogTemplate =
            ui::FindTemplate(static_cast<int>(templateId_));
        // The window is shown only when it still exists, OnInitDialog did not end it and the
        // template has the visible style. TRUE is answered even when it stays hidden or was
        // destroyed.
        if (IsWindow(handle) && !endRequested_ && dialogTemplate &&
            (dialogTemplate->style & ui::kVisible) != 0) {
            ShowWindow(SW_SHOW);
            UpdateWindow();
        }
        return TRUE;
    });
}

void CDialog::EndDialog(int result) {
    // The result is always recorded. When EndDialog is called before ShowModal, for instance from
    // OnInitDialog, endRequested_ makes DoModal skip the loop.
    ui::OnUiThread([this, result] {
        result_ = result;
        endRequested_ = true;
        if (modalLoopRunning_) {
            if (auto* dialog = dynamic_cast<wxDialog*>(GetWxWindow());
                dialog != nullptr && dialog->IsModal()) {
                dialog->EndModal(result);
            }
            return;
        }
        ShowWindow(SW_HIDE);
    });
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    // A fresh exchange on each call starts with no prepared control. Fail's exception stops
    // DoDataExchange at the first value that fails.
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const ui::DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::MapDialogRect(CRect* rect) const {
    // Does nothing for a null rect or for a window that is no built dialog. Each edge is converted
    // in place with the peer's base units.
    auto* peer = ui::detail::PeerOf<ui::detail::DialogPeer>(GetSafeHwnd());
    if (rect == nullptr || peer == nullptr) {
        return;
    }
    const ui::BaseUnits& units = peer->Units();
    rect->left = ui::DluToPixelsX(rect->left, units);
    rect->right = ui::DluToPixelsX(rect->right, units);
    rect->top = ui::DluToPixelsY(rect->top, units);
    rect->bottom = ui::DluToPixelsY(rect->bottom, units);
}

void CDialog::SetDefID(UINT id) {
    // Ignored when the dialog has no window.
    if (auto* peer = ui::detail::PeerOf<ui::detail::DialogPeer>(GetSafeHwnd())) {
        peer->SetDefaultId(static_cast<int>(id));
    }
}

DWORD CDialog::GetDefID() const {
    auto* peer = ui::detail::PeerOf<ui::detail::DialogPeer>(GetSafeHwnd());
    return peer != nullptr ? static_cast<DWORD>(peer->DefaultId()) : 0;
}

CWnd* CDialog::GetNextDlgTabItem(const CWnd* control, BOOL previous) const {
    return CWnd::FromHandle(ui::detail::NextTabStop(
        GetSafeHwnd(), control != nullptr ? control->GetSafeHwnd() : nullptr, previous != FALSE));
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed save has already put the focus on the failing control, so the dialog just stays
    // open.
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnClose() {
    // The command is sent rather than calling OnCancel, so a derived map's IDCANCEL handler runs
    // in its place.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}
