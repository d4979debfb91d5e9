// The shell's "open" action: shows a file (the log files) in the desktop's application for
// its type, through xdg-open, started directly with the path as its one argument (no shell
// sees the path) and with the environment less the program's own settings (VORN_..., the keys
// among them). Nobody waits for the opener: a thread of its own collects its exit status and
// tells whether the file was shown, since an opener that starts may still find no
// application for the file. Tests replace the handler to record the call instead.
//
// Thread-safe: yes.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Told once an opener has ended: whether it showed the file (it exited with status 0).
using ShellOpenDone = std::function<void(bool shown)>;
// Starts the opener for `path` and answers whether it started; one that started calls `done`
// (when given) once it has ended, from a thread of its own.
using ShellOpenHandler = std::function<bool(const std::string& path, const ShellOpenDone& done)>;

// True when the opener was started; `done` hears later how it ended.
bool ShellOpen(const std::string& path, const ShellOpenDone& done = {});

// Installs `handler` for every later ShellOpen (an empty one brings back xdg-open) and
// returns the handler that was in force.
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

}  // namespace platform
