// Peer of report-mode list views: keeps the last known selection so that every change of
// it, from the user or from code, becomes LVN_ITEMCHANGED. Internal; UI thread.
#pragma once

#include <set>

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

private:
    std::set<int> CurrentSelection() const;
    void ReportSelectionChanges();
    void SendItemChanged(int item, UINT oldState, UINT newState);
    void SendClick(int item, UINT code);

    std::set<int> selection_;
    DWORD extendedStyle_ = 0;
    bool changingFromCode_ = false;
};

}  // namespace ui::detail
