// A file kept open for appending, each write handed to the operating system at once: what a
// log needs that is written line by line during a long run. Nothing is buffered in the
// process, so a crash of the writer loses no line that a write returned from.
//
// Thread-safety: none; one owner writes at a time.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens `path` for appending, creating it when it does not exist (and truncating it first
    // when `truncate` is set); a file open before is closed. False when it cannot be opened.
    bool Open(const std::string& path, bool truncate);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends every byte of `text`; false when the file is not open or a write fails.
    bool Write(std::string_view text);
    void Close();

private:
    int fd_ = -1;
};

}  // namespace platform
