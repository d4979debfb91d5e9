#include "platform/ui/controls/typed_text.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

#include "platform/ui/toolkit_calls.h"

namespace ui::detail {
namespace {

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;

// The text that a paste would put into a field, when the clipboard holds text.
std::optional<wxString> ClipboardText() {
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        return std::nullopt;
    }
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) {
        return std::nullopt;
    }
    return data.GetText();
}

}  // namespace

std::optional<wxUniChar> TypedCharacter(const wxKeyEvent& keyDown) {
    if ((keyDown.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_META)) != 0) {
        return std::nullopt;
    }
    // A key-down event names the key unshifted; its raw code is what the key types.
    const char32_t character = CharacterOfKeyValue(keyDown.GetRawKeyCode());
    if (character < kFirstPrintable || character == kDelete) {
        return std::nullopt;
    }
    return wxUniChar(static_cast<wxUint32>(character));
}

wxString TextAfterTyping(const wxTextCtrl& field, const wxString& typed) {
    long from = 0;
    long to = 0;
    field.GetSelection(&from, &to);
    const wxString text = field.GetValue();
    const auto start = static_cast<std::size_t>(std::min(from, to));
    const auto end = std::min(static_cast<std::size_t>(std::max(from, to)), text.length());
    return text.substr(0, start) + typed + text.substr(end);
}

void FilterTypedCharacters(wxTextCtrl& field, RefusesText refuses) {
    field.Bind(wxEVT_KEY_DOWN, [&field, refuses = std::move(refuses)](wxKeyEvent& event) {
        const std::optional<wxUniChar> character = TypedCharacter(event);
        if (!character || !field.IsEditable() ||
            !refuses(TextAfterTyping(field, wxString(*character)))) {
            event.Skip();
            return;
        }
        wxBell();
    });
}

void FilterPastes(wxTextCtrl& field, RefusesText refuses) {
    field.Bind(wxEVT_TEXT_PASTE, [&field,
                                  refuses = std::move(refuses)](wxClipboardTextEvent& event) {
        const std::optional<wxString> pasted = field.IsEditable() ? ClipboardText() : std::nullopt;
        if (!pasted || !refuses(TextAfterTyping(field, *pasted))) {
            event.Skip();
            return;
        }
        wxBell();
    });
}

}  // namespace ui::detail
