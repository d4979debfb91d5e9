// What a GUI test does in place of a user: runs the event loop until something happened,
// clicks, types, picks entries and list items, presses Escape and Enter, and takes a
// screenshot. Each action goes through the same code as the real input does, minus the
// toolkit's own input events, so tests do not depend on window-manager focus rules. UI
// thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CWnd;
class wxWindow;

namespace ui::testing {

// Runs the UI thread's events (posted work, timers, painting) until done() holds or the
// time is up; answers done().
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
void PumpFor(std::chrono::milliseconds duration);

// A click on a push button, check box or radio button (nothing on a disabled one).
void Click(CWnd& button);
// Typing a new text into an edit field (refused input is taken back, as typed input is).
void Type(CWnd& edit, const std::string& text);
// The edit field loses the keyboard focus.
void LeaveField(CWnd& edit);
// Picking an entry of a drop-down list.
void SelectEntry(CWnd& comboBox, int index);
// A left or right click on a list item; -1 clicks the empty area below the items.
void ClickItem(CWnd& list, int item);
void RightClickItem(CWnd& list, int item);

enum class Key { Escape, Enter };
// A key pressed while the focus is on that window; answers true when a dialog took it.
bool PressKey(CWnd& focus, Key key);
// Alt with a letter or digit pressed in the window's top-level dialog, as the toolkit hands the
// key to it; answers true when a control took it.
bool PressMnemonic(CWnd& window, char key);

// The controls of a dialog in the order of its template (labels with the common ID too).
std::vector<CWnd*> ControlsOf(CWnd& dialog);

// Saves what the screen shows of the window (its client area) as a PNG file; answers
// false when nothing could be captured. The toolkit's own windows too (a message box).
bool SaveScreenshot(CWnd& window, const std::string& pngPath);
bool SaveScreenshot(wxWindow& window, const std::string& pngPath);

// A picture of the picture table drawn at a size, as a picture control of that size shows
// it: RGB bytes row by row; empty when there is no such picture.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
RgbImage RenderPicture(int pictureId, int width, int height);

// For each line of a text label, whether it reads right to left, as the toolkit laid the label
// out to draw it; nothing when the window is no label.
std::vector<bool> LinesReadRightToLeft(wxWindow& label);

}  // namespace ui::testing
