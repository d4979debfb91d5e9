// The few calls into the toolkit's own library (GTK) that wx does not offer: a text view
// with a margin and without a text cursor, the folder chooser's folder as the bytes that
// name it in the file system, the character that a pressed key types, a word on each edit
// of a field (and on each drop onto it) before it happens, whether an input method is
// composing in a field or takes the key under way, and work done as soon as the event under way has
// been handled. They are looked up where the toolkit is loaded rather than linked, so that the
// framework needs none of the toolkit's headers; a toolkit without them makes each call do nothing
// (work after an event then waits until the event loop is idle). For tests: a watch on the
// toolkit's critical and warning messages, which it prints to the error output. Internal; UI thread
// only, except the watch, which is thread-safe.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CWnd;
class wxDirDialog;
class wxString;
class wxTextCtrl;
class wxWindow;

namespace ui::detail {

// Gives a multi-line text control a small margin inside its border, so that its text does not
// touch it, and hides the text cursor of a read-only one (its view still scrolls and selects).
void PrepareTextView(wxTextCtrl& text, bool readOnly);
// Puts the tab stops of a multi-line text control at these pixels from the text's left edge
// (rising; beyond the last one the distance between the last two repeats); none brings back the
// toolkit's own.
void SetTextViewTabs(wxTextCtrl& text, const std::vector<int>& stops);

// The folder chooser's folder by the bytes of its name. wx hands a folder name over only as
// UTF-8 (and one that is not as an empty text); these keep a name in another encoding whole.
// Opening at a folder answers false, and the chooser's folder nothing, where the toolkit
// offers no such call.
bool OpenChooserAt(wxDirDialog& chooser, const std::string& folder);
std::optional<std::string> ChooserFolder(wxDirDialog& chooser);

// The character that a key types, by the toolkit's value of the pressed key (what a key event
// carries as its raw code: shift and the keypad's lock already applied); 0 for a key that types
// none, and where the toolkit offers no such call.
char32_t CharacterOfKeyValue(unsigned keyValue);

// Runs `then` as soon as the toolkit is done with the event it is handling (a key, a click, a
// drop), before it takes up the next; nothing runs once the window is gone. wx's CallAfter waits
// until the event loop is idle, which comes only after every event that arrived together (keys
// typed while the program was busy) has been handled.
void AfterThisEvent(wxWindow& window, std::function<void()> then);

// Whether a field that refused a drop took the text in a way of its own after all; called once
// the toolkit is done with the drop.
using TakeRefusedDrop = std::function<bool()>;

// What a single-line field is asked before its text changes, whichever way the change comes:
// typed, pasted by any means, dropped, put in by an input method or by the program. Positions
// count characters.
struct TextEditWatch {
    // Before `text` goes in at `position`; answering false keeps it out, and the field as it is.
    std::function<bool(const wxString& text, long position)> inserting;
    // Before the characters from `from` up to `to` (-1: the end of the text) go.
    std::function<void(long from, long to)> deleting;
    // Before a drop puts `text` in place of the characters from `from` up to `to` (where they
    // are equal, between two), ahead of `inserting`. Answering nothing lets it in. Answering a
    // function keeps the field as it is and holds the drop until the function has said whether
    // the field took the text after all: only then does the drag's source learn whether the drop
    // succeeded, and so whether to delete the text at its end, as a move does.
    // Text moved within the field comes as what the move makes of the characters between the
    // text's old place and its new one, so that the move is judged on its result. Let in, it is
    // made in one change (the program hears of no text between, and the insertion point stays
    // where the text was, as after the toolkit's own move); taken or not, nothing is left for
    // the source to delete.
    std::function<TakeRefusedDrop(const wxString& text, long from, long to)> dropping;
};
// Watches the field's edits for as long as it lives; false where the toolkit offers no watch.
bool WatchTextEdits(wxTextCtrl& field, TextEditWatch watch);

// Whether an input method is composing text in a field whose edits are watched: a dead key
// began a character that the next key completes, say. Until the input method puts its text in
// or drops it, the keys are its own; what it puts in comes as any insertion does.
bool Composing(wxTextCtrl& field);

// Hands the key that the toolkit is handling now (a key press) to the input method of the field,
// as the toolkit's own fields do before their key bindings and the dialog around them see it:
// while the input method composes (after a dead key, say), it takes Escape, Enter and Tab to end
// the composition. Answers whether it took the key; false outside a key press, where the toolkit
// offers no such call, and for a field that takes no typing: the toolkit's own fields let their
// input method compose only where they take typing.
bool InputMethodTakesKey(wxTextCtrl& field);

}  // namespace ui::detail

namespace ui::testing {

// From now on keeps every critical and warning line that the toolkit's libraries print to the
// error output (which still shows them). Answers false when the output cannot be watched.
bool CatchToolkitProblems();
// The lines kept so far, up to everything printed before the call.
std::vector<std::string> ToolkitProblems();
// Whether the multi-line text control shows a text cursor.
bool TextCursorShown(CWnd& text);

}  // namespace ui::testing
