#include "platform/ui/controls/text_field.h"

namespace ui::detail {

#ifdef __WXGTK__
int TextField::GTKIMFilterKeypress(GdkEventKey* /*event*/) const {
    // What wx does here besides: it gathers the changes that the key press makes to the text
    // (a selection typed over is two) into one change event.
    GTKEntryOnKeypress(const_cast<TextField*>(this)->GetConnectWidget());
    return 0;
}
#endif

}  // namespace ui::detail
