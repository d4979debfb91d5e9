#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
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

bool OpenWithDesktop(const std::string& path, const ShellOpenDone& done) {
    // A name that starts with '-' would read as an option of the opener.
    const std::string argument = !path.empty() && path.front() == '-' ? "./" + path : path;
    char program[] = "xdg-open";
    char* const arguments[] = {program, const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    std::vector<char*> environment = EnvironmentForOpener();
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environment.data()) != 0) {
        return false;
    }
    // The opener may take its time (some run the application until it is closed): its exit
    // status is collected here, without making the caller wait for it.
    std::thread([child, done] {
        int status = 0;
        pid_t ended = 0;
        do {
            ended = waitpid(child, &status, 0);
        } while (ended < 0 && errno == EINTR);
        const bool shown = ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done) {
            done(shown);
        }
    }).detach();
    return true;
}

Hook<bool(const std::string&, const ShellOpenDone&)>& OpenHook() {
    static Hook<bool(const std::string&, const ShellOpenDone&)> hook(OpenWithDesktop);
    return hook;
}

}  // namespace

bool ShellOpen(const std::string& path, const ShellOpenDone& done) {
    return OpenHook()(path, done);
}

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
    return OpenHook().Replace(std::move(handler));
}

}  // namespace platform
