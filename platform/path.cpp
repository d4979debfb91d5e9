/*
 * Joins a folder and a name, trimming separators where they meet, and reads the current directory;
 * a failure to read it gives an empty text.
 */
#include "platform/path.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string PathAppend(std::string_view folder, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    // For example ("/usr/", "//lib") gives "/usr/lib", and a name of separators only gives the
    // trimmed folder.
    while (!name.empty() && name.front() == kPathSeparator) {
        name.remove_prefix(1);
    }
    std::string joined(folder);
    // The root folder keeps its one separator.
    while (joined.size() > 1 && joined.back() == kPathSeparator) {
        joined.pop_back();
    }
    if (name.empty()) {
        return joined;
    }
    // Only the root folder can still end in a separator here, so "/" and "x" give "/x".
    if (joined.back() != kPathSeparator) {
        joined += kPathSeparator;
    }
    joined += name;
    return joined;
}

std::string CurrentDirectory() {
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.string();
}

}  // namespace platform
