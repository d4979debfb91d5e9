/*
 * Writes time-stamped lines to one append-mode file. Every member takes the same mutex, so calls
 * from different threads never see the file pointer and the path half changed.
 */
#include "maker/common/protocol_log.h"

#include <chrono>
#include <ctime>

namespace maker {

ProtocolLog::~ProtocolLog() {
    Close();
}

bool ProtocolLog::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Opening the path that is already open keeps the file as it is instead of closing and
    // reopening it.
    if (file_ != nullptr && path == path_) {
        return true;
    }
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    file_ = std::fopen(path.c_str(), "a");
    // On failure path_ is cleared, so Path() returns empty and Line writes nothing.
    path_ = file_ != nullptr ? path : std::string();
    return file_ != nullptr;
}

void ProtocolLog::Close() {
    std::lock_guard lock(mutex_);
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    path_.clear();
}

bool ProtocolLog::IsOpen() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

std::string ProtocolLog::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void ProtocolLog::Line(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (file_ == nullptr) {
        return;
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Keeps the milliseconds within the second: 12345 ms since the epoch gives 345.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // Uses %.*s with an explicit length, because a string_view need not end in a null byte.
    std::fprintf(file_, "%02d:%02d:%02d.%03d %.*s\n", local.tm_hour, local.tm_min, local.tm_sec,
                 static_cast<int>(millis), static_cast<int>(text.size()), text.data());
    std::fflush(file_);
}

}  // namespace maker
