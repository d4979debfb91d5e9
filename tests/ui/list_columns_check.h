// Checks of list views as the user sees them: every column at least as wide as its header and
// each text in it need, no empty filler beside the last column, nothing beyond the list's
// visible part; and a control wholly within what holds it. For GUI tests; UI thread only.
#pragma once

#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <string>

#include "platform/ui/framework.h"
#include "platform/ui/test_actions.h"

namespace ui::testing {

// The room a cell's text needs besides the text: the list draws it a few pixels in from the
// column's edges and cuts it with an ellipsis when that room is missing.
inline constexpr int kListCellMargin = 8;

inline wxListCtrl* ViewOf(const CListCtrl& list) {
    return static_cast<wxListCtrl*>(list.GetWxWindow());
}

inline int ColumnsTotal(const CListCtrl& list) {
    int total = 0;
    for (int column = 0; column < ViewOf(list)->GetColumnCount(); ++column) {
        total += ViewOf(list)->GetColumnWidth(column);
    }
    return total;
}

// Each column at least as wide as its header and every text in it, and no empty filler
// beside the last one.
inline void ExpectColumnsShowEveryText(const CListCtrl& list) {
    wxListCtrl* view = ViewOf(list);
    ASSERT_NE(nullptr, view);
    for (int column = 0; column < view->GetColumnCount(); ++column) {
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        view->GetColumn(column, header);
        const int width = view->GetColumnWidth(column);
        SCOPED_TRACE("column \"" + header.GetText().ToStdString() + "\"");
        EXPECT_GE(width, view->GetTextExtent(header.GetText()).x + kListCellMargin);
        for (long row = 0; row < view->GetItemCount(); ++row) {
            const wxString text = view->GetItemText(row, column);
            EXPECT_GE(width, view->GetTextExtent(text).x + kListCellMargin)
                << "row " << row << " \"" << text.ToStdString() << "\"";
        }
    }
    EXPECT_GE(ColumnsTotal(list), view->GetClientSize().x)
        << "an empty filler beside the last column";
}

// The columns together no wider than the list's inside: nothing lies beyond the visible part.
inline void ExpectColumnsWithinList(const CListCtrl& list) {
    ASSERT_NE(nullptr, ViewOf(list));
    EXPECT_LE(ColumnsTotal(list), ViewOf(list)->GetClientSize().x)
        << "columns lie beyond the list's right edge";
}

// Runs the UI until the list has laid out its rows (its scrollbars come when the UI is idle)
// and its columns fill it exactly; the checks above tell what is wrong when they never do.
inline void WaitForColumnsToFillList(const CListCtrl& list) {
    wxListCtrl* view = ViewOf(list);
    PumpUntil([&] {
        const bool rowsLaidOut =
            view->GetItemCount() <= view->GetCountPerPage() || view->GetScrollRange(wxVERTICAL) > 0;
        return rowsLaidOut && ColumnsTotal(list) == view->GetClientSize().x;
    });
}

inline int WidthOf(CWnd& control) {
    CRect rect;
    control.GetWindowRect(&rect);
    return rect.Width();
}

// The control lies wholly within `around` on the screen (a page area, a dialog), so that
// nothing of it is clipped.
inline void ExpectWhollyWithin(CWnd& control, CWnd& around) {
    CRect inner;
    control.GetWindowRect(&inner);
    CRect outer;
    around.GetWindowRect(&outer);
    EXPECT_GE(inner.left, outer.left);
    EXPECT_GE(inner.top, outer.top);
    EXPECT_LE(inner.right, outer.right);
    EXPECT_LE(inner.bottom, outer.bottom);
}

}  // namespace ui::testing
