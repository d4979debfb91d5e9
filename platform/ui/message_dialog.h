// The dialog that shows a message box: the toolkit's generic message dialog, made at least as
// wide as its title bar needs to show the caption whole, with its text kept to a comfortable
// width and within the screen. A line wider than that breaks (message_text_wrap.h); a text too
// tall for the screen scrolls inside the box, which stays on the screen. An extended message
// (below the message, which the toolkit then sets in a larger bold face) is text of the box as
// the message is: its lines break, each in its own face, and it scrolls with the message. A
// message that fits keeps the look the toolkit gives it, with its empty lines where they stand,
// the ones that open it too. Internal to the framework (it includes the toolkit).
// Thread-safety: UI thread only, as every window.
#pragma once

#include <wx/msgdlg.h>

// The generic dialog's header needs the base class first.
#include <wx/generic/msgdlgg.h>

#include <vector>

namespace ui::detail {

class MessageDialog : public wxGenericMessageDialog {
public:
    using wxGenericMessageDialog::wxGenericMessageDialog;

    // Made and shown as the toolkit's box is, but a box whose text scrolls is only as wide as
    // its content: the toolkit widens a box to half as much again as it is high, which would
    // take a tall box past the screen's edges.
    int ShowModal() override;

protected:
    // Called once the text's lines are made, before the buttons and the fitting.
    void AddMessageDialogDetails(wxSizer* sizer) override;

private:
    // The widest and the tallest a box's text may be on this desktop, in pixels.
    static int MaxTextWidth(const wxWindow& window);
    static int MaxTextHeight(const wxWindow& window);

    int TitleBarWidth() const;
    // Breaks the text's lines that are too wide, the extended message's too; answers the sizer
    // in `top` that holds them all, if any.
    wxSizer* WrapTextLines(wxSizer& top);
    // Moves the text's lines from `lines` into a window of their own that scrolls.
    void ScrollText(wxSizer& top, wxSizer& lines);

    // The lines of the message that hold something, then those of the extended message, in
    // order: one label each.
    std::vector<wxString> textLines_;
    bool textScrolls_ = false;
};

}  // namespace ui::detail
