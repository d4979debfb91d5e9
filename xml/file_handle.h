// An owned C stream that closes itself, on a document file that is a regular file (see
// platform/regular_file.h: a pipe, a device or a socket in its place is refused at once).
//
// Thread-safety: one thread at a time per handle.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/regular_file.h"

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened in that mode or is no regular file. `mode` is a C stream
// mode beginning with "r" (reading) or "w" (writing a new or emptied file).
inline FileHandle OpenFileHandle(std::string_view fileName, std::string_view mode) {
    if (mode.empty() || (mode.front() != 'r' && mode.front() != 'w')) {
        return nullptr;
    }
    const int fd = platform::OpenRegularFile(
        std::string(fileName),
        mode.front() == 'w' ? platform::FileAccess::kWrite : platform::FileAccess::kRead);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fdopen(fd, std::string(mode).c_str());
    if (file == nullptr) {
        close(fd);
    }
    return FileHandle(file);
}
