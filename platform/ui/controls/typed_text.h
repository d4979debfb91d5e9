// What a key typed into a text field would make of it, decided as the key goes down, before the
// toolkit's field takes it: a field that refuses the character (or a paste) keeps its text and
// its selection as they were, as the desktop's fields do; left to the toolkit, the field would
// drop its selection before it is asked about the character. Shared by every field that
// filters what it takes. Internal; UI thread only.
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
void FilterTypedCharacters(wxTextCtrl& field, RefusesText refuses);
void FilterPastes(wxTextCtrl& field, RefusesText refuses);

}  // namespace ui::detail
