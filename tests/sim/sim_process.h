// vorn-reader-sim run as a process of its own for a test: started with the given arguments,
// its standard error collected up to the "ready" of its standard output (the places it
// listens at), ended with SIGTERM when the test is done with it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorn_test {

class SimProcess {
public:
    SimProcess(const std::string& program, std::vector<std::string> arguments) {
        // Everything the child needs is made before the fork: it only execs.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int out[2], err[2];
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(err), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        std::FILE* stdoutOfChild = ::fdopen(out[0], "r");
        char line[256];
        if (std::fgets(line, sizeof line, stdoutOfChild) != nullptr) {
            ready_ = std::string(line) == "ready\n";
        }
        std::fclose(stdoutOfChild);
        std::FILE* stderrOfChild = ::fdopen(err[0], "r");
        ::fcntl(err[0], F_SETFL, O_NONBLOCK);
        while (std::fgets(line, sizeof line, stderrOfChild) != nullptr) {
            errors_ += line;
        }
        std::fclose(stderrOfChild);
    }
    ~SimProcess() {
        if (pid_ > 0 && status_ < 0) {
            Terminate();
        }
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    int Terminate() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return status_;
    }
    bool ready() const { return ready_; }
    // What the program wrote to its standard error before it was ready.
    const std::string& errors() const { return errors_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string errors_;
    int status_ = -1;
};

// The port of the line "<label> 127.0.0.1:<port>" in `text`, 0 when there is none.
inline int PortAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label + " 127.0.0.1:");
    return at == std::string::npos ? 0 : std::stoi(text.substr(at + label.size() + 11));
}

}  // namespace vorn_test
