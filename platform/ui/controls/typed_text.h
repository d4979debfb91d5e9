// What a key typed into a text field would make of it, decided as the key goes down, before the
// toolkit's field takes it: a field that refuses the character (or a paste) keeps its text and
// its selection as they were, as the desktop's fields do; left to the toolkit, the field would
// drop its selection before it is asked about the character. For what comes in by other ways
// (a middle click's paste, a drop, an input method's text), a guard that judges each insertion
// before it reaches the field. Shared by every field that filters what it takes. Internal; UI
// thread only.
#pragma once

#include <wx/string.h>

#include <functional>
#include <optional>

class wxKeyEvent;
class wxTextCtrl;

namespace ui::detail {

// The character that the pressed key (a key-down event) types into a field; nothing for a key
// that types none: a control key, a shortcut with Ctrl or Alt, a key that moves or deletes.
std::optional<wxUniChar> TypedCharacter(const wxKeyEvent& keyDown);

// The field's text once `typed` replaced its selection (or went in at the insertion point).
wxString TextAfterTyping(const wxTextCtrl& field, const wxString& typed);

// Answers whether the field must refuse an edit that would leave this text in it.
using RefusesText = std::function<bool(const wxString& after)>;

// Asks `refuses` before a character typed into the field, and before a paste into it, reaches
// it. A refused one goes no further: the field keeps its text and selection, and the bell rings.
// While an input method composes in a guarded field (after a dead key, say), a key is left to
// it: it puts in what it composed, which the guard judges, or drops it, so that nothing stays
// pending.
void FilterTypedCharacters(wxTextCtrl& field, RefusesText refuses);
void FilterPastes(wxTextCtrl& field, RefusesText refuses);

// The text that a paste would put into a field, when the clipboard holds text.
std::optional<wxString> ClipboardText();

// An insertion that a guarded field refused: its text, and the characters from `from` up to
// `to` that it was to replace in the field's text as it stands again.
struct RefusedInsertion {
    wxString text;
    long from = 0;
    long to = 0;
};
// What the field makes of a refused insertion; answers whether it took the text after all, in
// a way of its own.
using InsertionHandler = std::function<bool(const RefusedInsertion&)>;

// Asks `refuses` before any text goes into the field, whichever way it comes, except the field's
// own putting back. A refused text goes no further. An input method's text is asked about
// before the field hears of it: refused, it changes nothing of the field, its selection neither,
// and leaves the input method undisturbed. A text that comes otherwise (a middle click's paste
// deletes the selection first) is asked about as it goes in, and the field gets back the text and
// selection it had before the change that brought it. Once the toolkit is done with the event
// that brought the text, `instead` is called with what was refused. Only that change is undone:
// edits that came before it or after it stand, also when their keys arrived together. The handlers
// of the field's text events (wxEVT_TEXT) that were bound before the guard never hear of a change
// that is taken back. A refused drop leaves the field as it was and its source learns whether
// `instead` took the text: one that was not taken stays where it came from, even when it was moved.
// Text moved within the field is judged on what the field holds after the move, and comes to
// `instead` as the characters between its old place and its new one. Answers false where the
// toolkit offers no such guard.
bool GuardInsertions(wxTextCtrl& field, RefusesText refuses, InsertionHandler instead);

}  // namespace ui::detail
