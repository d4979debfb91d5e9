// Destroying a window and everything inside it, as the platform did: WM_DESTROY goes to the
// window first and then to its children; afterwards none of the handles is alive any more
// and the wx windows are hidden at once and freed once the event loop is back in control
// (a window may be destroyed from inside one of its own event handlers). Internal; UI
// thread only.
#pragma once

#include "platform/ui/win_types.h"

namespace ui::detail {

void DestroyWindowTree(HWND handle);

}  // namespace ui::detail
