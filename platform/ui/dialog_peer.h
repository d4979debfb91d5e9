// Peer of dialog windows: top-level wx dialogs for pop-up templates, panels for child
// templates (pages placed inside another dialog). It knows the default button, routes
// Tab, the arrow keys in groups of radio buttons, Escape, Enter and the mnemonic keys (Tab,
// Escape and Enter only once the input method of a field that composes has let them go), turns
// the close box into WM_CLOSE, and keeps the template's plan of the controls so that it can fit the
// layout to what the controls need (layout_fit.h) whenever that grows. Internal; UI thread.
#pragma once

#include <vector>

#include "platform/ui/layout_fit.h"
#include "platform/ui/window_peer.h"

namespace ui::detail {

class DialogPeer : public WindowPeer {
public:
    DialogPeer(wxWindow* window, bool hasSystemMenu);
    void Connect() override;
    std::string GetText() const override;
    void SetText(const std::string& text) override;

    int DefaultId() const { return defaultId_; }
    void SetDefaultId(int id) { defaultId_ = id; }

    // The base units of the dialog's font, and where the template plans each control.
    void SetPlan(BaseUnits units, wxSize plannedClient);
    void PlanControl(HWND control, const PixelRect& planned, bool frames, bool onLine);
    const BaseUnits& Units() const { return units_; }
    // Places and sizes every control as FitLayout answers for the most its content has needed
    // so far, and grows the dialog to hold them: a top-level dialog its window, a page the
    // frame it lies in.
    void FitLayout();
    // The client size that the fitted layout needs.
    wxSize FittedSize() const { return fitted_; }

private:
    struct PlannedControl {
        HWND handle;
        PixelRect planned;
        bool frames;
        bool onLine;
        wxSize needed;  // the most the control's content has needed so far
    };

    bool hasSystemMenu_;
    int defaultId_ = 0;  // 0: none, Enter means IDOK
    BaseUnits units_;
    wxSize plannedClient_;
    wxSize fitted_;
    std::vector<PlannedControl> plan_;
    bool fitting_ = false;
};

}  // namespace ui::detail
