/*
 * Base behaviour of a peer: the text is the wx window's label, converted between UTF-8 and wx
 * strings. Notifications are delivered to the parent at once, built from the handles and ID that
 * SetHandles stored.
 */
#include "platform/ui/window_peer.h"

#include <wx/window.h>

#include "platform/ui/dialog_peer.h"
#include "platform/ui/window_table.h"

namespace ui::detail {

std::string WindowPeer::GetText() const {
    return ToUtf8(window_->GetLabel());
}

void WindowPeer::SetText(const std::string& text) {
    window_->SetLabel(FromUtf8(text));
    ContentChanged();
}

wxSize WindowPeer::ContentMinSize(const wxSize&) const {
    return wxSize(0, 0);
}

// Only a side that needs more room refits. Size 80x20 with 100x0 needed refits; the base
// ContentMinSize of 0x0 never does. A parent that is not a dialog peer is left alone.
void WindowPeer::ContentChanged() const {
    const wxSize size = window_->GetSize();
    const wxSize needed = ContentMinSize(size);
    if (needed.x > size.x || needed.y > size.y) {
        if (auto* dialog = PeerOf<DialogPeer>(parent_)) {
            dialog->FitLayout();
        }
    }
}

void WindowPeer::NotifyCommand(UINT code) const {
    Deliver(parent_, Message{WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id_), code),
                             reinterpret_cast<LPARAM>(self_)});
}

void WindowPeer::NotifyParent(NMHDR& header, UINT code) const {
    header.hwndFrom = self_;
    // The cast through intptr_t sign-extends, so ID -1 becomes an all-ones idFrom. The header
    // stays valid because Deliver runs the handler before returning.
    header.idFrom = static_cast<UINT_PTR>(static_cast<std::intptr_t>(id_));
    header.code = code;
    Deliver(parent_, Message{WM_NOTIFY, static_cast<WPARAM>(header.idFrom),
                             reinterpret_cast<LPARAM>(&header)});
}

}  // namespace ui::detail
