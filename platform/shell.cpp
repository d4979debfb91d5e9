#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/hook.h"

extern char** environ;

namespace platform {
namespace {

bool OpenWithDesktop(const std::string& path) {
    // A name that starts with '-' would read as an option of the opener.
    const std::string argument = !path.empty() && path.front() == '-' ? "./" + path : path;
    char program[] = "xdg-open";
    char* const arguments[] = {program, const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) {
        return false;
    }
    // The opener hands the file to the desktop and ends; collect it without making the caller
    // wait for that.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

Hook<bool(const std::string&)>& OpenHook() {
    static Hook<bool(const std::string&)> hook(OpenWithDesktop);
    return hook;
}

}  // namespace

bool ShellOpen(const std::string& path) {
    return OpenHook()(path);
}

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
    return OpenHook().Replace(std::move(handler));
}

}  // namespace platform
