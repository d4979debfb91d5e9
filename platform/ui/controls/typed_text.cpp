#include "platform/ui/controls/typed_text.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/ui/input_method_commits.h"
#include "platform/ui/toolkit_calls.h"

namespace ui::detail {
namespace {

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;

// A field's text and selection.
struct FieldState {
    wxString text;
    long from = 0;
    long to = 0;

    static FieldState Of(const wxTextCtrl& field) {
        FieldState state{field.GetValue()};
        field.GetSelection(&state.from, &state.to);
        return state;
    }
    void PutBack(wxTextCtrl& field) const {
        if (field.GetValue() != text) {
            field.ChangeValue(text);
        }
        field.SetSelection(from, to);
    }
};

// What a guarded field was before the change that is under way began, and what of its text the
// change deleted. The toolkit makes a change in one go, within the handling of one event, and
// the field's own deletions come before its insertion, so what was before is kept from the
// change's first deletion until the toolkit is done with that event: never longer, as the next
// event (a key that came with it) makes a change of its own.
struct ChangeUnderWay {
    FieldState before;
    long deletedFrom = 0;
    long deletedTo = 0;
};

// What the guard of one field knows beyond the change under way.
struct GuardState {
    std::optional<ChangeUnderWay> change;
    // The change under way is refused and is to be taken back: the toolkit's word that the
    // field's text changed (its selection deleted) stops here.
    bool takingBack = false;
    // The field's text is being put back, which is not judged again.
    bool puttingBack = false;
};

// The text with `inserted` in place of its characters from `from` up to `to`.
wxString Replaced(const wxString& text, long from, long to, const wxString& inserted) {
    const auto length = static_cast<long>(text.length());
    const auto start = static_cast<std::size_t>(std::clamp<long>(std::min(from, to), 0, length));
    const auto end = static_cast<std::size_t>(std::clamp<long>(std::max(from, to), 0, length));
    return text.substr(0, start) + inserted + text.substr(end);
}

}  // namespace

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
    return Replaced(field.GetValue(), from, to, typed);
}

void FilterTypedCharacters(wxTextCtrl& field, RefusesText refuses) {
    field.Bind(wxEVT_KEY_DOWN, [&field, refuses = std::move(refuses)](wxKeyEvent& event) {
        // While an input method composes, the key is its own: what it makes of it is judged as
        // it goes in.
        const std::optional<wxUniChar> character = TypedCharacter(event);
        if (!character || !field.IsEditable() || Composing(field) ||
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

bool GuardInsertions(wxTextCtrl& field, RefusesText refuses, InsertionHandler instead) {
    auto state = std::make_shared<GuardState>();
    TextEditWatch watch;
    watch.deleting = [&field, state](long from, long to) {
        if (state->change) {
            return;
        }
        state->change =
            ChangeUnderWay{FieldState::Of(field), from, to >= 0 ? to : field.GetLastPosition()};
        AfterThisEvent(field, [state] { state->change.reset(); });
    };
    watch.inserting = [&field, state, refuses, instead](const wxString& text, long position) {
        if (state->puttingBack || !refuses(Replaced(field.GetValue(), position, position, text))) {
            return true;
        }
        FieldState before = FieldState::Of(field);
        RefusedInsertion refused{text, position, position};
        if (state->change) {
            before = state->change->before;
            refused.from = state->change->deletedFrom;
            refused.to = state->change->deletedTo;
            state->takingBack = true;
        }
        // The toolkit goes on with its change (the insertion point) once asked.
        AfterThisEvent(field, [&field, state, before, refused, instead] {
            state->takingBack = false;
            state->puttingBack = true;
            before.PutBack(field);
            state->puttingBack = false;
            instead(refused);
        });
        return false;
    };
    // An input method's text is judged before the field hears of it, and a refused one changes
    // nothing there: the input method may still be busy handing it over, and must not be asked to
    // start afresh, as putting the selection back would.
    const bool commitsWatched =
        WatchCommits(field, [&field, refuses, instead](const wxString& text, long from, long to) {
            if (!refuses(Replaced(field.GetValue(), from, to, text))) {
                return true;
            }
            AfterThisEvent(
                field, [instead, refused = RefusedInsertion{text, from, to}] { instead(refused); });
            return false;
        });
    // Bound after the field's other handlers of text events, so that it is asked first.
    field.Bind(wxEVT_TEXT, [state](wxCommandEvent& event) {
        if (!state->takingBack) {
            event.Skip();
        }
    });
    // A refused drop changes nothing in the field; the drag's source waits to learn whether it
    // was taken after all.
    watch.dropping = [&field, refuses = std::move(refuses), instead = std::move(instead)](
                         const wxString& text, long from, long to) -> TakeRefusedDrop {
        if (!refuses(Replaced(field.GetValue(), from, to, text))) {
            return {};
        }
        return [instead, refused = RefusedInsertion{text, from, to}] { return instead(refused); };
    };
    return WatchTextEdits(field, std::move(watch)) && commitsWatched;
}

}  // namespace ui::detail
