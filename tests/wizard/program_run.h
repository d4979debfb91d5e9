// A built program run by a test as a process of its own: in a work folder, with the arguments
// and the environment the test gives, its standard output and error kept in files of that
// folder and read back once it has ended. A program that has not ended within its guard is
// killed, and the test fails.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/temp_folder.h"

extern char** environ;

namespace program_run {

struct ProgramEnd {
    bool exited = false;
    int status = -1;  // the exit status, when it exited
    std::string out;
    std::string errors;
};

// The environment of this process with `changes` made: a variable set to a value, or left out
// where there is none.
inline std::vector<std::string> EnvironmentWith(
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        if (changes.count(variable.substr(0, variable.find('='))) == 0) {
            variables.push_back(variable);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            variables.push_back(name + "=" + *value);
        }
    }
    return variables;
}

// `strings` as a list that ends in a null pointer, as a program's arguments and environment are
// handed to it; valid while `strings` is unchanged.
inline std::vector<char*> NullEnded(std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& string : strings) {
        list.push_back(string.data());
    }
    list.push_back(nullptr);
    return list;
}

// Runs `arguments` (the program's path first) in `work` with `environment` until it ends.
inline ProgramEnd Run(std::vector<std::string> arguments, std::vector<std::string> environment,
                      const TempFolder& work, std::chrono::seconds guard) {
    const std::vector<char*> argv = NullEnded(arguments);
    const std::vector<char*> envp = NullEnded(environment);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, work.File("out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, work.File("err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&files, work.Path().c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    ProgramEnd end;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return end;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the program did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : -1;
    end.out = work.Read("out.txt");
    end.errors = work.Read("err.txt");
    return end;
}

}  // namespace program_run
