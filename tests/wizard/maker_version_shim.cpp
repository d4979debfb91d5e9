/*
 * Defines the version functions of the five reader libraries so a test can choose the text each
 * reports: a ScopedLibraryVersion stores a text under a library name for its lifetime, and every
 * call counts a read and returns that text, or else the library's own answer, or else an empty
 * text.
 */
#include "tests/wizard/maker_version_shim.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "reader/qscom.h"
#include "reader/qsfu.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "reader/qsvrx.h"

namespace {

// Guards g_versions, which constructors, destructors and worker threads touch at the same time.
std::mutex g_mutex;
// One text per library name; a later scope for the same name replaces the earlier text.
std::map<std::string, std::string> g_versions;
// Counts every call, including those the library answers itself.
std::atomic<int> g_reads{0};

void ReportVersion(const char* library, const char* function, char* version) {
    ++g_reads;
    {
        std::lock_guard lock(g_mutex);
        if (const auto set = g_versions.find(library); set != g_versions.end()) {
            // Copies at most QSVRX_MAX_VERSION_TEXT - 1 characters and ends the text by hand,
            // because strncpy adds no terminator when it cuts.
            std::strncpy(version, set->second.c_str(), QSVRX_MAX_VERSION_TEXT - 1);
            version[QSVRX_MAX_VERSION_TEXT - 1] = 0;
            return;
        }
    }
    // The library's own function, which comes after the program's in the lookup order.
    using VersionFunction = void (*)(char*);
    if (auto own = reinterpret_cast<VersionFunction>(dlsym(RTLD_NEXT, function))) {
        own(version);
    } else {
        // Empty text when no later definition is found.
        version[0] = 0;
    }
}

}  // namespace

ScopedLibraryVersion::ScopedLibraryVersion(std::string library, std::string version)
    : library_(std::move(library)) {
    std::lock_guard lock(g_mutex);
    g_versions[library_] = std::move(version);
}

ScopedLibraryVersion::~ScopedLibraryVersion() {
    std::lock_guard lock(g_mutex);
    g_versions.erase(library_);
}

int LibraryVersionReads() {
    return g_reads;
}

void QSVRX_GetDLLVersion(char* version) {
    ReportVersion("QSVRX", "QSVRX_GetDLLVersion", version);
}
void QSFU_GetDLLVersion(char* version) {
    ReportVersion("QSFU", "QSFU_GetDLLVersion", version);
}
void QSCOM_GetDLLVersion(char* version) {
    ReportVersion("QSCOM", "QSCOM_GetDLLVersion", version);
}
void QSUSB_GetDLLVersion(char* version) {
    ReportVersion("QSUSB", "QSUSB_GetDLLVersion", version);
}
void QSTCP_GetDLLVersion(char* version) {
    ReportVersion("QSTCP", "QSTCP_GetDLLVersion", version);
}
