// Checks of list views as the user sees them: every column at least as wide as its header and
// each text in it need, no empty filler beside the last column, nothing beyond the list's
// visible part; and a control wholly within what holds it. For GUI tests; UI thread only.
#pragma once

#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <string>

#include "platform/ui/framework.h"

namespace ui::testing {

// The room a cell's text needs besides the text: the list draws it a few pixels in from the
// column's edges and cuts it with an ellipsis when that room is missing.
inline constexpr int kListCellMargin = 8;

// Each column at least as wide as its header and every text in it, and no empty filler
// beside the last one.
inline void ExpectColumnsShowEveryText(const CListCtrl& list) {
    auto* view = static_cast<wxListCtrl*>(list.GetWxWindow());
    ASSERT_NE(nullptr, view);
    int total = 0;
    for (int column = 0; column < view->GetColumnCount(); ++column) {
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        view->GetColumn(column, header);
        const int width = view->GetColumnWidth(column);
        total += width;
        SCOPED_TRACE("column \"" + header.GetText().ToStdString() + "\"");
        EXPECT_GE(width, view->GetTextExtent(header.GetText()).x + kListCellMargin);
        for (long row = 0; row < view->GetItemCount(); ++row) {
            const wxString text = view->GetItemText(row, column);
            EXPECT_GE(width, view->GetTextExtent(text).x + kListCellMargin)
                << "row " << row << " \"" << text.ToStdString() << "\"";
        }
    }
    EXPECT_GE(total, view->GetClientSize().x) << "an empty filler beside the last column";
}

// The columns together no wider than the list's inside: nothing lies beyond the visible part.
inline void ExpectColumnsWithinList(const CListCtrl& list) {
    auto* view = static_cast<wxListCtrl*>(list.GetWxWindow());
    ASSERT_NE(nullptr, view);
    int total = 0;
    for (int column = 0; column < view->GetColumnCount(); ++column) {
        total += view->GetColumnWidth(column);
    }
    EXPECT_LE(total, view->GetClientSize().x) << "columns lie beyond the list's right edge";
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
