// A word on each text that an input method hands a single-line text field (a composed character,
// say), before the field hears of it, so that a field can refuse the text without changing
// anything: the toolkit's field deletes its selection before it inserts such a text, and moves its
// insertion point after it, and a field that then put back what it had would make the toolkit ask
// the input method to start afresh while it is still handing its text over (an XIM server then
// waits for the program, and the program for the server, for ever). Internal; UI thread only.
#pragma once

#include <functional>

class wxString;
class wxTextCtrl;

namespace ui::detail {

// Answers whether the field takes `text` in place of its characters from `from` up to `to` (the
// selection, or the character after the insertion point that the field types over, or none).
using TakesCommit = std::function<bool(const wxString& text, long from, long to)>;

// From now on, for as long as the field lives, asks `takes` about every text that an input method
// hands the field while it takes typing. A text refused goes nowhere: the field keeps its text,
// its selection and its insertion point, and hears of nothing. False where the toolkit offers no
// such word (a multi-line field, or a toolkit without it).
bool WatchCommits(wxTextCtrl& field, TakesCommit takes);

}  // namespace ui::detail
