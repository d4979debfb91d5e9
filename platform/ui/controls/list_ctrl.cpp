/*
 * Adapts the CListCtrl calls onto a wxListCtrl in report mode through a ListPeer, which each call
 * looks up by the control's handle and which is absent before creation. Text goes to the toolkit
 * as converted text, while the peer keeps the exact bytes per cell so reads return them unchanged.
 * Selection edits made from code run inside ChangeFromCode, which mutes the toolkit's selection
 * events. The peer then compares the selection with its stored copy and sends LVN_ITEMCHANGED per
 * changed item. User events bound in Connect take the same path. Column widths only grow, and
 * after each change ApplyColumnWidths gives the spare client room to the last column.
 */
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog_peer.h"

#include <wx/listctrl.h>

#include <algorithm>

#include "platform/ui/control_factory.h"
#include "platform/ui/controls/list_peer.h"

namespace ui::detail {

ListPeer::ListPeer(wxListCtrl* window) : WindowPeer(window) {}

wxListCtrl* ListPeer::List() const {
    return static_cast<wxListCtrl*>(window_);
}

void ListPeer::Connect() {
    // The handlers capture the handle rather than this and look the peer up again on every event,
    // so an event that arrives after the peer is gone finds nullptr and does nothing.
    const HWND self = Self();
    // A new size, or a scrollbar that came or went, changes the room inside: the last column
    // follows it.
    window_->Bind(wxEVT_SIZE, [self](wxSizeEvent& event) {
        // Skip lets the toolkit finish its own resize, so GetClientSize already reflects the new
        // size when the widths are recomputed.
        event.Skip();
        if (auto* peer = PeerOf<ListPeer>(self)) {
            peer->ApplyColumnWidths();
        }
    });
    // Toolkit events are ignored while changingFromCode_ is set, because ChangeFromCode reports
    // those changes itself afterwards; otherwise each event triggers a full comparison against
    // selection_.
    const auto selectionChanged = [self](wxListEvent& event) {
        event.Skip();
        auto* peer = PeerOf<ListPeer>(self);
        if (peer != nullptr && !peer->changingFromCode_) {
            peer->ReportSelectionChanges();
        }
    };
    // The key reaches the list before its dialog, which would take Enter for its default
    // button.
    window_->Bind(wxEVT_CHAR_HOOK, [self](wxKeyEvent& event) {
        auto* peer = PeerOf<ListPeer>(self);
        // Consuming the event, by not calling Skip, keeps the key from both the list and the
        // dialog; any key with a modifier, or one SelectWithKey declines, is passed on.
        if (peer == nullptr || event.HasModifiers() || !peer->SelectWithKey(event.GetKeyCode())) {
            event.Skip();
        }
    });
    window_->Bind(wxEVT_LIST_ITEM_SELECTED, selectionChanged);
    window_->Bind(wxEVT_LIST_ITEM_DESELECTED, selectionChanged);
    window_->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [self](wxListEvent& event) {
        event.Skip();
        if (auto* peer = PeerOf<ListPeer>(self)) {
            peer->SendClick(static_cast<int>(event.GetIndex()), NM_RCLICK);
        }
    });
    // Mouse clicks land on the list's inner item window, not on the list itself; the click
    // is reported when the button comes up, after the toolkit has moved the selection.
    for (wxWindow* inner : window_->GetChildren()) {
        // Only the item area gets the left-button binding; the list itself and its header window
        // are skipped, so header clicks send no NM_CLICK.
        if (inner->GetClassInfo()->IsKindOf(wxCLASSINFO(wxListCtrl)) ||
            inner->GetClassInfo()->GetClassName() == wxString("wxListHeaderWindow")) {
            continue;
        }
        inner->Bind(wxEVT_LEFT_UP, [self](wxMouseEvent& event) {
            event.Skip();
            auto* peer = PeerOf<ListPeer>(self);
            if (peer == nullptr) {
                return;
            }
            int flags = 0;
            // The position is in the inner window's coordinates and HitTest needs the list's, so
            // it goes through screen coordinates; over the empty area HitTest answers -1 and
            // NM_CLICK carries -1.
            const wxPoint inList =
                peer->List()->ScreenToClient(static_cast<wxWindow*>(event.GetEventObject())
                                                 ->ClientToScreen(event.GetPosition()));
            const long item = peer->List()->HitTest(inList, flags);
            peer->SendClick(static_cast<int>(item), NM_CLICK);
        });
    }
}

