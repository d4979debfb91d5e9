// Peer of push buttons, check boxes, radio buttons and group boxes. Internal; UI thread.
#pragma once

#include "platform/ui/window_peer.h"

namespace ui::detail {

class ButtonPeer : public WindowPeer {
public:
    // `startsGroup`: a radio button that starts a group of radio buttons.
    ButtonPeer(wxWindow* window, ControlKind kind, bool startsGroup = false);
    void Connect() override;
    bool IsControl(ControlKind kind) const override { return kind == kind_; }
    // A push button's size follows its text: a shorter text gives back the room a longer one
    // took.
    void SetText(const std::string& text) override;
    wxSize ContentMinSize(const wxSize& planned) const override;

    // Whether the radio button starts a group: the group runs from it up to the next radio
    // button that starts one, or the next control of another kind.
    bool StartsGroup() const { return startsGroup_; }

    int GetCheck() const;
    void SetCheck(int check);
    // What a user's click does: toggles a check box, checks a radio button, then BN_CLICKED.
    // A disabled or hidden control takes no click.
    void UserClick();

private:
    ControlKind kind_;
    bool startsGroup_;
};

}  // namespace ui::detail
