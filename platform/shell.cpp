#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string_view>
#include <thread>
#include <vector>

#include "platform/hook.h"

extern char** environ;

namespace platform {
namespace {

constexpr std::string_view kProgramSettingPrefix = "VORN_";

// The environment of this process without the program's own settings: among them are the
// keys of the file formats and the reader login key, which the desktop's application has no
// business seeing.
std::vector<char*> EnvironmentForOpener() {
    std::vector<char*> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string_view(*entry).rfind(kProgramSettingPrefix, 0) != 0) {
            variables.push_back(*entry);
        }
    }
    variables.push_back(nullptr);
    return variables;
}

bool OpenWithDesktop(const std::string& path) {
    // A name that starts with '-' would read as an option of the opener.
    const std::string argument = !path.empty() && path.front() == '-' ? "./" + path : path;
    char program[] = "xdg-open";
    char* const arguments[] = {program, const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    std::vector<char*> environment = EnvironmentForOpener();
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environment.data()) != 0) {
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