void ListPeer::SetExtendedStyle(DWORD style) {
    extendedStyle_ = style;
    // One flag drives both horizontal and vertical rules; the other extended bits are only stored,
    // for ExtendedStyle to answer.
    const bool grid = (style & LVS_EX_GRIDLINES) != 0;
    List()->SetSingleStyle(wxLC_HRULES, grid);
    List()->SetSingleStyle(wxLC_VRULES, grid);
    // Whole rows are always selected in this list view.
}

void ListPeer::ColumnInserted(int column, int minimumWidth) {
    // Example: with 3 known columns, a column of 7 clamps to 3 and is appended.
    const int at = std::clamp<int>(column, 0, static_cast<int>(neededWidths_.size()));
    neededWidths_.insert(neededWidths_.begin() + at, std::max(0, minimumWidth));
    // The width as inserted goes to layoutWidths_ once; later text growth changes only
    // neededWidths_, so the list's minimum size stays put.
    const int needed = GrowColumnToText(at);
    layoutWidths_.insert(layoutWidths_.begin() + at, needed);
    ApplyColumnWidths();
    ContentChanged();
}

void ListPeer::CellTextChanged(int column) {
    // Columns the peer never saw inserted are ignored.
    if (column < 0 || static_cast<std::size_t>(column) >= neededWidths_.size()) {
        return;
    }
    GrowColumnToText(column);
    ApplyColumnWidths();
}

// SetColumnWidth resizes the column for a moment; callers follow with ApplyColumnWidths to set the
// final widths. Example: needed 80 and a toolkit width of 120 give 120; a toolkit width of 60
// leaves 80.
int ListPeer::GrowColumnToText(int column) {
    // The toolkit's own answer for the widest of the header and the texts the column has
    // held, with the margins it draws them with.
    List()->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
    int& needed = neededWidths_[static_cast<std::size_t>(column)];
    needed = std::max(needed, List()->GetColumnWidth(column));
    return needed;
}

int ListPeer::NeededTotal() const {
    int total = 0;
    for (int width : neededWidths_) {
        total += width;
    }
    return total;
}

// Example: a client width of 400 and needed widths {100, 150} give spare 150, so the last column
// becomes 300. When the columns need more than the client width, spare is 0 and the list scrolls.
void ListPeer::ApplyColumnWidths() {
    const int columns = static_cast<int>(neededWidths_.size());
    // The room to spare goes to the last column rather than to an empty filler beside it.
    const int spare = std::max(0, List()->GetClientSize().x - NeededTotal());
    for (int column = 0; column < columns; ++column) {
        const int width =
            neededWidths_[static_cast<std::size_t>(column)] + (column == columns - 1 ? spare : 0);
        // Columns already at their width are left alone.
        if (List()->GetColumnWidth(column) != width) {
            List()->SetColumnWidth(column, width);
        }
    }
}

// The planned size is not used; a height of 0 puts no bound on the height.
wxSize ListPeer::ContentMinSize(const wxSize&) const {
    // The columns as the program made them, with their headers; what the rows hold scrolls.
    int columns = 0;
    for (int width : layoutWidths_) {
        columns += width;
    }
    return wxSize(columns + window_->GetWindowBorderSize().x, 0);
}

