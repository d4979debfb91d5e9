#include "platform/ui/controls/ip_address_ctrl.h"

#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control_factory.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/typed_text.h"
#include "platform/ui/message_box.h"
#include "platform/ui/toolkit_calls.h"

namespace ui::detail {
namespace {

constexpr int kFieldCount = 4;
constexpr std::size_t kFieldDigits = 3;
constexpr unsigned long kFieldMaximum = 255;

bool IsDigit(wxUniChar character) {
    return character >= '0' && character <= '9';
}

// "." on the main keyboard, or the keypad's decimal key whatever it types in the locale.
bool IsFieldSeparator(const wxKeyEvent& keyDown, wxUniChar character) {
    const int code = keyDown.GetKeyCode();
    return character == '.' || code == WXK_NUMPAD_DECIMAL || code == WXK_NUMPAD_SEPARATOR;
}

bool IsPlain(const wxKeyEvent& key) {
    return key.GetModifiers() == wxMOD_NONE;
}

// The number a field's text stands for; nothing for an empty text or one that is no number.
std::optional<unsigned long> NumberOf(const wxString& text) {
    unsigned long value = 0;
    if (text.empty() || !text.ToULong(&value)) {
        return std::nullopt;
    }
    return value;
}

bool IsDigits(const wxString& text) {
    return std::all_of(text.begin(), text.end(), IsDigit);
}

// Whether a field may hold the text: digits only, at most three, at most 255.
bool FitsField(const wxString& text) {
    return text.length() <= kFieldDigits && IsDigits(text) &&
           NumberOf(text).value_or(0) <= kFieldMaximum;
}

// The four numbers of a whole dotted address ("10.20.30.40"), each of one to three digits;
// nothing for any other text.
std::optional<std::array<unsigned long, kFieldCount>> DottedAddress(const wxString& text) {
    const wxArrayString parts = wxSplit(text, '.', '\0');
    if (parts.size() != kFieldCount) {
        return std::nullopt;
    }
    std::array<unsigned long, kFieldCount> numbers{};
    for (int i = 0; i < kFieldCount; ++i) {
        if (parts[i].length() > kFieldDigits || !IsDigits(parts[i])) {
            return std::nullopt;
        }
        const std::optional<unsigned long> number = NumberOf(parts[i]);
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    return numbers;
}

// "300", "300 and 400", "300, 400 and 500".
std::string Listed(const std::vector<unsigned long>& numbers) {
    std::string listed;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            listed += i + 1 == numbers.size() ? " and " : ", ";
        }
        listed += std::to_string(numbers[i]);
    }
    return listed;
}

// The panel that holds the fields. The keyboard comes into the control in its first field, as
// it does into the desktop's address controls, whichever way the user tabbed.
class IpAddressPanel : public wxPanel {
public:
    IpAddressPanel(wxWindow* parent, const wxPoint& position, const wxSize& size)
        : wxPanel(parent, wxID_ANY, position, size, wxTAB_TRAVERSAL | wxBORDER_SUNKEN) {}
    void SetFirstField(wxTextCtrl* field) { firstField_ = field; }
    void SetFocus() override {
        if (firstField_ == nullptr || !firstField_->IsEnabled()) {
            wxPanel::SetFocus();
            return;
        }
        firstField_->SetFocus();
        firstField_->SelectAll();
    }

private:
    wxTextCtrl* firstField_ = nullptr;
};

}  // namespace

class IpAddressPeer : public WindowPeer {
public:
    IpAddressPeer(wxWindow* panel, std::array<wxTextCtrl*, kFieldCount> fields)
        : WindowPeer(panel), fields_(fields) {}
    bool IsControl(ControlKind kind) const override { return kind == ControlKind::IpAddress; }

    void Connect() override {
        const HWND self = Self();
        for (int index = 0; index < kFieldCount; ++index) {
            fields_[index]->Bind(wxEVT_KEY_DOWN, [self, index](wxKeyEvent& event) {
                auto* peer = PeerOf<IpAddressPeer>(self);
                if (peer == nullptr || !peer->OnKeyDown(index, event)) {
                    event.Skip();
                }
            });
            fields_[index]->Bind(wxEVT_TEXT_PASTE, [self, index](wxClipboardTextEvent& event) {
                auto* peer = PeerOf<IpAddressPeer>(self);
                if (peer == nullptr || !peer->OnPaste(index)) {
                    event.Skip();
                }
            });
            // Whatever comes in by another way (a middle click's paste, a drop, an input
            // method's text) and leaves a text that the field cannot hold is taken as pasted.
            GuardInsertions(
                *fields_[index], [](const wxString& after) { return !FitsField(after); },
                [self, index](const RefusedInsertion& refused) {
                    auto* peer = PeerOf<IpAddressPeer>(self);
                    return peer != nullptr &&
                           peer->TakePasted(index, refused.text, refused.from, refused.to);
                });
        }
    }

    std::string GetText() const override {
        std::array<BYTE, kFieldCount> bytes{};
        Read(bytes);
        return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
               std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
    }
    void SetText(const std::string&) override {}

