/*
 * Creates a wxGauge-backed progress bar and routes CProgressCtrl's range and position calls to the
 * ProgressPeer found through the control's handle. The peer keeps lower end, upper end and
 * position as the program set them, and clamps the position into the range on every change. After
 * each change it redraws the gauge with a span of upper minus lower and a value of position minus
 * lower. Calls on a control that has no such peer change nothing and read zeros.
 */
#include "platform/ui/controls/progress_ctrl.h"

#include <wx/gauge.h>

#include <algorithm>

#include "platform/ui/control_factory.h"

namespace ui::detail {

// Keeps range and position as the program set them; the gauge shows the position
// relative to the range's lower end.
class ProgressPeer : public WindowPeer {
public:
    explicit ProgressPeer(wxGauge* gauge) : WindowPeer(gauge) {}
    bool IsControl(ControlKind kind) const override { return kind == ControlKind::ProgressBar; }

    // The old position is clamped again, so narrowing the range keeps it inside: position 80 under
    // a new range of 0 to 50 becomes 50.
    void SetRange(int lower, int upper) {
        lower_ = lower;
        upper_ = upper;
        position_ = Clamped(position_);
        Show();
    }
    void Range(int& lower, int& upper) const {
        lower = lower_;
        upper = upper_;
    }
    int SetPosition(int position) {
        const int previous = position_;
        position_ = Clamped(position);
        Show();
        return previous;
    }
    int Position() const { return position_; }

private:
    // An inverted range (lower above upper) pins every position to lower; Show then draws an empty
    // gauge.
    int Clamped(int position) const {
        return lower_ <= upper_ ? std::clamp(position, lower_, upper_) : lower_;
    }

    void Show() {
        auto* gauge = static_cast<wxGauge*>(window_);
        // Computed in long long so that upper minus lower cannot overflow int: lower -2147483648
        // and upper 2147483647 give a span of 4294967295.
        const long long span = static_cast<long long>(upper_) - lower_;
        if (span <= 0) {
            gauge->SetRange(1);
            gauge->SetValue(0);
            return;
        }
        // The gauge takes an int span; a wider 32-bit range is scaled down.
        const long long scale = span > 0x7FFFFFFFLL ? 2 : 1;
        const long long offset = static_cast<long long>(position_) - lower_;
        // Halving both span and offset keeps the proportion. The span 4294967295 becomes
        // 2147483647, which fits in int, and the offset is never more than the span.
        gauge->SetRange(static_cast<int>(span / scale));
        gauge->SetValue(static_cast<int>(offset / scale));
    }

    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
};

CreatedControl CreateProgressControl(const ControlRequest& request) {
    auto* gauge = new wxGauge(
        request.parent, wxID_ANY, 100, wxPoint(request.pixels.x, request.pixels.y),
        wxSize(request.pixels.width, request.pixels.height), wxGA_HORIZONTAL | wxGA_SMOOTH);
    // The gauge starts with a range of 100 and value 0, matching the peer's defaults of 0 to 100
    // at position 0.
    return CreatedControl{std::make_unique<ProgressPeer>(gauge), std::make_unique<CProgressCtrl>()};
}

}  // namespace ui::detail

using ui::detail::PeerOf;
using ui::detail::ProgressPeer;

void CProgressCtrl::SetRange32(int lower, int upper) {
    if (auto* peer = PeerOf<ProgressPeer>(GetSafeHwnd())) {
        peer->SetRange(lower, upper);
    }
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    lower = 0;
    upper = 0;
    if (auto* peer = PeerOf<ProgressPeer>(GetSafeHwnd())) {
        peer->Range(lower, upper);
    }
}

int CProgressCtrl::SetPos(int position) {
    auto* peer = PeerOf<ProgressPeer>(GetSafeHwnd());
    return peer != nullptr ? peer->SetPosition(position) : 0;
}

int CProgressCtrl::GetPos() const {
    auto* peer = PeerOf<ProgressPeer>(GetSafeHwnd());
    return peer != nullptr ? peer->Position() : 0;
}
