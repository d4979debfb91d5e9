// Peer of drop-down lists. Internal; UI thread.
#pragma once

#include "platform/ui/window_peer.h"

class wxChoice;

namespace ui::detail {

class ComboBoxPeer : public WindowPeer {
public:
    explicit ComboBoxPeer(wxChoice* window);
    void Connect() override;
    bool IsControl(ControlKind kind) const override { return kind == ControlKind::ComboBox; }
    wxSize ContentMinSize(const wxSize&) const override { return window_->GetBestSize(); }
    std::string GetText() const override;
    void SetText(const std::string& text) override;

    wxChoice* Choice() const;
    // What the user does: picks an entry, which sends CBN_SELCHANGE.
    void UserSelect(int index);
};

}  // namespace ui::detail
