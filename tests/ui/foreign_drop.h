// Text dragged from another application: a window of its own on a connection of its own to
// the X server, which offers the text by the desktop's drag-and-drop protocol (XDND) as another
// program's text field would, and hears how the drop ended. For GUI tests of drop targets;
// the drop needs no mouse. UI thread only.
#pragma once

#include <string>

#include "tests/ui/desktop_input.h"

class wxWindow;

namespace desktop {

// What the drop's target told the other application: that it answered the drop, whether it
// took the text, and whether it asked for the text to be deleted at its source, as a target
// does once it has taken text that was moved.
struct ForeignDropEnd {
    bool answered = false;
    bool taken = false;
    bool deleteAsked = false;
};

// Drops the text (UTF-8), offered as a move or as a copy, onto a point of the window, and runs
// the program's events until the drop's target has answered it (10 s at most). The drop goes to
// the window's top-level window, whatever else may lie above the point.
ForeignDropEnd DropFromAnotherClient(wxWindow& onto, Spot at, const std::string& text, bool move);

// A drop of text from another application onto a field, in a table of cases: what the field
// holds, what is dropped, as a move or a copy, and what the field holds after it (nothing: the
// field refuses the drop and keeps its text).
struct FieldDrop {
    int field;
    const char* text;
    const char* dropped;
    bool move;
    const char* left;

    bool Taken() const { return left != nullptr; }
    // What the field holds after the drop.
    std::string Kept() const { return Taken() ? left : text; }
    // The case, for a test's trace.
    std::string Name() const;
};

// Expects the end of a drop that its target took or refused: answered, taken as said, and a
// deletion at its source asked only for a move that was taken.
void ExpectDropEnd(const ForeignDropEnd& end, bool taken, bool move);

}  // namespace desktop
