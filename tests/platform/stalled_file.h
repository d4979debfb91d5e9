// A file whose first opening stalls until the test releases it, as on a network share that has
// stopped answering: it installs itself as the process's file-open gate
// (platform::SetFileOpenGate) and holds the first thread that opens that path there. Should the
// code under test wait for the stalled thread, the stall ends by itself after the guard limit
// (noted), so that the test ends with its failures instead of hanging.
//
// Thread-safety: every operation may be called from any thread. The object must outlive every
// thread that opens files while it is installed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include "platform/regular_file.h"

class StalledFile {
public:
    // Beyond every bounded wait of the tests: the guard acts only when the code under test
    // waits for the stalled thread.
    static constexpr std::chrono::seconds kGuardLimit{20};

    explicit StalledFile(std::string path) : path_(std::move(path)) {
        previous_ = platform::SetFileOpenGate([this](const std::string& path) { Gate(path); });
    }
    ~StalledFile() {
        Release();
        platform::SetFileOpenGate(previous_);
    }
    StalledFile(const StalledFile&) = delete;
    StalledFile& operator=(const StalledFile&) = delete;

    // A thread is held in the opening now.
    bool Stuck() {
        std::lock_guard lock(mutex_);
        return stuck_;
    }
    // Lets the held thread (and every later one) go on.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    bool GuardActed() {
        std::lock_guard lock(mutex_);
        return guardActed_;
    }

private:
    void Gate(const std::string& path) {
        std::unique_lock lock(mutex_);
        if (path != path_ || stalled_) {
            return;
        }
        stalled_ = true;
        stuck_ = true;
        guardActed_ = !changed_.wait_for(lock, kGuardLimit, [this] { return released_; });
        stuck_ = false;
    }

    const std::string path_;
    platform::FileOpenGate previous_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stalled_ = false;
    bool stuck_ = false;
    bool released_ = false;
    bool guardActed_ = false;
};
