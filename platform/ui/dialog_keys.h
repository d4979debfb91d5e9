// Escape and Enter in dialogs, as the original platform handled them: the innermost dialog
// around the focused window takes the key. Escape clicks Cancel (command IDCANCEL; nothing
// happens when a Cancel button exists but is disabled). Enter clicks the focused push
// button if the focus is on one, else the dialog's default button (command IDOK when it has
// none; nothing happens when that button is disabled). Internal; UI thread only.
#pragma once

#include "platform/ui/win_types.h"

namespace ui::detail {

enum class DialogKey { Escape, Enter };

// The dialog that contains the window (the window itself when it is a dialog), or null.
HWND InnermostDialogOf(HWND window);
// Lets the dialog handle the key pressed with the focus on that window. Answers true when
// the key was taken.
bool HandleDialogKey(HWND dialog, HWND focus, DialogKey key);
// The same for the innermost dialog around the focus.
bool RouteDialogKey(HWND focus, DialogKey key);

}  // namespace ui::detail
