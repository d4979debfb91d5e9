// CListCtrl: a list view in report mode with columns in pixels. A column's width is the
// least it keeps: it grows to its header and to the widest text it has held, and the last
// column takes the room left over. The list keeps the width that its template and its columns
// as inserted give it; texts that need more make it scroll rather than grow.
// Every change of an item's selection, by the user or from code, sends LVN_ITEMCHANGED (one
// per item whose state changed, the deselected item first); a left click sends NM_CLICK after
// the selection has changed, a right click NM_RCLICK. Inserting and deleting items send
// nothing. Items count from 0. A text that is no UTF-8 is shown with its foreign bytes
// replaced, and read back with the bytes it was set with. UI thread only.
#pragma once

#include <string>

#include "platform/ui/window.h"

class CListCtrl : public CWnd {
public:
    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT,
                     int widthPixels = -1);
    int InsertItem(int item, const std::string& text);  // answers the index, -1 on failure
    BOOL SetItemText(int item, int subItem, const std::string& text);
    std::string GetItemText(int item, int subItem) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // The next item after start (-1: from the first) with all the given flags
    // (LVNI_SELECTED), or -1.
    int GetNextItem(int start, int flags) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    DWORD SetExtendedStyle(DWORD style);  // answers the previous extended style
    DWORD GetExtendedStyle() const;
};
