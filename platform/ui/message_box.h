// Message boxes: by text or by string ID, with OK, OK and Cancel, or Yes and No buttons and
// an optional icon. The caption is the application title unless one is given. A box may be
// asked for from any thread: it is shown by the UI thread and the caller waits for the
// answer (IDOK, IDCANCEL, IDYES or IDNO). While a test script of answers is installed
// (ui::testing::MessageBoxScript) nothing is shown and the script answers.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/win_types.h"

// A box owned by that window (none: no owner). A null caption means the application title.
int MessageBox(HWND owner, const std::string& text, const char* caption, UINT type);

// A box that the program may end before the user has answered it, once what it says no longer
// holds: End answers it as the user would have. UI thread only.
class EndableMessageBox {
public:
    EndableMessageBox() = default;
    EndableMessageBox(const EndableMessageBox&) = delete;
    EndableMessageBox& operator=(const EndableMessageBox&) = delete;

    // Shows the box as MessageBox does; answers the user's answer, or the one End gave.
    int Show(HWND owner, const std::string& text, const char* caption, UINT type);
    // Whether Show is running.
    bool IsShown() const { return static_cast<bool>(end_); }
    // Ends the box that is shown with `answer` (IDOK, IDCANCEL, IDYES or IDNO); nothing when
    // none is shown.
    void End(int answer);

private:
    std::function<void(int answer)> end_;  // set while the box is shown
};

// A box with the application title as caption.
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);
// The same with the text of the string table's entry.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
