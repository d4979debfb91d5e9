// A protocol log file of the maker's libraries: opened for appending, one time-stamped line
// per call, flushed at once so that the file can be read, moved or deleted between runs.
// Thread-safety: all members are safe to call from any thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace maker {

class ProtocolLog {
public:
    ProtocolLog() = default;
    ~ProtocolLog();
    ProtocolLog(const ProtocolLog&) = delete;
    ProtocolLog& operator=(const ProtocolLog&) = delete;

    // Opens `path` for appending (closing another file first); false when it cannot.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;
    std::string Path() const;
    void Line(std::string_view text);

private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace maker
