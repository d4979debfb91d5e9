/*
 * Sits in front of QSCOM_SetPortPara, QSVRX_SetReaderPara, renameat2 and unlink, and hands each
 * call on to the next definition of the same name, found through dlsym with RTLD_NEXT. While a
 * CloseRecorder exists, g_port holds its port number and Record appends one CloseStep per call
 * that it logs. Each step carries what was done and whether that port still had a handle at that
 * moment. All shared state sits behind g_mutex, so Steps returns a copy taken under the lock.
 */
#include "tests/wizard/close_recorder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <optional>

#include "reader/qscom.h"
#include "reader/qsvrx.h"

namespace {

std::mutex g_mutex;
// Constructing a CloseRecorder sets this and clears g_steps, and destroying it resets this.
// Without a live recorder, Record drops every call.
std::optional<int> g_port;  // recording while set
std::vector<CloseStep> g_steps;

// Asks QSCOM for the handle of the port named by its decimal number, so port 3 is looked up as
// "3". Any handle above zero counts as open.
bool PortOpen(int portNumber) {
    return QSCOM_GetPortHnd(std::to_string(portNumber).c_str()) > 0;
}

void Record(const std::string& what) {
    std::lock_guard lock(g_mutex);
    if (g_port) {
        // PortOpen runs while the lock is held, so the open state belongs to the same instant as
        // the step it is recorded with.
        g_steps.push_back({what, PortOpen(*g_port)});
    }
}

// Only file names containing "_LogFile_" or "qsvrx_log" are logged. Renames and deletions of any
// other file pass through unrecorded.
bool IsLibraryLog(const std::string& path) {
    return path.find("_LogFile_") != std::string::npos ||
           path.find("qsvrx_log") != std::string::npos;
}

std::string BaseName(const std::string& path) {
    // When the path has no slash, rfind returns npos and npos + 1 wraps to 0, so "a.txt" comes
    // back whole. For "/tmp/x.log" the result is "x.log".
    return path.substr(path.rfind('/') + 1);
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
    // The forwarding pointer is looked up once, on the first call, and kept in a function-local
    // static. Every setting is recorded as key=value, for example "LogFile=/tmp/a".
    static const auto own = Next<int (*)(int, const char*, const char*)>("QSCOM_SetPortPara");
    return own(portHandle, key, value);
}

int QSVRX_SetReaderPara(int readerHandle, const char* key, const char* value) {
    // Of the reader's settings, only LogFile is recorded.
    if (std::string(key) == "LogFile") {
        Record(std::string("qsvrx LogFile=") + value);
    }
    static const auto own = Next<int (*)(int, const char*, const char*)>("QSVRX_SetReaderPara");
    return own(readerHandle, key, value);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) {
    if (IsLibraryLog(from)) {
        // The step reads "old -> new", using base names only.
        Record(BaseName(from) + " -> " + BaseName(to));
    }
    static const auto own =
        Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return own(fromFolder, from, toFolder, to, flags);
}

extern "C" int unlink(const char* path) {
    if (IsLibraryLog(path)) {
        Record(BaseName(path));
    }
    static const auto own = Next<int (*)(const char*)>("unlink");
    return own(path);
}
