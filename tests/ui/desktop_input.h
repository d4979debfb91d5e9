// What the desktop does to a window in place of a person and a window manager, for GUI tests
// under an X display without one: keys typed on the keyboard, sent through the X server's test
// extension so that the toolkit receives them as it receives a keyboard's; the close request
// that a window manager sends for the title bar's close button and for Alt+F4; and what a
// window tells a window manager that it offers. Each action returns once the toolkit has
// handled what it caused (the X server's events are in order, so no timing is involved) and,
// with the toolkit's own input method (the GUI tests' one), once the input method has too; an
// input method in a process of its own answers later. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CWnd;
class wxWindow;

namespace desktop {

// Keys by their X names ("space", "Return", "Down", "Escape", "F4", "a"), typed where the
// keyboard's layout has them (with Shift where it needs it); a key that the layout lacks (a dead
// key, say) is put on a free key code for as long as the program runs.
struct Key {
    std::string name;
    bool alt = false;
    bool control = false;
    bool shift = false;
};

// Gives the top-level window around `focus` the input focus and `focus` the keyboard focus,
// types the key and runs the events until the toolkit has handled it. False when the key
// could not be typed (no X display, no test extension, an unknown key name).
bool TypeKey(CWnd& focus, const Key& key);
// The same with the keyboard focus wherever it is in that top-level window now.
bool TypeKeyHere(CWnd& window, const Key& key);
// The same in a top-level window of the toolkit's own, such as a standard dialog.
bool TypeKeyHere(wxWindow& topLevel, const Key& key);
// Types the text key by key with the keyboard focus wherever it is in the top-level window
// around `window`: letters, digits, "." and blanks on the main keyboard. False when a character
// has no key here.
bool TypeTextHere(CWnd& window, const std::string& text);

// Types the keys one after another with the keyboard focus wherever it is in the top-level
// window around `window`, all of them sent before the program handles the first, as keys typed
// while it is busy arrive; returns once it has handled them all. False as TypeKey.
bool TypeKeysTogether(CWnd& window, const std::vector<Key>& keys);

// Presses and lets go a mouse button (1 left, 2 middle, 3 right) at a point of the window (its
// middle by default) and runs the events until the toolkit has handled what it caused. The
// toolkit takes clicks close to each other in time and place for a double click. False without
// an X display or its test extension.
struct Spot {
    int x = 0;
    int y = 0;
};
bool ClickMouse(wxWindow& window, int button, std::optional<Spot> where = std::nullopt);

// Drags with the left button from a point of `from` to a point of `to`, as a person drags text;
// with `shift`, Shift is held once the drag has begun (a move). Returns once the toolkit's drag
// that began at `from` has ended, with what its source learnt: the drop taken, or failed; none
// when no drag began or it never reached `to` (or without an X display, its test extension, or
// the toolkit's signals).
enum class DragEnd { kNone, kDropped, kFailed };
DragEnd DragMouse(wxWindow& from, Spot start, wxWindow& to, Spot end, bool shift);

// Where a single-line text field shows its character at `position` (counted in characters):
// the middle of it, in pixels from the field's top left corner.
Spot CharacterSpot(wxWindow& field, long position);

// The text a single-line field shows (UTF-8): its own, and any text that an input method is
// composing in it. A masked field shows a mask character for each of its own characters.
std::string TextShown(wxWindow& field);

// What a copy leaves for a paste: the text (UTF-8) on the clipboard, for Ctrl+V, or as the
// desktop's primary selection, for a middle click. False when the clipboard cannot be had.
bool OfferText(const std::string& text, bool primarySelection);

// The X window of the top-level window around `window`; 0 where there is none.
unsigned long TopLevelXWindow(wxWindow& window);

// Sends the top-level window around `window` what a window manager sends when the user
// closes it (WM_DELETE_WINDOW) and runs the events until the toolkit has handled it.
bool RequestClose(CWnd& window);

// What the top-level window around `window` offers the window manager: the functions of its
// Motif hints and whether its size is fixed (least and largest size equal).
struct WindowOffer {
    bool hintsRead = false;
    bool close = false;
    bool maximize = false;
    bool minimize = false;
    bool resize = false;
    bool fixedSize = false;
};
WindowOffer OfferOf(CWnd& window);

}  // namespace desktop
