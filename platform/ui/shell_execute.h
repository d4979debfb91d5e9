// The shell's "open" action on behalf of a window, as the dialogs call it. Opening a file
// is the platform's service; the program hands it in once at start-up with
// SetShellOpenHandler, so that this layer only routes the call. While a test recorder is
// installed (ui::testing::ShellRecorder) the call is only recorded. Any thread.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/win_types.h"

namespace ui {

// Opens the file with the desktop's application for it; answers true when one started.
using ShellOpenHandler = std::function<bool(const std::string& file)>;
void SetShellOpenHandler(ShellOpenHandler handler);

}  // namespace ui

// Answers a value above 32 on success, as the original did; 31 when nothing could open the
// file (also when no handler is installed or the verb is not "open").
INT_PTR ShellExecute(HWND owner, const std::string& verb, const std::string& file,
                     const std::string& parameters = {}, const std::string& directory = {},
                     int show = SW_SHOWNORMAL);
