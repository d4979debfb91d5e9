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

struct ControlSpec {
    wxWindow* parent;
    const ControlTemplate& control;
    PixelRect pixels;
    bool startsRadioGroup;
};

struct CreatedControl {
    std::unique_ptr<WindowPeer> peer;
    std::unique_ptr<CWnd> wrapper;
};

CreatedControl CreateButtonControl(const ControlSpec& spec);  // push, check, radio, group box
CreatedControl CreateStaticControl(const ControlSpec& spec);  // text, frame, bitmap, icon
CreatedControl CreateEditControl(const ControlSpec& spec);
CreatedControl CreateComboBoxControl(const ControlSpec& spec);
CreatedControl CreateListControl(const ControlSpec& spec);
CreatedControl CreateProgressControl(const ControlSpec& spec);
CreatedControl CreateIpAddressControl(const ControlSpec& spec);
CreatedControl CreateRichEditControl(const ControlSpec& spec);

}  // namespace ui::detail