bool ListPeer::SelectWithKey(int keyCode) {
    static constexpr int kPickingKeys[] = {
        WXK_UP,          WXK_DOWN,         WXK_LEFT,          WXK_RIGHT,
        WXK_HOME,        WXK_END,          WXK_PAGEUP,        WXK_PAGEDOWN,
        WXK_NUMPAD_UP,   WXK_NUMPAD_DOWN,  WXK_NUMPAD_LEFT,   WXK_NUMPAD_RIGHT,
        WXK_NUMPAD_HOME, WXK_NUMPAD_END,   WXK_NUMPAD_PAGEUP, WXK_NUMPAD_PAGEDOWN,
        WXK_SPACE,       WXK_NUMPAD_SPACE, WXK_RETURN,        WXK_NUMPAD_ENTER};
    // The key goes back to the toolkit if it is not a picking key, the list is empty, or something
    // is already selected.
    if (std::find(std::begin(kPickingKeys), std::end(kPickingKeys), keyCode) ==
            std::end(kPickingKeys) ||
        List()->GetItemCount() == 0 || !CurrentSelection().empty()) {
        return false;
    }
    const long focused = List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    const long item = focused >= 0 ? focused : 0;
    const HWND self = Self();
    ChangeFromCode(
        [&] {
            List()->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        },
        true);
    if (PeerOf<ListPeer>(self) == this) {  // a handler of the change may have destroyed it
        List()->EnsureVisible(item);
    }
    return true;
}

void ListPeer::RowInserted(int row, std::string text) {
    // A row index beyond the end appends.
    const auto at = cells_.begin() + std::clamp<int>(row, 0, cells_.size());
    // A new row holds only column 0; SetCellBytes grows it later.
    cells_.insert(at, std::vector<std::string>{std::move(text)});
}

void ListPeer::RowDeleted(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < cells_.size()) {
        cells_.erase(cells_.begin() + row);
    }
}

void ListPeer::RowsDeleted() {
    cells_.clear();
}

void ListPeer::SetCellBytes(int row, int column, std::string text) {
    if (row < 0 || static_cast<std::size_t>(row) >= cells_.size() || column < 0) {
        return;
    }
    std::vector<std::string>& cells = cells_[static_cast<std::size_t>(row)];
    if (cells.size() <= static_cast<std::size_t>(column)) {
        // The row is padded with empty strings up to the column.
        cells.resize(static_cast<std::size_t>(column) + 1);
    }
    cells[static_cast<std::size_t>(column)] = std::move(text);
}

std::string ListPeer::CellBytes(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= cells_.size() || column < 0) {
        return std::string();
    }
    const std::vector<std::string>& cells = cells_[static_cast<std::size_t>(row)];
    // A cell never set reads as empty.
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : std::string();
}

