// Control operations and the notifications they send.
#include <climits>
#include <cstring>

#include "tests/ui/gui_fixture.h"
#include "tests/ui/list_columns_check.h"

namespace {

using Events = std::vector<std::string>;
using ui::testing::Click;
using ui::testing::ClickItem;
using ui::testing::LeaveField;
using ui::testing::RightClickItem;
using ui::testing::SelectEntry;
using ui::testing::Type;

TEST_F(ExampleDialogTest, EditFieldsReportEveryRealChangeAndRefuseWhatTheyMayNotHold) {
    CEdit& number = dialog->numberEdit;
    number.SetWindowText("7");
    number.SetWindowText("7");  // setting the text is a change each time, as on the platform
    Type(number, "12");
    Type(number, "12a");  // digits only: taken back, no notification
    EXPECT_EQ("12", number.GetWindowText());
    LeaveField(number);
    // Each SetWindowText call reports a change, even with the same text. The call that typed "12"
    // reported once, and the refused "12a" reported nothing.
    EXPECT_EQ((Events{"change:7", "change:7", "change:12", "killfocus"}), dialog->events);

    CEdit& name = Item<CEdit>(example::kNameEdit);
    Type(name, "ab1f");
    // The name field changes letters to upper case, both when typed and when set from code.
    EXPECT_EQ("AB1F", name.GetWindowText());
    name.SetWindowText("lower");
    EXPECT_EQ("LOWER", name.GetWindowText());
    name.SetLimitText(5);
    // "LOWER" already fills the five-character limit, so typing more leaves the text as it was.
    Type(name, "ABCDEF");  // one too many: taken back
    EXPECT_EQ("LOWER", name.GetWindowText());
    name.SetWindowText("from code may be longer");  // the limit is for typing only
    EXPECT_EQ("FROM CODE MAY BE LONGER", name.GetWindowText());

    name.SetSel(0, -1);
    int start = -1;
    int end = -1;
    name.GetSel(start, end);
    EXPECT_EQ(0, start);
    // The end is 23, which is the length of "FROM CODE MAY BE LONGER".
    EXPECT_EQ(23, end);
    name.SetSel(5, 9);
    // The selection from 5 to 9 covers "CODE". The replacement "x" is made upper case too.
    name.ReplaceSel("x");
    EXPECT_EQ("FROM X MAY BE LONGER", name.GetWindowText());
}

TEST_F(ExampleDialogTest, ComboBoxReportsOnlyTheUsersSelection) {
    CComboBox& combo = Item<CComboBox>(example::kCombo);
    EXPECT_EQ(3, combo.GetCount());
    EXPECT_EQ(CB_ERR, combo.GetCurSel());
    // SetCurSel returns the index it selected and sends no notification. Only the user's
    // SelectEntry adds "selchange".
    EXPECT_EQ(2, combo.SetCurSel(2));
    SelectEntry(combo, 1);
    EXPECT_EQ((Events{"selchange"}), dialog->events);
    EXPECT_EQ(1, combo.GetCurSel());
    EXPECT_EQ("B", combo.GetWindowText());

    // "12" is appended as index 3, after A, B and the third entry.
    EXPECT_EQ(3, combo.AddString("12"));
    EXPECT_EQ(1, combo.FindStringExact(-1, "b"));  // case does not matter
    // The search starts after index 1 and wraps round to index 0.
    EXPECT_EQ(0, combo.FindStringExact(1, "A"));   // the search goes round
    EXPECT_EQ(3, combo.FindStringExact(0, "12"));
    // Only whole-text matches count, so "1" does not find "12". Out-of-range indexes give empty
    // text or CB_ERR.
    EXPECT_EQ(CB_ERR, combo.FindStringExact(0, "1"));
    EXPECT_EQ("", combo.GetLBText(9));
    EXPECT_EQ(CB_ERR, combo.SetCurSel(-1));
    EXPECT_EQ(CB_ERR, combo.GetCurSel());
    combo.ResetContent();
    EXPECT_EQ(0, combo.GetCount());
}

TEST_F(ExampleDialogTest, ListViewReportsSelectionChangesAndClicks) {
    CListCtrl& list = dialog->list;
    EXPECT_EQ(0, list.InsertItem(0, "RV VRX.GH420"));
    EXPECT_EQ(1, list.InsertItem(1, "RV VRX.ZUF"));
    EXPECT_EQ(2, list.InsertItem(5, "Unknown Reader"));  // beyond the end: appended
    EXPECT_TRUE(list.SetItemText(1, 1, "VORN HF Function Unit"));
    // Setting column 2 fails, and GetItemText for row 7, which does not exist, returns empty text
    // rather than failing.
    EXPECT_FALSE(list.SetItemText(1, 2, "no such column"));
    EXPECT_EQ("VORN HF Function Unit", list.GetItemText(1, 1));
    EXPECT_EQ("", list.GetItemText(7, 0));
    EXPECT_EQ(3, list.GetItemCount());
    EXPECT_EQ(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, list.GetExtendedStyle());
    EXPECT_TRUE(dialog->events.empty());

    // Unlike the combo box, selecting from code reports itemchanged, which is the first event in
    // the list below.
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
    EXPECT_EQ(LVIS_SELECTED, list.GetItemState(1, LVIS_SELECTED));
    ClickItem(list, 2);
    // The right click on row -1, an empty spot, is still reported, as "rclick:-1".
    RightClickItem(list, -1);
    EXPECT_EQ((Events{"itemchanged:1:on", "itemchanged:1:off", "itemchanged:2:on", "click:2",
                      "rclick:-1"}),
              dialog->events);

    dialog->events.clear();
    // Deleting row 0 moves the selected row from index 2 to 1, with no event.
    list.DeleteItem(0);  // renumbers the selection without reporting it
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
    list.DeleteAllItems();
    EXPECT_EQ(-1, list.GetNextItem(-1, LVNI_SELECTED));
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_TRUE(dialog->events.empty());
}

// Column widths as the list shows them.
std::vector<int> ColumnWidths(const CListCtrl& list) {
    // The widths are read from the wxListCtrl under the control, so they are the widths actually
    // shown.
    auto* view = static_cast<wxListCtrl*>(list.GetWxWindow());
    std::vector<int> widths;
    for (int column = 0; column < view->GetColumnCount(); ++column) {
        widths.push_back(view->GetColumnWidth(column));
    }
    return widths;
}

// Each column grows to its header and its texts; the list itself keeps its place and width in
// the dialog, and the dialog its size, whatever the rows hold: texts wider than the list make
// it scroll.
TEST_F(ExampleDialogTest, ListColumnsShowEveryTextAndTheListScrollsRatherThanGrow) {
    CListCtrl& list = dialog->list;
    const std::vector<int> asCreated = ColumnWidths(list);
    const CRect listAsCreated = RectInDialog(*dialog, list);
    CRect clientAsCreated;
    dialog->GetClientRect(&clientAsCreated);
    struct Fill {
        const char* what;
        bool emptyFirst;
        bool fitsTheList;
        std::vector<std::pair<std::string, std::string>> rows;
    };
    const std::string longFamily = "VORN UHF Long-Range Reader with Function Unit and Antenna";
    // The fills add up: rows stay in the list from one fill to the next, and only the refill
    // clears it first. So the refill with short texts still has a wide family column.
    const Fill fills[] = {
        {"headers only", false, true, {}},
        {"short texts", false, true, {{"RV VRX.ZUF", "HF"}}},
        {"a family wider than the list", false, false, {{"RV VRX.GH420", longFamily}}},
        {"refilled with short texts", true, false, {{"Unknown Reader", "HF"}}},
        {"more rows than the list shows", false, false,
         std::vector<std::pair<std::string, std::string>>(30, {"RV VRX.DKW71", "HF"})},
    };
    std::vector<int> before = asCreated;
    for (const Fill& fill : fills) {
        SCOPED_TRACE(fill.what);
        if (fill.emptyFirst) {
            list.DeleteAllItems();
        }
        for (const auto& [reader, family] : fill.rows) {
            const int row = list.InsertItem(list.GetItemCount(), reader);
            ASSERT_GE(row, 0);
            list.SetItemText(row, 1, family);
        }
        // When the texts fit, the columns spread to fill the list without going past it. Otherwise
        // their total width is more than the list's client width, so the list has to scroll.
        if (fill.fitsTheList) {
            ui::testing::WaitForColumnsToFillList(list);
            ui::testing::ExpectColumnsWithinList(list);
        } else {
            ui::testing::PumpFor(std::chrono::milliseconds(50));  // scrollbars come when idle
            EXPECT_GT(ui::testing::ColumnsTotal(list),
                      ui::testing::ViewOf(list)->GetClientSize().x);
        }
        ui::testing::ExpectColumnsShowEveryText(list);
        const std::vector<int> now = ColumnWidths(list);
        for (std::size_t column = 0; column < now.size(); ++column) {
            // No column may get narrower, not even after the list is emptied and refilled with
            // short texts.
            EXPECT_GE(now[column], before[column]) << "column " << column << " shrank";
        }
        before = now;
        EXPECT_EQ(listAsCreated, RectInDialog(*dialog, list));
        CRect client;
        dialog->GetClientRect(&client);
        EXPECT_EQ(clientAsCreated, client);
    }
    // The family column must end wider than it was created, because of the long family text.
    EXPECT_GT(before[1], asCreated[1]) << "the family column did not grow for its long text";
}

TEST_F(ExampleDialogTest, ButtonsClickOnlyWhenEnabled) {
    CButton& check = Item<CButton>(example::kCheck);
    Click(check);
    EXPECT_EQ(BST_CHECKED, check.GetCheck());
    // SetCheck from code sends no notification, and clicking the disabled button sends none
    // either. So only three events are expected.
    check.SetCheck(BST_UNCHECKED);  // from code: no notification
    CButton& other = Item<CButton>(example::kOther);
    other.EnableWindow(FALSE);
    Click(other);
    other.EnableWindow(TRUE);
    Click(other);
    Click(Item<CButton>(example::kRadioTwo));
    EXPECT_EQ(BST_CHECKED, Item<CButton>(example::kRadioTwo).GetCheck());
    // Clicking radio two clears radio one.
    EXPECT_EQ(BST_UNCHECKED, Item<CButton>(example::kRadioOne).GetCheck());
    EXPECT_EQ((Events{"check", "other", "radio:two"}), dialog->events);
}

TEST_F(ExampleDialogTest, ProgressBarHoldsItsPositionInsideA32BitRange) {
    CProgressCtrl& progress = Item<CProgressCtrl>(example::kProgress);
    progress.SetRange32(0, 1000);
    EXPECT_EQ(0, progress.SetPos(400));
    // SetPos returns the previous position, and 1500 is clamped to the top of the range, 1000.
    EXPECT_EQ(400, progress.SetPos(1500));
    EXPECT_EQ(1000, progress.GetPos());
    progress.SetRange32(INT_MIN, INT_MAX);
    progress.SetPos(INT_MAX);
    EXPECT_EQ(INT_MAX, progress.GetPos());
    int lower = 0;
    int upper = 0;
    progress.GetRange(lower, upper);
    EXPECT_EQ(INT_MIN, lower);
    EXPECT_EQ(INT_MAX, upper);
    // With lower and upper both 0 the position stays 0.
    progress.SetRange32(0, 0);  // an empty run: nothing to show, nothing to divide by
    EXPECT_EQ(0, progress.GetPos());
}

TEST_F(ExampleDialogTest, IpAddressFieldHoldsFourBytes) {
    CIPAddressCtrl& address = Item<CIPAddressCtrl>(example::kIpAddress);
    EXPECT_TRUE(address.IsBlank());
    address.SetAddress(192, 168, 0, 7);
    BYTE a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(4, address.GetAddress(a, b, c, d));
    EXPECT_EQ((std::vector<int>{192, 168, 0, 7}), (std::vector<int>{a, b, c, d}));
    EXPECT_EQ("192.168.0.7", address.GetWindowText());
    address.ClearAddress();
    // GetAddress returns 4 while the field is filled. After ClearAddress it returns 0 and sets the
    // bytes to 0, so a goes from 192 to 0.
    EXPECT_EQ(0, address.GetAddress(a, b, c, d));
    EXPECT_EQ(0, a);
}

// Streams a text in pieces as a log view does; the cookie is the stream state.
struct TextSource {
    std::string text;
    std::size_t position = 0;
    LONG claim = -1;  // when set, the count the callback claims instead of the true one
};

// The whole buffer is filled with 'y' first, then up to size unread characters are copied over it.
// The reported count is the claim only while characters are left. Once the text runs out the count
// is 0, which ends the stream.
DWORD StreamText(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* transferred) {
    auto* source = reinterpret_cast<TextSource*>(cookie);
    std::memset(buffer, 'y', static_cast<std::size_t>(size));
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size),
                                                    source->text.size() - source->position);
    std::memcpy(buffer, source->text.data() + source->position, count);
    source->position += count;
    *transferred = source->claim >= 0 && count > 0 ? source->claim : static_cast<LONG>(count);
    return 0;
}

