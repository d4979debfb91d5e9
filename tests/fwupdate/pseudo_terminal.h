// Test fixture: a pseudo-terminal whose far end the serial library opens as serial port
// `portNumber` (through the library's VORN_COM<n> setting), and a scope that makes a folder
// the working directory, where the serial library writes its log.
//
// Thread-safety: one object per test; both change process-wide state (environment, working
// directory) and are meant for test programs that run one test at a time.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fixture {

class PseudoTerminal {
public:
    explicit PseudoTerminal(int portNumber) : variable_("VORN_COM" + std::to_string(portNumber)) {
        controller_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (controller_ >= 0 && grantpt(controller_) == 0 && unlockpt(controller_) == 0) {
            setenv(variable_.c_str(), ptsname(controller_), 1);
        }
    }
    ~PseudoTerminal() {
        unsetenv(variable_.c_str());
        if (controller_ >= 0) {
            close(controller_);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsOpen() const { return controller_ >= 0; }

private:
    std::string variable_;
    int controller_ = -1;
};

class WorkingDirectoryScope {
public:
    explicit WorkingDirectoryScope(const std::string& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectoryScope() { std::filesystem::current_path(previous_); }
    WorkingDirectoryScope(const WorkingDirectoryScope&) = delete;
    WorkingDirectoryScope& operator=(const WorkingDirectoryScope&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace fixture
