// The shell's "open" action on behalf of a window, as the dialogs call it. Opening the file
// is the platform's service (platform/shell.h); this layer routes the call to it. While a
// test recorder is installed (ui::testing::ShellRecorder) the call is only recorded.
// Thread-safe.
#pragma once

#include <string>

#include "platform/ui/win_types.h"

// Answers a value above 32 on success, as the original did; 31 when nothing could open the
// file or the verb is not "open".
INT_PTR ShellExecute(HWND owner, const std::string& verb, const std::string& file,
                     const std::string& parameters = {}, const std::string& directory = {},
                     int show = SW_SHOWNORMAL);
