// Peer of single-line text fields. The field keeps the bytes of its text beside what it shows
// (shown_text.h): a text that is no UTF-8, such as a folder named in another encoding, comes
// back as it was set, and an edit keeps the bytes of what the user left untouched. Internal;
// UI thread.
#pragma once

#include <string>

#include "platform/ui/window_peer.h"

class wxTextCtrl;

namespace ui::detail {

class EditPeer : public WindowPeer {
public:
    EditPeer(wxTextCtrl* window, std::uint32_t style);
    void Connect() override;
    bool IsControl(ControlKind kind) const override { return kind == ControlKind::Edit; }

    std::string GetText() const override;
    void SetText(const std::string& text) override;
    wxSize ContentMinSize(const wxSize& planned) const override;

    void SetLimit(UINT maxChars) { limit_ = maxChars; }
    UINT Limit() const { return limit_; }
    void SetSelection(int start, int end);
    void GetSelection(int& start, int& end) const;
    void ReplaceSelection(const std::string& text);
    void SetReadOnly(bool readOnly);

    // What the user does: types a new text (checked as typed text is) and leaves the field.
    void UserType(const std::string& text);
    void UserLeave();

private:
    wxTextCtrl* Text() const;
    // Whether the field refuses a change that would make it show this text: a non-digit in a
    // digits-only field, more than the limit.
    bool Refuses(const wxString& shownAfter) const;
    // Checks a change the user made; refused changes are taken back.
    void OnUserChange();
    // Shows the accepted text again, the insertion point kept where it can be.
    void ShowAccepted();
    std::string Adjusted(const std::string& text) const;

    bool digitsOnly_;
    bool upperCase_;
    UINT limit_ = 0;
    ShownText accepted_;  // the text after the last accepted change
    bool changingFromCode_ = false;
    wxSize frame_;  // what the field needs around its text (see MeasureFrame)
};

}  // namespace ui::detail
