// The toolkit text control behind every text field of the framework (edit fields, the parts of
// the address control, rich edit views): wx's own, except that each key pressed in it reaches
// its input method once, as in the desktop's own fields. Internal; UI thread only.
#pragma once

#include <wx/textctrl.h>

namespace ui::detail {

class TextField : public wxTextCtrl {
public:
    using wxTextCtrl::wxTextCtrl;

protected:
#ifdef __WXGTK__
    // wx hands a key that the program's key handlers let go to the field's input method here,
    // and then, where the input method did not take it, to the toolkit's own key handler of the
    // field, which hands it to the input method again. An input method that answers later sends
    // back a key it does not take (XIM does, and so the key with no key value that carries its
    // text); asked twice about it, it takes the key for a new one and sends it back again,
    // without end. So the toolkit's handler alone asks it, as in the desktop's fields (which also
    // leave a field that takes no typing without one).
    int GTKIMFilterKeypress(GdkEventKey* event) const override;
#endif
};

}  // namespace ui::detail
