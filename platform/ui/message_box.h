// Message boxes: by text or by string ID, with OK, OK and Cancel, or Yes and No buttons and
// an optional icon. The caption is the application title unless one is given. A box may be
// asked for from any thread: it is shown by the UI thread and the caller waits for the
// answer (IDOK, IDCANCEL, IDYES or IDNO). While a test script of answers is installed
// (ui::testing::MessageBoxScript) nothing is shown and the script answers.
#pragma once

#include <string>

#include "platform/ui/win_types.h"

// A box owned by that window (none: no owner). A null caption means the application title.
int MessageBox(HWND owner, const std::string& text, const char* caption, UINT type);

// A box with the application title as caption.
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);
// The same with the text of the string table's entry.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