std::set<int> ListPeer::CurrentSelection() const {
    std::set<int> selected;
    long item = -1;
    // Starting from -1, GetNextItem walks the selected items in order until it answers -1.
    while ((item = List()->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1) {
        selected.insert(static_cast<int>(item));
    }
    return selected;
}

void ListPeer::ReportSelectionChanges() {
    const std::set<int> now = CurrentSelection();
    const std::set<int> before = selection_;
    // selection_ is updated before any notification goes out, so a reentrant report made by a
    // handler compares against the new state. Example: before {2}, now {5}: item 2 goes from
    // SELECTED to 0, then item 5 from 0 to SELECTED.
    selection_ = now;
    // A handler may destroy the list (and this peer with it): stop reporting then.
    const HWND self = Self();
    for (int item : before) {
        if (now.count(item) == 0) {
            SendItemChanged(item, LVIS_SELECTED, 0);
            if (PeerOf<ListPeer>(self) != this) {
                return;
            }
        }
    }
    for (int item : now) {
        if (before.count(item) == 0) {
            SendItemChanged(item, 0, LVIS_SELECTED);
            if (PeerOf<ListPeer>(self) != this) {
                return;
            }
        }
    }
}

void ListPeer::SendItemChanged(int item, UINT oldState, UINT newState) {
    NMLISTVIEW notification;
    notification.iItem = item;
    notification.uOldState = oldState;
    notification.uNewState = newState;
    // uChanged marks that only the state changed.
    notification.uChanged = LVIF_STATE;
    NotifyParent(notification.hdr, LVN_ITEMCHANGED);
}

void ListPeer::SendClick(int item, UINT code) {
    NMLISTVIEW notification;
    notification.iItem = item;
    NotifyParent(notification.hdr, code);
}

void ListPeer::UserClick(int item, bool right) {
    // A disabled list ignores clicks entirely.
    if (!window_->IsEnabled()) {
        return;
    }
    const HWND self = Self();
    // An item out of range, such as -1, leaves the selection unchanged but still sends the click
    // with that index.
    if (item >= 0 && item < List()->GetItemCount()) {
        ChangeFromCode(
            [&] {
                List()->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            },
            true);
    }
    // A handler of the selection change may have destroyed the list.
    if (PeerOf<ListPeer>(self) == this) {
        SendClick(item, right ? NM_RCLICK : NM_CLICK);
    }
}

CreatedControl CreateListControl(const ControlRequest& request) {
    // Lists are always in report mode; multiple selection is allowed unless kSingleSelection is
    // set.
    long wxStyle = wxLC_REPORT;
    if ((request.control.style & kSingleSelection) != 0) {
        wxStyle |= wxLC_SINGLE_SEL;
    }
    // Either a static edge or a border gives a sunken border.
    if ((request.control.style & (kStaticEdge | kBorder)) != 0) {
        wxStyle |= wxBORDER_SUNKEN;
    }
    auto* list =
        new wxListCtrl(request.parent, wxID_ANY, wxPoint(request.pixels.x, request.pixels.y),
                       wxSize(request.pixels.width, request.pixels.height), wxStyle);
    // The wrapper and the peer are returned together; the peer's bindings are made later, by
    // Connect.
    return CreatedControl{std::make_unique<ListPeer>(list), std::make_unique<CListCtrl>()};
}

}  // namespace ui::detail

using ui::detail::ListPeer;
using ui::detail::PeerOf;

namespace {

bool ValidItem(const wxListCtrl* list, int item) {
    return item >= 0 && item < list->GetItemCount();
}

// Only the selected and focused bits are carried across; other LVIS bits are dropped.
long WxStateOf(UINT state) {
    long wxState = 0;
    if ((state & LVIS_SELECTED) != 0) {
        wxState |= wxLIST_STATE_SELECTED;
    }
    if ((state & LVIS_FOCUSED) != 0) {
        wxState |= wxLIST_STATE_FOCUSED;
    }
    return wxState;
}

}  // namespace

int CListCtrl::InsertColumn(int column, const std::string& heading, int format, int widthPixels) {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return -1;
    }
    // Any format other than right or centre aligns left.
    const wxListColumnFormat alignment = format == LVCFMT_RIGHT    ? wxLIST_FORMAT_RIGHT
                                         : format == LVCFMT_CENTER ? wxLIST_FORMAT_CENTRE
                                                                   : wxLIST_FORMAT_LEFT;
    // The widths were chosen for the original dialog font; they grow with the dialog's.
    const auto* dialog = PeerOf<ui::detail::DialogPeer>(peer->ParentHandle());
    // Without a dialog peer, the width is used unscaled.
    const int width =
        dialog != nullptr ? ui::OriginalPixelsToPixelsX(widthPixels, dialog->Units()) : widthPixels;
    const long inserted =
        peer->List()->InsertColumn(column, ui::detail::FromUtf8(heading), alignment, width);
    // The peer is told the index the toolkit answered, with the scaled width as the column's
    // minimum.
    if (inserted >= 0) {
        peer->ColumnInserted(static_cast<int>(inserted), width);
    }
    return static_cast<int>(inserted);
}

