// Making the wx window, the peer and the framework's wrapper of one template control.
// One factory per family of controls; the dialog builder picks it by the control's kind.
// Internal; UI thread only.
#pragma once

#include <memory>

#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"
#include "platform/ui/window_peer.h"

class wxWindow;

namespace ui::detail {

struct ControlRequest {
    wxWindow* parent;
    const ControlTemplate& control;
    PixelRect pixels;
    bool startsRadioGroup;
};

struct CreatedControl {
    std::unique_ptr<WindowPeer> peer;
    std::unique_ptr<CWnd> wrapper;
};

CreatedControl CreateButtonControl(const ControlRequest& request);  // push, check, radio, group box
CreatedControl CreateStaticControl(const ControlRequest& request);  // text, frame, bitmap, icon
CreatedControl CreateEditControl(const ControlRequest& request);
CreatedControl CreateComboBoxControl(const ControlRequest& request);
CreatedControl CreateListControl(const ControlRequest& request);
CreatedControl CreateProgressControl(const ControlRequest& request);
CreatedControl CreateIpAddressControl(const ControlRequest& request);
CreatedControl CreateRichEditControl(const ControlRequest& request);

}  // namespace ui::detail
