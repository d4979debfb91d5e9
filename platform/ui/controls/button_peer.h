// Peer of push buttons, check boxes, radio buttons and group boxes. Internal; UI thread.
#pragma once

#include "platform/ui/window_peer.h"

namespace ui::detail {

class ButtonPeer : public WindowPeer {
public:
    ButtonPeer(wxWindow* window, ControlKind kind);
    void Connect() override;
    bool IsControl(ControlKind kind) const override { return kind == kind_; }
    // A push button's size follows its text: a shorter text gives back the room a longer one
    // took.
    void SetText(const std::string& text) override;
    wxSize ContentMinSize(const wxSize& planned) const override;

    int GetCheck() const;
    void SetCheck(int check);
    // What a user's click does: toggles a check box, checks a radio button, then BN_CLICKED.
    // A disabled or hidden control takes no click.
    void UserClick();

private:
    ControlKind kind_;
};

}  // namespace ui::detail
