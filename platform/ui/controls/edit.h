// CEdit: a text field. Every change of its text, typed or set from code, sends EN_CHANGE to
// the dialog; losing the focus sends EN_KILLFOCUS. Its template styles hold: digits only,
// upper case, read-only, right-aligned, masked (a password field); typed text beyond the text
// limit, and non-digits in a digits-only field, are refused, whichever way they come (typed,
// pasted, dropped, or composed by an input method): the field keeps its text and selection, a
// refused drop leaves dragged text where it came from, also when it was moved, and a refused
// composed character leaves nothing pending. Text moved within the field is judged on what the
// move leaves there, and is one change. A text that is no UTF-8 is shown with its foreign bytes
// replaced, and read back with the bytes it was set with, also where the user typed around
// them. UI thread only.
#pragma once

#include "platform/ui/window.h"

class CEdit : public CWnd {
public:
    // Limits what the user may type (0: no limit). Text set from code is not cut.
    void SetLimitText(UINT maxChars);
    void LimitText(UINT maxChars) { SetLimitText(maxChars); }
    UINT GetLimitText() const;
    // Selects from start to end; an end of -1 means the end of the text, a start of -1
    // removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const std::string& text);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
};
