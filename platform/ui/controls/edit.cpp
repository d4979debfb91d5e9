#include "platform/ui/controls/edit.h"

#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>

#include "platform/ascii.h"
#include "platform/ui/control_factory.h"
#include "platform/ui/controls/edit_peer.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/typed_text.h"

namespace ui::detail {
namespace {

constexpr std::size_t kNumberFieldDigits = 5;

// The room a field needs around its text: its margins across, its whole height. Measured as
// the field is made: the toolkit answers from the size a field has once it has one, so later
// answers grow with every resize.
wxSize MeasureFrame(wxTextCtrl& field) {
    if (field.IsMultiLine()) {
        return wxSize(0, 0);
    }
    constexpr int kWideText = 1000;  // wider than any least width the field may have
    return wxSize(field.GetSizeFromTextSize(kWideText).x - kWideText, field.GetBestSize().y);
}

}  // namespace

EditPeer::EditPeer(wxTextCtrl* window, std::uint32_t style)
    : WindowPeer(window),
      digitsOnly_((style & kNumber) != 0),
      upperCase_((style & kUpperCase) != 0),
      accepted_(ToUtf8(window->GetValue())),
      frame_(MeasureFrame(*window)) {}

wxTextCtrl* EditPeer::Text() const {
    return static_cast<wxTextCtrl*>(window_);
}

void EditPeer::Connect() {
    const HWND self = Self();
    // What the field refuses never reaches it, so that it keeps its text and selection (and a
    // drag's source its text); the check after each change below stays for a toolkit without
    // the guard. Text the program sets is not judged.
    const auto refuses = [self](const wxString& after) {
        auto* peer = PeerOf<EditPeer>(self);
        return peer != nullptr && !peer->changingFromCode_ && peer->Refuses(after);
    };
    FilterTypedCharacters(*Text(), refuses);
    FilterPastes(*Text(), refuses);
    window_->Bind(wxEVT_TEXT, [self](wxCommandEvent&) {
        if (auto* peer = PeerOf<EditPeer>(self)) {
            peer->OnUserChange();
        }
    });
    GuardInsertions(*Text(), refuses, [](const RefusedInsertion&) {
        wxBell();
        return false;
    });
    window_->Bind(wxEVT_KILL_FOCUS, [self](wxFocusEvent& event) {
        event.Skip();
        if (auto* peer = PeerOf<EditPeer>(self)) {
            peer->UserLeave();
        }
    });
}

std::string EditPeer::Adjusted(const std::string& text) const {
    if (!upperCase_) {
        return text;
    }
    // ASCII letters only, whatever the locale: the bytes of other characters (UTF-8) are no
    // characters of their own, and under tr_TR the C library would leave "i" as it is.
    return platform::ToUpperAscii(text);
}

bool EditPeer::Refuses(const wxString& shownAfter) const {
    const std::string typed = accepted_.BytesAfterEdit(shownAfter);
    const bool hasNonDigit =
        std::any_of(typed.begin(), typed.end(), [](unsigned char c) { return !std::isdigit(c); });
    const bool tooLong = limit_ != 0 && shownAfter.length() > limit_;
    return (digitsOnly_ && hasNonDigit) || tooLong;
}

void EditPeer::OnUserChange() {
    if (changingFromCode_) {
        return;
    }
    if (Refuses(Text()->GetValue())) {
        ShowAccepted();
        wxBell();
        return;
    }
    accepted_ = ShownText(Adjusted(accepted_.BytesAfterEdit(Text()->GetValue())));
    // Upper case, or bytes that read as other characters now that the edit joined them.
    if (accepted_.Shown() != Text()->GetValue()) {
        ShowAccepted();
    }
    NotifyCommand(EN_CHANGE);
}

void EditPeer::ShowAccepted() {
    const long insertion = Text()->GetInsertionPoint();
    changingFromCode_ = true;
    Text()->ChangeValue(accepted_.Shown());
    changingFromCode_ = false;
    Text()->SetInsertionPoint(std::min<long>(insertion, Text()->GetLastPosition()));
}

std::string EditPeer::GetText() const {
    return accepted_.BytesAfterEdit(Text()->GetValue());
}

void EditPeer::SetText(const std::string& text) {
    accepted_ = ShownText(Adjusted(text));
    changingFromCode_ = true;
    Text()->ChangeValue(accepted_.Shown());
    changingFromCode_ = false;
    ContentChanged();
    // Setting the text is a change like any other: the dialog hears of it.
    NotifyCommand(EN_CHANGE);
}

wxSize EditPeer::ContentMinSize(const wxSize&) const {
    if (Text()->IsMultiLine()) {
        return wxSize(0, 0);
    }
    // A number field shows at least a five-digit number (a port, a count), any field at
    // least a character. What it holds never widens it: a longer text scrolls in the field,
    // as the template's automatic scrolling has it, so that the dialog keeps its layout.
    const wxString widest = digitsOnly_ ? wxString(kNumberFieldDigits, '0') : wxString("0");
    const wxSize text = Text()->GetTextExtent(widest);
    return wxSize(text.x + frame_.x, frame_.y);
}

void EditPeer::SetSelection(int start, int end) {
    const long last = Text()->GetLastPosition();
    if (start < 0) {
        const long insertion = Text()->GetInsertionPoint();
        Text()->SetSelection(insertion, insertion);
        return;
    }
    const long from = std::min<long>(start, last);
    const long to = end < 0 ? last : std::min<long>(end, last);
    Text()->SetSelection(from, to);
}

void EditPeer::GetSelection(int& start, int& end) const {
    long from = 0;
    long to = 0;
    Text()->GetSelection(&from, &to);
    start = static_cast<int>(from);
    end = static_cast<int>(to);
}

void EditPeer::ReplaceSelection(const std::string& text) {
    long from = 0;
    long to = 0;
    Text()->GetSelection(&from, &to);
    const std::string inserted = Adjusted(text);
    accepted_ = ShownText(accepted_.BytesAfterReplace(static_cast<std::size_t>(from),
                                                      static_cast<std::size_t>(to), inserted));
    changingFromCode_ = true;
    Text()->ChangeValue(accepted_.Shown());
    changingFromCode_ = false;
    Text()->SetInsertionPoint(from + static_cast<long>(FromUtf8(inserted).length()));
    NotifyCommand(EN_CHANGE);
}

void EditPeer::SetReadOnly(bool readOnly) {
    Text()->SetEditable(!readOnly);
}

void EditPeer::UserType(const std::string& text) {
    if (!Text()->IsEnabled() || !Text()->IsEditable()) {
        return;
    }
    changingFromCode_ = true;
    Text()->ChangeValue(FromUtf8(text));
    changingFromCode_ = false;
    Text()->SetInsertionPointEnd();
    OnUserChange();
}

void EditPeer::UserLeave() {
    NotifyCommand(EN_KILLFOCUS);
}

CreatedControl CreateEditControl(const ControlRequest& request) {
    const std::uint32_t style = request.control.style;
    long wxStyle = 0;
    if ((style & kReadOnly) != 0) {
        wxStyle |= wxTE_READONLY;
    }
    if ((style & kAlignRight) != 0) {
        wxStyle |= wxTE_RIGHT;
    } else if ((style & kAlignCenter) != 0) {
        wxStyle |= wxTE_CENTRE;
    }
    if ((style & kBorder) == 0) {
        wxStyle |= wxBORDER_NONE;
    }
    if ((style & kPassword) != 0) {
        wxStyle |= wxTE_PASSWORD;
    }
    auto* text = new TextField(request.parent, wxID_ANY, FromUtf8(request.control.text),
                               wxPoint(request.pixels.x, request.pixels.y),
                               wxSize(request.pixels.width, request.pixels.height), wxStyle);
    return CreatedControl{std::make_unique<EditPeer>(text, style), std::make_unique<CEdit>()};
}

}  // namespace ui::detail

using ui::detail::EditPeer;
using ui::detail::PeerOf;

void CEdit::SetLimitText(UINT maxChars) {
    if (auto* peer = PeerOf<EditPeer>(GetSafeHwnd())) {
        peer->SetLimit(maxChars);
    }
}

UINT CEdit::GetLimitText() const {
    auto* peer = PeerOf<EditPeer>(GetSafeHwnd());
    return peer != nullptr ? peer->Limit() : 0;
}

void CEdit::SetSel(int start, int end, BOOL) {
    if (auto* peer = PeerOf<EditPeer>(GetSafeHwnd())) {
        peer->SetSelection(start, end);
    }
}

void CEdit::GetSel(int& start, int& end) const {
    start = 0;
    end = 0;
    if (auto* peer = PeerOf<EditPeer>(GetSafeHwnd())) {
        peer->GetSelection(start, end);
    }
}

void CEdit::ReplaceSel(const std::string& text) {
    if (auto* peer = PeerOf<EditPeer>(GetSafeHwnd())) {
        peer->ReplaceSelection(text);
    }
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    auto* peer = PeerOf<EditPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return FALSE;
    }
    peer->SetReadOnly(readOnly != FALSE);
    return TRUE;
}