int CListCtrl::InsertItem(int item, const std::string& text) {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr || item < 0) {
        return -1;
    }
    long inserted = -1;
    peer->ChangeFromCode(
        [&] {
            // Example: with 3 items, an item of 10 is inserted at 3. Passing false means the
            // insertion sends no LVN_ITEMCHANGED; selection_ is re-read with the new numbering.
            const long at = std::min<long>(item, peer->List()->GetItemCount());
            inserted = peer->List()->InsertItem(at, ui::detail::FromUtf8(text));
        },
        false);
    if (inserted >= 0) {
        // The bytes are stored under the index the toolkit actually used, and column 0 grows to
        // the new text.
        peer->RowInserted(static_cast<int>(inserted), text);
        peer->CellTextChanged(0);
    }
    return static_cast<int>(inserted);
}

BOOL CListCtrl::SetItemText(int item, int subItem, const std::string& text) {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr || !ValidItem(peer->List(), item) || subItem < 0 ||
        subItem >= peer->List()->GetColumnCount()) {
        return FALSE;
    }
    peer->List()->SetItem(item, subItem, ui::detail::FromUtf8(text));
    // The toolkit shows the converted text, while the peer keeps the bytes that GetItemText
    // returns.
    peer->SetCellBytes(item, subItem, text);
    peer->CellTextChanged(subItem);
    return TRUE;
}

std::string CListCtrl::GetItemText(int item, int subItem) const {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr || !ValidItem(peer->List(), item) || subItem < 0 ||
        subItem >= peer->List()->GetColumnCount()) {
        return std::string();
    }
    // The peer's bytes are answered, not the toolkit's text.
    return peer->CellBytes(item, subItem);
}

BOOL CListCtrl::DeleteItem(int item) {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr || !ValidItem(peer->List(), item)) {
        return FALSE;
    }
    // Deleting sends no notification; the stored selection is resynced to the renumbered items.
    peer->ChangeFromCode([&] { peer->List()->DeleteItem(item); }, false);
    peer->RowDeleted(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return FALSE;
    }
    peer->ChangeFromCode([&] { peer->List()->DeleteAllItems(); }, false);
    peer->RowsDeleted();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    return peer != nullptr ? peer->List()->GetItemCount() : 0;
}

int CListCtrl::GetNextItem(int start, int flags) const {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return -1;
    }
    // Only LVNI_SELECTED is honoured; with any other flags, the next item of any state is
    // answered.
    const long state = (flags & LVNI_SELECTED) != 0 ? wxLIST_STATE_SELECTED : wxLIST_STATE_DONTCARE;
    return static_cast<int>(peer->List()->GetNextItem(start, wxLIST_NEXT_ALL, state));
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr || !ValidItem(peer->List(), item)) {
        return FALSE;
    }
    peer->ChangeFromCode(
        [&] { peer->List()->SetItemState(item, WxStateOf(state), WxStateOf(mask)); }, true);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr || !ValidItem(peer->List(), item)) {
        return 0;
    }
    const long wxState = peer->List()->GetItemState(item, WxStateOf(mask));
    UINT state = 0;
    if ((wxState & wxLIST_STATE_SELECTED) != 0) {
        state |= LVIS_SELECTED;
    }
    if ((wxState & wxLIST_STATE_FOCUSED) != 0) {
        state |= LVIS_FOCUSED;
    }
    // Bits the caller did not ask for are masked out.
    return state & mask;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return 0;
    }
    // The old style is read before it is replaced, so it can be answered.
    const DWORD previous = peer->ExtendedStyle();
    peer->SetExtendedStyle(style);
    return previous;
}

DWORD CListCtrl::GetExtendedStyle() const {
    auto* peer = PeerOf<ListPeer>(GetSafeHwnd());
    return peer != nullptr ? peer->ExtendedStyle() : 0;
}
