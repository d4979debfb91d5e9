// Peer of dialog windows: top-level wx dialogs for pop-up templates, panels for child
// templates (pages placed inside another dialog). It knows the default button, routes
// Escape and Enter, and turns the close box into Cancel. Internal; UI thread.
#pragma once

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

private:
    bool hasSystemMenu_;
    int defaultId_ = 0;  // 0: none, Enter means IDOK
};

}  // namespace ui::detail