    void Write(const std::array<BYTE, kFieldCount>& bytes) {
        for (int i = 0; i < kFieldCount; ++i) {
            fields_[i]->ChangeValue(wxString::Format("%u", static_cast<unsigned>(bytes[i])));
        }
    }
    int Read(std::array<BYTE, kFieldCount>& bytes) const {
        int filled = 0;
        for (int i = 0; i < kFieldCount; ++i) {
            const std::optional<unsigned long> value = NumberOf(fields_[i]->GetValue());
            if (value) {
                ++filled;
            }
            bytes[i] = static_cast<BYTE>(std::min(value.value_or(0), kFieldMaximum));
        }
        return filled;
    }
    void Clear() {
        for (wxTextCtrl* field : fields_) {
            field->ChangeValue(wxString());
        }
    }

private:
    enum class Landing { kStart, kEnd, kWholeText };

    // The key pressed in field `index`; answers true when the control took it, false to leave it
    // to the field.
    bool OnKeyDown(int index, wxKeyEvent& key) {
        wxTextCtrl& field = *fields_[index];
        // While an input method composes, the key is its own: what it puts in is taken as
        // pasted, and a composition it drops leaves nothing pending.
        if (!field.IsEditable() || Composing(field)) {
            return false;
        }
        long from = 0;
        long to = 0;
        field.GetSelection(&from, &to);
        const bool atStart = from == to && field.GetInsertionPoint() == 0;
        const bool atEnd = from == to && field.GetInsertionPoint() == field.GetLastPosition();
        switch (key.GetKeyCode()) {
            case WXK_RIGHT:
            case WXK_NUMPAD_RIGHT:
                return IsPlain(key) && atEnd && MoveTo(index + 1, Landing::kStart);
            case WXK_LEFT:
            case WXK_NUMPAD_LEFT:
                return IsPlain(key) && atStart && MoveTo(index - 1, Landing::kEnd);
            case WXK_BACK:
                return IsPlain(key) && atStart && MoveTo(index - 1, Landing::kEnd);
            default:
                break;
        }
        const std::optional<wxUniChar> character = TypedCharacter(key);
        if (!character) {
            return false;
        }
        if (IsFieldSeparator(key, *character)) {
            // An empty field stays where it is, so that ".." skips no field.
            if (!field.IsEmpty()) {
                MoveTo(index + 1, Landing::kWholeText);
            }
            return true;
        }
        if (IsDigit(*character)) {
            TypeDigit(index, *character);
            return true;
        }
        wxBell();
        return true;
    }

    // Puts the keyboard into field `index`, if there is one.
    bool MoveTo(int index, Landing landing) {
        if (index < 0 || index >= kFieldCount) {
            return false;
        }
        wxTextCtrl& field = *fields_[index];
        field.SetFocus();
        switch (landing) {
            case Landing::kStart:
                field.SetInsertionPoint(0);
                break;
            case Landing::kEnd:
                field.SetInsertionPointEnd();
                break;
            case Landing::kWholeText:
                field.SelectAll();
                break;
        }
        return true;
    }

    // A digit typed in field `index`: it replaces the selection, or goes in at the insertion
    // point; past the end of a full field, it goes on into the next field.
    void TypeDigit(int index, wxUniChar digit) {
        wxTextCtrl& field = *fields_[index];
        long from = 0;
        long to = 0;
        field.GetSelection(&from, &to);
        if (PutDigits(index, wxString(digit), from, to)) {
            return;
        }
        const bool atEnd = from == to && field.GetInsertionPoint() == field.GetLastPosition();
        if (atEnd && MoveTo(index + 1, Landing::kWholeText)) {
            TypeDigit(index + 1, digit);
        } else {
            wxBell();
        }
    }

    // Ctrl+V, Shift+Insert or the field's menu: answers false to leave a paste without text to
    // the field.
    bool OnPaste(int index) {
        wxTextCtrl& field = *fields_[index];
        const std::optional<wxString> pasted = field.IsEditable() ? ClipboardText() : std::nullopt;
        if (!pasted) {
            return false;
        }
        long from = 0;
        long to = 0;
        field.GetSelection(&from, &to);
        TakePasted(index, *pasted, from, to);
        return true;
    }

    // Text pasted (or dropped) into field `index` over its characters `from` up to `to`. What
    // surrounds it on its line is left out. A whole dotted address fills the four fields;
    // digits go in as typed ones do; anything else is refused as a whole. Answers whether the
    // text was taken.
    bool TakePasted(int index, const wxString& text, long from, long to) {
        const wxString pasted = wxString(text).Trim(true).Trim(false);
        if (const auto address = DottedAddress(pasted)) {
            FillAddress(*address);
            return true;
        }
        if (!pasted.empty() && IsDigits(pasted) && PutDigits(index, pasted, from, to)) {
            return true;
        }
        wxBell();
        return false;
    }

