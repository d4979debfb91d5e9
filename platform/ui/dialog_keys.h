// Escape, Enter and the mnemonic keys in dialogs, as the original platform handled them: the
// innermost dialog around the focused window takes Escape and Enter. Escape clicks Cancel
// (command IDCANCEL; nothing happens when a Cancel button exists but is disabled). Enter
// clicks the focused push button if the focus is on one, else the dialog's default button
// (command IDOK when it has none; nothing happens when that button is disabled). Alt with a
// letter or digit goes to the top-level dialog, which looks for the control whose text
// underlines it (an "&" before it) among its own controls and those of the pages shown in
// it: a button, check box or radio button is clicked, a label or group box passes the focus
// to the control after it; when several controls share the key, each press moves the focus
// to the next of them, and none is clicked.
//
// Tab and Shift+Tab walk the top-level dialog as the original platform's dialog manager walked
// it: from control to control in template order, stopping at each that the template marks as a
// tab stop and that is shown and enabled, and coming round at either end. A page shown inside
// the dialog (a child dialog, which takes part in the keyboard walk of the dialog around it as
// a control parent does) is walked in its place in that order: where the control that holds it
// stands. Internal; UI thread only.
#pragma once

#include <string>

#include "platform/ui/win_types.h"

class wxWindow;

namespace ui::detail {

enum class DialogKey { Escape, Enter };

// The dialog that contains the window (the window itself when it is a dialog), or null.
HWND InnermostDialogOf(HWND window);
// Lets the dialog handle the key pressed with the focus on that window. Answers true when
// the key was taken.
bool HandleDialogKey(HWND dialog, HWND focus, DialogKey key);
// The same for the innermost dialog around the focus.
bool RouteDialogKey(HWND focus, DialogKey key);

// The character that the text's mnemonic underlines (upper case), or 0 when there is none;
// "&&" stands for a plain "&".
char MnemonicOf(const std::string& text);
// Lets the top-level dialog handle Alt with the key (a letter or digit, any case); answers
// true when a control had that mnemonic.
bool HandleMnemonic(HWND dialog, char key);

// The tab stop that Tab (Shift+Tab when `backwards`) moves to from `control` in the walk of
// the dialog; from the first (the last) when `control` is null or not in the walk. Null when
// the dialog has no tab stop that may take the focus now.
HWND NextTabStop(HWND dialog, HWND control, bool backwards);
// Lets the top-level dialog move the focus on from `focus` with Tab (Shift+Tab when
// `backwards`). Answers true when a tab stop took the focus.
bool HandleTab(HWND dialog, HWND focus, bool backwards);

// Moves the focus from the radio button `focus` to the next (`forward`) or previous button of
// its group that is shown and enabled, and clicks it. Answers true when `focus` is a radio
// button: the arrow key is the group's, also at its end.
bool HandleRadioArrow(HWND focus, bool forward);

// Whether the window and every window around it up to its top-level window are shown.
bool IsShownInside(const wxWindow& window);

}  // namespace ui::detail
