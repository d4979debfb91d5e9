// Test fixtures for the maker's libraries: a temporary folder, a serial port pointed at a
// path, a simulated reader started in-process, and a reader object of the reader protocol
// library bound to a port.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "reader/qsvrx.h"
#include "sim/simulator.h"

namespace vorn_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Points serial port `number` at `path` (a device, or "rfc2217://host:port") for the life of
// the guard.
class PortOverride {
public:
    PortOverride(int number, const std::string& path) : name_("VORN_COM" + std::to_string(number)) {
        ::setenv(name_.c_str(), path.c_str(), 1);
    }
    ~PortOverride() { ::unsetenv(name_.c_str()); }

private:
    std::string name_;
};

inline std::unique_ptr<sim::Simulator> StartSimulator(const sim::SimOptions& options) {
    auto simulator = std::make_unique<sim::Simulator>(options);
    const std::string error = simulator->Start();
    EXPECT_EQ(error, "");
    return simulator;
}

inline sim::SimOptions TcpOptions(std::uint32_t type = 83) {
    sim::SimOptions options;
    options.readerType = type;
    options.tcp = true;
    options.rebootMs = 300;
    return options;
}

// A reader object of the reader protocol library, deleted with the guard.
class ReaderHandle {
public:
    explicit ReaderHandle(int port = 0) : handle_(QSVRX_NewReader(port)) {}
    ~ReaderHandle() { QSVRX_DeleteReader(handle_); }
    int get() const { return handle_; }
    operator int() const { return handle_; }
    std::string Para(const char* key) const {
        char value[QSVRX_MAX_PARA_TEXT] = {};
        QSVRX_GetReaderPara(handle_, key, value);
        return value;
    }
    void AttachPort(int port) const {
        ASSERT_EQ(QSVRX_SetReaderPara(handle_, "PortHnd", std::to_string(port).c_str()), 0);
    }
    // Switches the protocol log on, into the file `path`.
    void LogProtocolTo(const std::string& path) const {
        ASSERT_EQ(QSVRX_SetReaderPara(handle_, "LogFilename", path.c_str()), 0);
        ASSERT_EQ(QSVRX_SetReaderPara(handle_, "LogFile", "1"), 0);
        ASSERT_EQ(QSVRX_SetReaderPara(handle_, "LOGPROT", "1"), 0);
    }

private:
    int handle_;
};

}  // namespace vorn_test
