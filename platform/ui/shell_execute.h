// The shell's "open" action on behalf of a window, as the dialogs call it. Opening the file
// is the platform's service (platform/shell.h); this layer routes the call to it and brings
// the opener's late verdict back to the UI thread. While a test recorder is installed
// (ui::testing::ShellRecorder) the call is only recorded.
// Thread-safe.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/win_types.h"

// Answers a value above 32 when the desktop's opener was started, as the original did; 31
// when no opener could be started or the verb is not "open". The caller never waits for the
// opener: once it has ended, `ended` runs on the UI thread with whether it showed the file (it
// did not when there is no application for the file's type, or one failed), unless `owner`
// has gone by then.
INT_PTR ShellExecute(HWND owner, const std::string& verb, const std::string& file,
                     const std::string& parameters = {}, const std::string& directory = {},
                     int show = SW_SHOWNORMAL, std::function<void(bool shown)> ended = {});
