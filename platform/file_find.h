// Wildcard search for files in one folder, as the firmware folder scan uses it: every file
// (not folder) of the folder whose name matches the pattern (see platform/wildcard.h), with
// its name, full path and last-write time, ordered by name without regard to case.
//
// Thread-safe: FindFiles keeps no state.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FoundFile {
    std::string name;  // without the folder
    std::string path;  // the folder and the name, joined with the path separator
    std::time_t lastWriteTime;
};

// A folder that does not exist or cannot be read yields no files.
std::vector<FoundFile> FindFiles(std::string_view folder, std::string_view pattern);

}  // namespace platform
