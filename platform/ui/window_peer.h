// A peer drives one kind of wx window on behalf of the framework: it turns the window's
// text into the wx window's label or value, and the wx window's events into the control
// notifications that the parent dialog's message map receives. Internal; UI thread only.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <string>

#include "platform/ui/dialog_template.h"
#include "platform/ui/shown_text.h"
#include "platform/ui/win_types.h"

class wxWindow;

namespace ui::detail {

class WindowPeer {
public:
    explicit WindowPeer(wxWindow* window) : window_(window) {}
    virtual ~WindowPeer() = default;
    WindowPeer(const WindowPeer&) = delete;
    WindowPeer& operator=(const WindowPeer&) = delete;

    wxWindow* Window() const { return window_; }
    // Filled in once the window is in the window table.
    void SetHandles(HWND self, HWND parent, int id) {
        self_ = self;
        parent_ = parent;
        id_ = id;
    }
    HWND Self() const { return self_; }
    HWND ParentHandle() const { return parent_; }
    int Id() const { return id_; }

    // Binds the wx window's events; called once the handles are known. Event handlers
    // find their peer again by handle, so an event of a window that is no longer in the
    // table goes nowhere.
    virtual void Connect() {}

    virtual std::string GetText() const;
    // Sets the text; a control whose new text needs more room than it has makes its dialog
    // fit the layout again, so that the control grows rather than clips its text.
    virtual void SetText(const std::string& text);
    // The least size in pixels that the toolkit needs to show the control's content; 0 for a
    // side on which the content sets no bound. `planned` is the size that the template gives.
    virtual wxSize ContentMinSize(const wxSize& planned) const;
    // After a change of content: lets the dialog fit its layout again when the control has
    // become too small for it.
    void ContentChanged() const;
    // The kind of control the peer drives; dialogs and plain windows answer nothing.
    virtual bool IsControl(ControlKind) const { return false; }

protected:
    // Sends WM_COMMAND with this control's ID and the code to the parent at once.
    void NotifyCommand(UINT code) const;
    // Sends WM_NOTIFY with a record that starts with an NMHDR to the parent at once.
    void NotifyParent(NMHDR& header, UINT code) const;

    wxWindow* window_;

private:
    HWND self_ = nullptr;
    HWND parent_ = nullptr;
    int id_ = 0;
};

// The peer of a live window, if it is of type P.
template <class P>
P* PeerOf(HWND handle);

}  // namespace ui::detail

#include "platform/ui/window_table.h"

template <class P>
P* ui::detail::PeerOf(HWND handle) {
    WindowRecord* record = FindWindow(handle);
    return record != nullptr ? dynamic_cast<P*>(record->peer.get()) : nullptr;
}
