// Turning a dialog template into windows: the dialog's own wx window (a wx dialog for a
// pop-up template, a panel for a child template) with its font and size in pixels, and one
// control per template entry, each entered into the window table with its peer and the
// framework's wrapper. Internal; UI thread only.
#pragma once

#include "platform/ui/dialog_template.h"
#include "platform/ui/win_types.h"

class CWnd;

namespace ui::detail {

// Builds the windows of the template for the dialog object; the parent is the owner of a
// pop-up or the window that holds a child. Answers the dialog's handle, or null.
HWND BuildDialog(CWnd& dialog, const DialogTemplate& dialogTemplate, CWnd* parent, bool modal);

}  // namespace ui::detail
