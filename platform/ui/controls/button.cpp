/*
 * Creates the toolkit window for a push button, check box, radio button or group box, and pairs it
 * with a ButtonPeer and an empty CButton wrapper. The peer turns toolkit click events into
 * BN_CLICKED for the dialog, and holds the check state of check boxes and radio buttons. CButton
 * reaches the peer only through its window handle. When no peer is found for the handle, it reads
 * as unchecked and ignores writes. UserClick replays a user's click from code and takes the same
 * path to BN_CLICKED.
 */
#include "platform/ui/controls/button.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include "platform/ui/control_factory.h"
#include "platform/ui/controls/button_peer.h"
#include "platform/ui/dialog_peer.h"

namespace ui::detail {

ButtonPeer::ButtonPeer(wxWindow* window, ControlKind kind, bool startsGroup)
    : WindowPeer(window), kind_(kind), startsGroup_(startsGroup) {}

void ButtonPeer::Connect() {
    // The handlers capture the handle, not `this`, and look the peer up at each event; when the
    // lookup finds no peer, the click is dropped.
    const HWND self = Self();
    const auto clicked = [self](wxCommandEvent&) {
        if (auto* peer = PeerOf<ButtonPeer>(self)) {
            peer->NotifyCommand(BN_CLICKED);
        }
    };
    switch (kind_) {
        case ControlKind::PushButton:
            window_->Bind(wxEVT_BUTTON, clicked);
            break;
        case ControlKind::CheckBox:
            window_->Bind(wxEVT_CHECKBOX, clicked);
            break;
        case ControlKind::RadioButton:
            window_->Bind(wxEVT_RADIOBUTTON, clicked);
            break;
        // Group boxes get no handler, so the toolkit never makes them send BN_CLICKED.
        default:
            break;
    }
}

int ButtonPeer::GetCheck() const {
    switch (kind_) {
        case ControlKind::CheckBox:
            return static_cast<wxCheckBox*>(window_)->GetValue() ? BST_CHECKED : BST_UNCHECKED;
        case ControlKind::RadioButton:
            return static_cast<wxRadioButton*>(window_)->GetValue() ? BST_CHECKED : BST_UNCHECKED;
        default:
            // Push buttons and group boxes have no check state and always read as unchecked.
            return BST_UNCHECKED;
    }
}

void ButtonPeer::SetCheck(int check) {
    switch (kind_) {
        case ControlKind::CheckBox:
            // Any value but BST_CHECKED unchecks the box, so 2 reads back as BST_UNCHECKED.
            static_cast<wxCheckBox*>(window_)->SetValue(check == BST_CHECKED);
            break;
        case ControlKind::RadioButton:
            // The toolkit keeps one button of a group checked; unchecking is done by
            // checking another button of the group.
            static_cast<wxRadioButton*>(window_)->SetValue(check == BST_CHECKED);
            break;
        default:
            break;
    }
}

void ButtonPeer::SetText(const std::string& text) {
    WindowPeer::SetText(text);
    // Only a push button's text refits the dialog, and only when its parent has a DialogPeer.
    if (kind_ == ControlKind::PushButton) {
        if (auto* dialog = PeerOf<DialogPeer>(ParentHandle())) {
            dialog->FitLayout();
        }
    }
}

wxSize ButtonPeer::ContentMinSize(const wxSize&) const {
    const wxSize best = window_->GetBestSize();
    // A group box's label sets its width; its height is that of what it frames.
    return kind_ == ControlKind::GroupBox ? wxSize(best.x, 0) : best;
}

void ButtonPeer::UserClick() {
    if (!window_->IsEnabled() || !window_->IsShown()) {
        return;
    }
    switch (kind_) {
        case ControlKind::CheckBox:
            // SetCheck sends nothing itself, so the BN_CLICKED below is the click's one
            // notification.
            SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            break;
        case ControlKind::RadioButton:
            SetCheck(BST_CHECKED);
            break;
        // A group box returns before the notification and so sends nothing.
        case ControlKind::GroupBox:
            return;
        default:
            break;
    }
    NotifyCommand(BN_CLICKED);
}

CreatedControl CreateButtonControl(const ControlRequest& request) {
    const ControlTemplate& control = request.control;
    const wxPoint position(request.pixels.x, request.pixels.y);
    const wxSize size(request.pixels.width, request.pixels.height);
    const wxString label = FromUtf8(control.text);
    wxWindow* window = nullptr;
    switch (control.kind) {
        case ControlKind::PushButton: {
            auto* button = new wxButton(request.parent, wxID_ANY, label, position, size);
            // The template's kDefault style makes this the dialog's default button.
            if ((control.style & kDefault) != 0) {
                button->SetDefault();
            }
            window = button;
            break;
        }
        case ControlKind::CheckBox:
            window = new wxCheckBox(request.parent, wxID_ANY, label, position, size);
            break;
        case ControlKind::RadioButton:
            window = new wxRadioButton(request.parent, wxID_ANY, label, position, size,
                                       request.startsRadioGroup ? wxRB_GROUP : 0);
            break;
        // Every other kind, the group box among them, becomes a static box.
        default:
            window = new wxStaticBox(request.parent, wxID_ANY, label, position, size);
            break;
    }
    return CreatedControl{
        std::make_unique<ButtonPeer>(window, control.kind, request.startsRadioGroup),
        std::make_unique<CButton>()};
}

}  // namespace ui::detail

int CButton::GetCheck() const {
    auto* peer = ui::detail::PeerOf<ui::detail::ButtonPeer>(GetSafeHwnd());
    // Without a peer the button reads as unchecked rather than failing.
    return peer != nullptr ? peer->GetCheck() : BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
    if (auto* peer = ui::detail::PeerOf<ui::detail::ButtonPeer>(GetSafeHwnd())) {
        peer->SetCheck(check);
    }
}
