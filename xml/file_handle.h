// An owned C stream that closes itself.
//
// Thread-safety: one thread at a time per handle.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened in that mode.
inline FileHandle OpenFileHandle(std::string_view fileName, std::string_view mode) {
    return FileHandle(std::fopen(std::string(fileName).c_str(), std::string(mode).c_str()));
}
