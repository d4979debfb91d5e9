#include "platform/ui/dialog_peer.h"

#include <wx/dialog.h>
#include <wx/window.h>

#include "platform/ui/dialog_keys.h"

namespace ui::detail {
namespace {

// The registered window that holds the keyboard focus, or the dialog when the focus lies
// outside the framework's windows.
HWND FocusedWindowOr(HWND dialog) {
    for (wxWindow* window = wxWindow::FindFocus(); window != nullptr;
         window = window->GetParent()) {
        if (const HWND handle = HandleOfWxWindow(window)) {
            return handle;
        }
    }
    return dialog;
}

}  // namespace

DialogPeer::DialogPeer(wxWindow* window, bool hasSystemMenu)
    : WindowPeer(window), hasSystemMenu_(hasSystemMenu) {}

void DialogPeer::Connect() {
    const HWND self = Self();
    window_->Bind(wxEVT_CHAR_HOOK, [self](wxKeyEvent& event) {
        const int code = event.GetKeyCode();
        const bool escape = code == WXK_ESCAPE;
        const bool enter = code == WXK_RETURN || code == WXK_NUMPAD_ENTER;
        if ((!escape && !enter) || event.HasModifiers() || PeerOf<DialogPeer>(self) == nullptr) {
            event.Skip();
            return;
        }
        const HWND focus = FocusedWindowOr(self);
        if (InnermostDialogOf(focus) != self ||
            !HandleDialogKey(self, focus, escape ? DialogKey::Escape : DialogKey::Enter)) {
            event.Skip();
        }
    });
    if (window_->IsTopLevel()) {
        window_->Bind(wxEVT_CLOSE_WINDOW, [self](wxCloseEvent& event) {
            auto* peer = PeerOf<DialogPeer>(self);
            if (peer == nullptr) {
                event.Skip();
                return;
            }
            // The close box is Cancel; a dialog without a system menu has none to press.
            if (peer->hasSystemMenu_) {
                Deliver(self, Message{WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0});
            }
            if (event.CanVeto()) {
                event.Veto();
            }
        });
    }
}

std::string DialogPeer::GetText() const {
    if (auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window_)) {
        return ToUtf8(topLevel->GetTitle());
    }
    return WindowPeer::GetText();
}

void DialogPeer::SetText(const std::string& text) {
    if (auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window_)) {
        topLevel->SetTitle(FromUtf8(text));
        return;
    }
    WindowPeer::SetText(text);
}

}  // namespace ui::detail
