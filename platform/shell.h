// The shell's "open" action: shows a file (the log files) in the desktop's application for
// its type, through xdg-open, started directly with the path as its one argument (no shell
// sees the path) and with the environment less the program's own settings (VORN_..., the keys
// among them). Tests replace the handler to record the call instead.
//
// Thread-safe: yes.
#pragma once

#include <functional>
#include <string>

namespace platform {

using ShellOpenHandler = std::function<bool(const std::string& path)>;

// True when the opener was started.
bool ShellOpen(const std::string& path);

// Installs `handler` for every later ShellOpen (an empty one brings back xdg-open) and
// returns the handler that was in force.
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

}  // namespace platform
