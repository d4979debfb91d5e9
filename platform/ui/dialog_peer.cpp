#include "platform/ui/dialog_peer.h"

#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <optional>

#include "platform/ascii.h"
#include "platform/ui/dialog_keys.h"
#include "platform/ui/toolkit_calls.h"
#include "platform/ui/window_table.h"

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

// Whether the key under way is the input method's, in the text field that has the focus. The
// desktop's fields let their input method see a key before their own key bindings and before
// the dialog around them: while it composes (after a dead key, say), Escape, Enter and Tab end
// the composition and do nothing else. A mnemonic acts before it, on the desktop too.
bool FocusedFieldComposes() {
    auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
    return field != nullptr && InputMethodTakesKey(*field);
}

// For a plain arrow key: whether it moves forward (Down, Right) or back (Up, Left).
std::optional<bool> ArrowDirection(const wxKeyEvent& key) {
    if (key.HasModifiers()) {
        return std::nullopt;
    }
    switch (key.GetKeyCode()) {
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            return true;
        case WXK_UP:
        case WXK_NUMPAD_UP:
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            return false;
        default:
            return std::nullopt;
    }
}

}  // namespace

DialogPeer::DialogPeer(wxWindow* window, bool hasSystemMenu)
    : WindowPeer(window), hasSystemMenu_(hasSystemMenu) {}

void DialogPeer::Connect() {
    const HWND self = Self();
    window_->Bind(wxEVT_CHAR_HOOK, [self](wxKeyEvent& event) {
        const int code = event.GetKeyCode();
        auto* peer = PeerOf<DialogPeer>(self);
        if (peer != nullptr && peer->window_->IsTopLevel() && event.GetModifiers() == wxMOD_ALT &&
            code > 0 && code < 128 && platform::IsAsciiLetterOrDigit(static_cast<char>(code))) {
            if (!HandleMnemonic(self, static_cast<char>(code))) {
                event.Skip();
            }
            return;
        }
        if ((code == WXK_TAB || code == WXK_NUMPAD_TAB) && peer != nullptr &&
            (event.GetModifiers() & ~wxMOD_SHIFT) == 0) {
            // The top-level dialog walks its controls and the pages inside it; a page hands
            // the key on to it. Taken even without a stop to go to, as no control steps in.
            if (!peer->window_->IsTopLevel()) {
                event.Skip();
                return;
            }
            if (!FocusedFieldComposes()) {
                HandleTab(self, FocusedWindowOr(self), event.ShiftDown());
            }
            return;
        }
        if (const std::optional<bool> forward = ArrowDirection(event); forward && peer != nullptr) {
            // The top-level dialog moves the focus within a group of radio buttons, also on a
            // page inside it; other controls keep their arrow keys.
            if (!peer->window_->IsTopLevel() ||
                !HandleRadioArrow(FocusedWindowOr(self), *forward)) {
                event.Skip();
            }
            return;
        }
        const bool escape = code == WXK_ESCAPE;
        const bool enter = code == WXK_RETURN || code == WXK_NUMPAD_ENTER;
        if ((!escape && !enter) || event.HasModifiers() || peer == nullptr) {
            event.Skip();
            return;
        }
        const HWND focus = FocusedWindowOr(self);
        if (InnermostDialogOf(focus) != self) {
            event.Skip();  // the innermost dialog around the focus takes it
            return;
        }
        if (!FocusedFieldComposes() &&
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
            // The dialog decides what its close box does (by default, Cancel); a dialog without
            // a system menu has none to press. Either way the dialog ends itself, if at all.
            if (peer->hasSystemMenu_) {
                Deliver(self, Message{WM_CLOSE, 0, 0});
            }
            if (event.CanVeto()) {
                event.Veto();
            }
        });
    }
}

void DialogPeer::SetPlan(BaseUnits units, wxSize plannedClient) {
    units_ = units;
    plannedClient_ = plannedClient;
    fitted_ = plannedClient;
}

void DialogPeer::PlanControl(HWND control, const PixelRect& planned, bool frames, bool onLine) {
    plan_.push_back(PlannedControl{control, planned, frames, onLine, wxSize(0, 0)});
}

void DialogPeer::FitLayout() {
    if (fitting_) {  // a control that changes while it is placed asks again; once is enough
        return;
    }
    fitting_ = true;
    std::vector<LayoutItem> items;
    std::vector<wxWindow*> windows;
    for (PlannedControl& control : plan_) {
        WindowRecord* record = FindWindow(control.handle);
        if (record == nullptr || record->window == nullptr) {
            continue;
        }
        // A control's needs change with its content; they are asked afresh each time. What it
        // needed once it keeps, so that a later fit never shrinks a control (and the dialog
        // around it) under the user's eyes; a push button alone follows its text both ways, so
        // that "Next >" takes back its planned width after "Next Reader".
        record->window->InvalidateBestSize();
        const WindowPeer& peer = *record->peer;
        const bool button = peer.IsControl(ControlKind::PushButton);
        const wxSize needed =
            peer.ContentMinSize(wxSize(control.planned.width, control.planned.height));
        if (button) {
            control.needed = needed;
        } else {
            control.needed.IncTo(needed);
        }
        const bool keepsWidth =
            button || peer.IsControl(ControlKind::Bitmap) || peer.IsControl(ControlKind::Icon);
        items.push_back(LayoutItem{control.planned, control.needed.x, control.needed.y,
                                   control.frames, control.onLine, keepsWidth});
        windows.push_back(record->window);
    }
    const FittedLayout fitted = ui::FitLayout(items, plannedClient_.x, plannedClient_.y);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const PixelRect& rect = fitted.rects[i];
        const wxRect wanted(rect.x, rect.y, rect.width, rect.height);
        if (windows[i]->GetRect() != wanted) {
            windows[i]->SetSize(wanted);
        }
    }
    const wxSize size(fitted.clientWidth, fitted.clientHeight);
    const bool grew = size != fitted_;
    fitted_ = size;
    // The dialog grows as its content needs, and never shrinks under the user's eyes (nor
    // below the size that the program gave a page).
    wxSize current = window_->GetClientSize();
    if (current.x < size.x || current.y < size.y) {
        current.IncTo(size);
        window_->SetClientSize(current);
    }
    if (!window_->IsTopLevel() && grew) {
        // A page: the frame it lies in must hold it, and that frame's dialog must hold the
        // frame.
        if (WindowRecord* host = FindWindow(ParentHandle())) {
            if (auto* hostDialog = PeerOf<DialogPeer>(host->parent)) {
                hostDialog->FitLayout();
            }
        }
    }
    fitting_ = false;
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
