#include "tests/wizard/close_recorder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <optional>

#include "reader/qscom.h"

namespace {

std::mutex g_mutex;
std::optional<int> g_port;  // recording while set
std::vector<CloseStep> g_steps;

bool PortOpen(int portNumber) {
    return QSCOM_GetPortHnd(std::to_string(portNumber).c_str()) > 0;
}

void Record(const std::string& what) {
    std::lock_guard lock(g_mutex);
    if (g_port) {
        g_steps.push_back({what, PortOpen(*g_port)});
    }
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

CloseRecorder::CloseRecorder(int portNumber) {
    std::lock_guard lock(g_mutex);
    g_port = portNumber;
    g_steps.clear();
}

CloseRecorder::~CloseRecorder() {
    std::lock_guard lock(g_mutex);
    g_port.reset();
}

std::vector<CloseStep> CloseRecorder::Steps() const {
    std::lock_guard lock(g_mutex);
    return g_steps;
}

int QSCOM_SetPortPara(int portHandle, const char* key, const char* value) {
    Record(std::string(key) + "=" + value);
    static const auto own = Next<int (*)(int, const char*, const char*)>("QSCOM_SetPortPara");
    return own(portHandle, key, value);
}

extern "C" int unlink(const char* path) {
    const std::string name = path;
    if (name.find("_LogFile_") != std::string::npos ||
        name.find("qsvrx_log") != std::string::npos) {
        Record(name.substr(name.rfind('/') + 1));
    }
    static const auto own = Next<int (*)(const char*)>("unlink");
    return own(path);
}
