/*
 * Builds a multi-line wxTextCtrl (a TextField) for CRichEditCtrl and maps its calls onto the
 * RichEditPeer found through the control's handle. Text that goes in through SetText,
 * ReplaceSelection or StreamIn first passes WithNewlines, so CR LF and a lone CR both become LF.
 * StreamIn collects every piece from the caller's callback into one string before placing it, so
 * the view changes once per stream. The paragraph format is stored on the peer as given, and only
 * its tab stops reach the view. Calls on a control without a peer answer 0 or FALSE, or leave
 * their outputs at zero.
 */
#include "platform/ui/controls/rich_edit_ctrl.h"

#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

#include "platform/ui/control_factory.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/toolkit_calls.h"

namespace ui::detail {
namespace {

// Line ends of any convention become the view's one line end.
std::string WithNewlines(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    // A CR followed by LF consumes both; "a\r\nb\rc\n" becomes "a\nb\nc\n".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            result.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

}  // namespace

class RichEditPeer : public WindowPeer {
public:
    explicit RichEditPeer(wxTextCtrl* text) : WindowPeer(text) {}
    bool IsControl(ControlKind kind) const override { return kind == ControlKind::RichEdit; }

    wxTextCtrl* Text() const { return static_cast<wxTextCtrl*>(window_); }
    std::string GetText() const override { return ToUtf8(Text()->GetValue()); }
    void SetText(const std::string& text) override {
        // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so setting text from code raises no
        // change event.
        Text()->ChangeValue(FromUtf8(WithNewlines(text)));
    }

    void ReplaceSelection(const std::string& text) {
        long from = 0;
        long to = 0;
        // With no selection, from equals to (the insertion point), so Replace becomes a plain
        // insertion there.
        Text()->GetSelection(&from, &to);
        Text()->Replace(from, to, FromUtf8(WithNewlines(text)));
    }

    // A stored copy that GetParaFormat hands back whole; of its fields, only the tab stops are
    // applied to the view.
    PARAFORMAT paragraphFormat;
};

CreatedControl CreateRichEditControl(const ControlRequest& request) {
    const std::uint32_t style = request.control.style;
    long wxStyle = wxTE_MULTILINE | wxTE_RICH2;
    if ((style & kReadOnly) != 0) {
        wxStyle |= wxTE_READONLY;
    }
    // Either horizontal scroll style turns off wrapping, so long lines scroll sideways instead.
    if ((style & kHScroll) != 0 || (style & kAutoHScroll) != 0) {
        wxStyle |= wxHSCROLL | wxTE_DONTWRAP;
    }
    auto* text = new TextField(request.parent, wxID_ANY, FromUtf8(request.control.text),
                               wxPoint(request.pixels.x, request.pixels.y),
                               wxSize(request.pixels.width, request.pixels.height), wxStyle);
    PrepareTextView(*text, (style & kReadOnly) != 0);
    return CreatedControl{std::make_unique<RichEditPeer>(text), std::make_unique<CRichEditCtrl>()};
}

}  // namespace ui::detail

using ui::detail::PeerOf;
using ui::detail::RichEditPeer;

long CRichEditCtrl::GetTextLength() const {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    return peer != nullptr ? peer->Text()->GetLastPosition() : 0;
}

int CRichEditCtrl::GetLineCount() const {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    return peer != nullptr ? peer->Text()->GetNumberOfLines() : 0;
}

void CRichEditCtrl::SetSel(long start, long end) {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return;
    }
    const long last = peer->Text()->GetLastPosition();
    const long from = std::clamp(start, 0L, last);
    // The start is clamped to the text; any negative end means the end of the text, and any other
    // end is clamped between from and last. With last 10, SetSel(12, 3) selects nothing at 10.
    const long to = end < 0 ? last : std::clamp(end, from, last);
    peer->Text()->SetSelection(from, to);
}

void CRichEditCtrl::GetSel(long& start, long& end) const {
    start = 0;
    end = 0;
    if (auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd())) {
        peer->Text()->GetSelection(&start, &end);
    }
}

void CRichEditCtrl::ReplaceSel(const std::string& text, BOOL) {
    if (auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd())) {
        peer->ReplaceSelection(text);
    }
}

long CRichEditCtrl::StreamIn(int format, EDITSTREAM& stream) {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    stream.dwError = 0;
    // dwError is cleared before this check, so a stream that never runs reports no stale error.
    // Without SF_TEXT the callback is never called.
    if (peer == nullptr || stream.pfnCallback == nullptr || (format & SF_TEXT) == 0) {
        return 0;
    }
    std::string received;
    std::vector<BYTE> buffer(kStreamBufferSize);
    for (;;) {
        LONG transferred = 0;
        const DWORD error =
            stream.pfnCallback(stream.dwCookie, buffer.data(), kStreamBufferSize, &transferred);
        if (error != 0) {
            stream.dwError = error;
            break;
        }
        // The callback's count is not trusted beyond the buffer it was given.
        const LONG taken = std::clamp<LONG>(transferred, 0, kStreamBufferSize);
        if (taken == 0) {
            break;
        }
        // Raw bytes are joined before decoding, so a UTF-8 sequence split between two pieces is
        // decoded whole.
        received.append(reinterpret_cast<const char*>(buffer.data()),
                        static_cast<std::size_t>(taken));
    }
    if ((format & SFF_SELECTION) != 0) {
        peer->ReplaceSelection(received);
    } else {
        peer->SetText(received);
    }
    // Counts the decoded characters of the raw stream, before line ends are joined: "a\r\nb"
    // answers 4 although the view receives 3 characters.
    return static_cast<long>(ui::detail::FromUtf8(received).length());
}

BOOL CRichEditCtrl::LineScroll(int lines, int) {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return FALSE;
    }
    peer->Text()->ScrollLines(lines);
    return TRUE;
}

BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly) {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return FALSE;
    }
    peer->Text()->SetEditable(readOnly == FALSE);
    return TRUE;
}

BOOL CRichEditCtrl::IsReadOnly() const {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    // No peer reads as not read-only.
    return peer != nullptr && !peer->Text()->IsEditable() ? TRUE : FALSE;
}

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& format) const {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return 0;
    }
    format = peer->paragraphFormat;
    // Answers the stored mask, which is 0 until SetParaFormat is first called, since PARAFORMAT's
    // dwMask starts at 0.
    return format.dwMask;
}

BOOL CRichEditCtrl::SetParaFormat(const PARAFORMAT& format) {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return FALSE;
    }
    peer->paragraphFormat = format;
    ui::detail::SetTextViewTabs(
        *peer->Text(), (format.dwMask & PFM_TABSTOPS) != 0 ? format.tabStops : std::vector<int>{});
    return TRUE;
}

int CRichEditCtrl::GetTextWidth(const std::string& text) const {
    auto* peer = PeerOf<RichEditPeer>(GetSafeHwnd());
    // Measured with the view's own font, as one line.
    return peer != nullptr ? peer->Text()->GetTextExtent(ui::detail::FromUtf8(text)).x : 0;
}
