// Paths: the platform's folder separator, joining a folder and a name with exactly one
// separator between them, and the process's current directory.
//
// Thread-safe: yes (the current directory is process-wide and may change under a caller).
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr char kPathSeparator = '/';

// `folder` and `name` joined by exactly one separator: separators at the end of the folder and
// at the start of the name are dropped. An empty folder gives the name as it is, an empty
// name the folder.
std::string PathAppend(std::string_view folder, std::string_view name);

// The current directory, or an empty text when it cannot be read (for example when it has
// been removed).
std::string CurrentDirectory();

}  // namespace platform