    // Digits that replace the characters `from` up to `to` of field `index`; a number above 255
    // becomes 255, and the user is told. Answers false, and leaves the field as it is, when the
    // field would hold more than three digits.
    bool PutDigits(int index, const wxString& digits, long from, long to) {
        wxTextCtrl& field = *fields_[index];
        const wxString text = field.GetValue();
        const wxString after = text.substr(0, from) + digits + text.substr(to);
        if (after.length() > kFieldDigits) {
            return false;
        }
        const unsigned long value = NumberOf(after).value_or(0);
        if (value <= kFieldMaximum) {
            field.Replace(from, to, digits);
            field.SetInsertionPoint(from + static_cast<long>(digits.length()));
            return true;
        }
        field.ChangeValue(wxString::Format("%lu", kFieldMaximum));
        field.SetInsertionPointEnd();
        TellAboveMaximum({value}, field);
        return true;
    }

    // A whole address: the four fields take its numbers, each above 255 as 255, and the keyboard,
    // when it is in the control, goes to the end of the last field, as after typing it.
    void FillAddress(const std::array<unsigned long, kFieldCount>& numbers) {
        std::array<BYTE, kFieldCount> bytes{};
        std::vector<unsigned long> aboveMaximum;
        for (int i = 0; i < kFieldCount; ++i) {
            if (numbers[i] > kFieldMaximum) {
                aboveMaximum.push_back(numbers[i]);
            }
            bytes[i] = static_cast<BYTE>(std::min(numbers[i], kFieldMaximum));
        }
        Write(bytes);
        wxTextCtrl& last = *fields_[kFieldCount - 1];
        const bool focused =
            std::find(fields_.begin(), fields_.end(), wxWindow::FindFocus()) != fields_.end();
        if (focused) {
            MoveTo(kFieldCount - 1, Landing::kEnd);
        }
        if (!aboveMaximum.empty()) {
            TellAboveMaximum(aboveMaximum, last);
        }
    }

    // The message box takes the keyboard; a field that had it gets it back, at its end.
    void TellAboveMaximum(const std::vector<unsigned long>& values, wxTextCtrl& field) const {
        const bool focused = wxWindow::FindFocus() == &field;
        const std::string maximum = std::to_string(kFieldMaximum);
        const std::string text =
            values.size() == 1 ? Listed(values) + " is too large for a part of an IP address.\n" +
                                     "Each part is a number from 0 to " + maximum +
                                     ", so the part now holds " + maximum + "."
                               : Listed(values) + " are too large for parts of an IP address.\n" +
                                     "Each part is a number from 0 to " + maximum +
                                     ", so these parts now hold " + maximum + ".";
        MessageBox(Self(), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
        if (focused) {
            field.SetFocus();
            field.SetInsertionPointEnd();
        }
    }

    std::array<wxTextCtrl*, kFieldCount> fields_;
};

CreatedControl CreateIpAddressControl(const ControlRequest& request) {
    const wxSize size(request.pixels.width, request.pixels.height);
    auto* panel =
        new IpAddressPanel(request.parent, wxPoint(request.pixels.x, request.pixels.y), size);
    // Four equal fields with a dot between each two.
    const int dotWidth = 4;
    const int fieldWidth = (size.x - 4 - 3 * dotWidth) / kFieldCount;
    const int height = panel->GetClientSize().y;
    std::array<wxTextCtrl*, kFieldCount> fields{};
    int x = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        fields[i] = new TextField(panel, wxID_ANY, wxString(), wxPoint(x, 0),
                                  wxSize(fieldWidth, height), wxTE_CENTRE | wxBORDER_NONE);
        x += fieldWidth;
        if (i + 1 < kFieldCount) {
            new wxStaticText(panel, wxID_ANY, ".", wxPoint(x, 0), wxSize(dotWidth, height),
                             wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
            x += dotWidth;
        }
    }
    panel->SetFirstField(fields[0]);
    return CreatedControl{std::make_unique<IpAddressPeer>(panel, fields),
                          std::make_unique<CIPAddressCtrl>()};
}

}  // namespace ui::detail

using ui::detail::IpAddressPeer;
using ui::detail::PeerOf;

void CIPAddressCtrl::SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3) {
    if (auto* peer = PeerOf<IpAddressPeer>(GetSafeHwnd())) {
        peer->Write({field0, field1, field2, field3});
    }
}

int CIPAddressCtrl::GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const {
    std::array<BYTE, 4> bytes{};
    int filled = 0;
    if (auto* peer = PeerOf<IpAddressPeer>(GetSafeHwnd())) {
        filled = peer->Read(bytes);
    }
    field0 = bytes[0];
    field1 = bytes[1];
    field2 = bytes[2];
    field3 = bytes[3];
    return filled;
}

void CIPAddressCtrl::ClearAddress() {
    if (auto* peer = PeerOf<IpAddressPeer>(GetSafeHwnd())) {
        peer->Clear();
    }
}

BOOL CIPAddressCtrl::IsBlank() const {
    BYTE b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    return GetAddress(b0, b1, b2, b3) == 0 ? TRUE : FALSE;
}
