// CComboBox: a drop-down list. A selection by the user sends CBN_SELCHANGE to the dialog;
// a selection from code sends nothing. Indexes count from 0; -1 (CB_ERR) means none.
// UI thread only.
#pragma once

#include <string>

#include "platform/ui/window.h"

inline constexpr int CB_ERR = -1;

class CComboBox : public CWnd {
public:
    int AddString(const std::string& text);  // answers the new entry's index
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);  // answers the remaining count, or CB_ERR
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);                // answers the index, or CB_ERR for none
    std::string GetLBText(int index) const;  // empty for an index out of range
    // The first entry equal to the text (case ignored), searching from the entry after
    // startAfter (-1: from the start) and going round to the beginning; CB_ERR when none.
    int FindStringExact(int startAfter, const std::string& text) const;
};
