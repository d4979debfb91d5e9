/*
 * Lists the files of one folder whose names match a wildcard pattern. A directory_iterator walks
 * the entries, each matching name is joined to the folder and checked with stat, and the files
 * that remain are sorted by a case-blind name order.
 */
#include "platform/file_find.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/ascii.h"
#include "platform/path.h"
#include "platform/wildcard.h"

namespace platform {
namespace {

// The lowercased name decides first and the exact name breaks ties, so "A.bin" and "a.bin" still
// get a fixed order, with "A.bin" first because 'A' is below 'a'.
bool IsBeforeIgnoringCase(const FoundFile& a, const FoundFile& b) {
    return std::pair(ToLowerAscii(a.name), std::string_view(a.name)) <
           std::pair(ToLowerAscii(b.name), std::string_view(b.name));
}

}  // namespace

std::vector<FoundFile> FindFiles(std::string_view folder, std::string_view pattern) {
    std::vector<FoundFile> found;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A failure to open or to advance the iterator ends the loop and keeps what was found so far.
    // A missing folder therefore gives an empty list.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (!MatchesWildcard(name, pattern)) {
            continue;
        }
        std::string path = PathAppend(folder, name);
        struct stat status {};
        // stat follows a link, so that a link to a file counts as that file.
        if (stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
            // A name that stat cannot resolve, such as a dangling link, is skipped along with
            // folders.
            continue;
        }
        found.push_back({name, std::move(path), status.st_mtime});
    }
    std::sort(found.begin(), found.end(), IsBeforeIgnoringCase);
    return found;
}

}  // namespace platform
