// Peer of report-mode list views: keeps the last known selection so that every change of
// it, from the user or from code, becomes LVN_ITEMCHANGED. It also keeps each column as wide
// as its header and its widest text (never narrower than the program asked), lets the last
// column take the room that is left, and asks its dialog for more room when the columns need
// it, so that no text is cut (up to the screen's edge; beyond it the list scrolls). It keeps
// the bytes of every cell beside what the list shows (shown_text.h), so that a file name that
// is no UTF-8 comes back as it went in. With nothing selected, the keys that move or pick in a
// list (arrows, Home, End, Page Up and Down, Space, Enter) select the focused item, else the
// first, as a list does; the toolkit's list takes none of them before it has a current item.
// Internal; UI thread.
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

    // A column was inserted at `column`, at least `minimumWidth` pixels wide.
    void ColumnInserted(int column, int minimumWidth);
    // The text of a cell in `column` changed: the column grows when its text needs more room.
    void CellTextChanged(int column);
    // As wide as the columns need, with the list's frame, but no wider than its window can grow
    // on the screen; no bound on the height.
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
    int NeededTotal() const;
    int WidestOnScreen() const;

    std::set<int> selection_;
    // Per column: the widest of the program's width, the header and every text it has held.
    // It never shrinks, so that columns do not jump while the list is refilled.
    std::vector<int> neededWidths_;
    DWORD extendedStyle_ = 0;
    bool changingFromCode_ = false;
    std::vector<std::vector<std::string>> cells_;
};

}  // namespace ui::detail
