// A named pipe in a test's folder, with a guard for the code under test: should that code
// wait in opening the pipe (a reader waits there for a writer, for ever when none comes), the
// guard gives the pipe a writer after a time limit, again and again until it is stopped, so
// that the waiting code goes on (reading an empty file) and the test ends with its failures
// instead of hanging. Each time the writer goes at once, so that a read finds the end of the
// file. A writer that waited for a reader gets one too; its writes then fail with EPIPE, so
// the guard ignores SIGPIPE while it acts.
//
// Thread-safety: the guard runs on a thread of its own; the object belongs to the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class NamedPipe {
public:
    explicit NamedPipe(std::string path) : path_(std::move(path)) {
        created_ = mkfifo(path_.c_str(), 0600) == 0;
    }
    ~NamedPipe() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_.notify_all();
        if (guard_.joinable()) {
            guard_.join();
        }
        if (released_) {
            sigaction(SIGPIPE, &previousPipeAction_, nullptr);
        }
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool Created() const { return created_; }
    const std::string& Path() const { return path_; }

    // Starts the guard: from `limit` on, until the pipe is destroyed.
    void ReleaseWaitersAfter(std::chrono::milliseconds limit) {
        guard_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (stop_.wait_for(lock, limit, [this] { return stopped_; })) {
                return;
            }
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGPIPE, &ignore, &previousPipeAction_);
            released_ = true;
            do {
                const int fd = open(path_.c_str(), O_RDWR | O_NONBLOCK);
                if (fd >= 0) {
                    close(fd);
                }
            } while (
                !stop_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopped_; }));
        });
    }
    // Whether the guard had to act: something waited on the pipe beyond the limit.
    bool GuardActed() const { return released_; }

private:
    std::string path_;
    bool created_ = false;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopped_ = false;
    std::atomic<bool> released_{false};
    struct sigaction previousPipeAction_ {};
    std::thread guard_;
};
