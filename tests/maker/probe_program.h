// A probe program that a test runs as a process of its own, with its output into a pipe that
// the test reads. Thread-safety: the test's thread.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vorn_test {

// A probe program under way: its process, and the read end of its output.
struct ExitProbe {
    pid_t pid = -1;
    int output = -1;
};

// Starts the program `arguments` names (its path first), its output into a pipe; in a process
// group of its own when `ownGroup`, so that a test can end it together with the processes it
// started.
inline ExitProbe StartProbeProgram(std::vector<std::string> arguments, bool ownGroup = false) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int output[2];
    if (argv.size() < 2 || ::pipe2(output, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (ownGroup) {
            ::setpgid(0, 0);
        }
        ::dup2(output[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    if (child < 0) {
        ::close(output[0]);
        return {};
    }
    return {child, output[0]};
}

}  // namespace vorn_test
