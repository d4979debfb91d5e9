// Peer of report-mode list views: keeps the last known selection so that every change of
// it, from the user or from code, becomes LVN_ITEMCHANGED. It also keeps each column as wide
// as its header and its widest text (never narrower than the program asked) and lets the last
// column take the room that is left; the list itself keeps the width its dialog gives it, as
// wide as its columns were made, and scrolls when its texts need more. It keeps the bytes of
// every cell beside what the list shows (shown_text.h), so that a file name that is no UTF-8
// comes back as it went in. With nothing selected, the keys that move or pick in a list (arrows,
// Home, End, Page Up and Down, Space, Enter) select the focused item, else the first, as a list
// does; the toolkit's list takes none of them before it has a current item. Internal; UI
// thread.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/ui/window_peer.h"

class wxListCtrl;

namespace ui::detail {

class ListPeer : public WindowPeer {
public:
    explicit ListPeer(wxListCtrl* window);
    void Connect() override;
    bool IsControl(ControlKind kind) const override { return kind == ControlKind::ListView; }

    wxListCtrl* List() const;
    DWORD ExtendedStyle() const { return extendedStyle_; }
    void SetExtendedStyle(DWORD style);

    // A column was inserted at `column`, at least `minimumWidth` pixels wide (columns come
    // before the rows).
    void ColumnInserted(int column, int minimumWidth);
    // The text of a cell in `column` changed: the column grows when its text needs more room.
    void CellTextChanged(int column);
    // As wide as the columns were inserted (the program's widths, or their headers where those
    // need more), with the list's border: whatever the rows hold, the list's own width stays;
    // no bound on the height.
    wxSize ContentMinSize(const wxSize& planned) const override;

    // Runs a change from code without the toolkit's own selection events, then reports
    // what changed. Insertions and deletions renumber without reporting.
    template <class Change>
    void ChangeFromCode(Change&& change, bool report) {
        changingFromCode_ = true;
        change();
        changingFromCode_ = false;
        if (report) {
            ReportSelectionChanges();
        } else {
            selection_ = CurrentSelection();
        }
    }

    // What the user does: clicks (left or right) on an item, -1 for the empty area.
    void UserClick(int item, bool right);

    // The bytes of the cells, row by row, as the program gave them.
    void RowInserted(int row, std::string text);
    void RowDeleted(int row);
    void RowsDeleted();
    void SetCellBytes(int row, int column, std::string text);
    std::string CellBytes(int row, int column) const;

private:
    // A key that picks an item, pressed while none is selected: selects the focused item (else
    // the first) and answers true; false when the list has no items or a selection.
    bool SelectWithKey(int keyCode);
    std::set<int> CurrentSelection() const;
    void ReportSelectionChanges();
    void SendItemChanged(int item, UINT oldState, UINT newState);
    void SendClick(int item, UINT code);
    // Each column at its needed width; the last one also takes what the list has to spare.
    void ApplyColumnWidths();
    // Grows the column's needed width to the toolkit's width for its header and texts, and
    // answers it.
    int GrowColumnToText(int column);
    int NeededTotal() const;

    std::set<int> selection_;
    // Per column: the widest of the program's width, the header and every text it has held.
    // It never shrinks, so that columns do not jump while the list is refilled.
    std::vector<int> neededWidths_;
    // Per column: its width as it was inserted, which the list's own width is made for.
    std::vector<int> layoutWidths_;
    DWORD extendedStyle_ = 0;
    bool changingFromCode_ = false;
    std::vector<std::vector<std::string>> cells_;
};

}  // namespace ui::detail