DWORD FailingStream(DWORD_PTR, BYTE*, LONG, LONG* transferred) {
    *transferred = 0;
    // A nonzero return is an error code; StreamIn stores it in dwError.
    return 5;
}

TEST_F(ExampleDialogTest, RichEditStreamsTextInPiecesAndClearsRangesWhileReadOnly) {
    CRichEditCtrl& log = Item<CRichEditCtrl>(example::kLog);
    EXPECT_TRUE(log.IsReadOnly());
    std::string longText;
    for (int line = 0; line < 600; ++line) {
        longText += "Package " + std::to_string(line) + " of 600\n";
    }
    // The text is longer than two stream buffers, so StreamIn must call the callback several times
    // and join the pieces in order.
    ASSERT_GT(longText.size(), 2u * CRichEditCtrl::kStreamBufferSize);
    TextSource source{longText};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, &StreamText};
    log.SetSel(log.GetTextLength(), log.GetTextLength());
    // StreamIn returns the number of characters it read in.
    EXPECT_EQ(static_cast<long>(longText.size()), log.StreamIn(SF_TEXT | SFF_SELECTION, stream));
    EXPECT_EQ(longText, log.GetWindowText());

    TextSource tail{"OK\r\nReady\r"};
    EDITSTREAM tailStream{reinterpret_cast<DWORD_PTR>(&tail), 0, &StreamText};
    log.SetSel(log.GetTextLength(), log.GetTextLength());
    log.StreamIn(SF_TEXT | SFF_SELECTION, tailStream);
    // Both "\r\n" and a lone "\r" arrive as "\n".
    EXPECT_EQ(longText + "OK\nReady\n", log.GetWindowText());
    EXPECT_TRUE(log.LineScroll(2));

    EDITSTREAM failing{0, 0, &FailingStream};
    log.StreamIn(SF_TEXT | SFF_SELECTION, failing);
    EXPECT_EQ(5u, failing.dwError);

    // A callback that claims more than it was given is held to its buffer.
    TextSource liar{std::string(10, 'x')};
    liar.claim = 1 << 20;
    EDITSTREAM lying{reinterpret_cast<DWORD_PTR>(&liar), 0, &StreamText};
    // Without SFF_SELECTION the stream replaces all the text. The claimed 1 << 20 is cut to one
    // buffer: 10 'x' characters followed by 'y' filler.
    log.StreamIn(SF_TEXT, lying);  // replaces everything
    EXPECT_EQ(static_cast<long>(CRichEditCtrl::kStreamBufferSize), log.GetTextLength());

    // The log is read-only, yet selecting everything and replacing it with empty text still clears
    // it.
    log.SetSel(0, -1);
    log.ReplaceSel("");
    EXPECT_EQ(0, log.GetTextLength());
}

}  // namespace
