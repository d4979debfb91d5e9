// A library call on a thread of its own, for tests that order threads by what each one waits
// on rather than by time: what a thread sleeps in is read from /proc/self/task/<tid>/syscall,
// so that a test waits until a call waits on the far end, or on a lock, before it goes on.
// Thread-safety: the members are called from the test's own thread.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vorn_test {

// The system call a thread sleeps in and its first argument (for a futex: the lock's address);
// nullopt while the thread runs, or was stopped outside any system call (preempted).
struct Sleep {
    long call = 0;
    unsigned long firstArgument = 0;
};

// Read with the system's calls alone, so that a thread may ask it while the program ends, once
// the streams of the C++ library may be gone.
inline std::optional<Sleep> SleepOf(pid_t tid) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    char text[128];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    text[length > 0 ? length : 0] = 0;
    Sleep sleep;
    // "running" for a thread that runs, -1 for one stopped outside any system call.
    if (std::sscanf(text, "%ld %lx", &sleep.call, &sleep.firstArgument) != 2 || sleep.call < 0) {
        return std::nullopt;
    }
    return sleep;
}

class CallOnThread {
public:
    using Clock = std::chrono::steady_clock;

    explicit CallOnThread(std::function<int()> call)
        : start_(Clock::now()), thread_([this, call = std::move(call)] {
              {
                  std::lock_guard lock(mutex_);
                  tid_ = static_cast<pid_t>(::syscall(SYS_gettid));
              }
              changed_.notify_all();
              const int result = call();
              {
                  std::lock_guard lock(mutex_);
                  result_ = result;
              }
              changed_.notify_all();
          }) {}
    ~CallOnThread() { thread_.join(); }
    CallOnThread(const CallOnThread&) = delete;
    CallOnThread& operator=(const CallOnThread&) = delete;

    // The thread's ID, once it has started.
    pid_t tid() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return tid_ != 0; });
        return tid_;
    }

    // The call's result once it has ended within `bound` of its start; nullopt while it runs.
    std::optional<int> ResultWithin(Clock::duration bound) {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, start_ + bound, [this] { return result_.has_value(); });
        return result_;
    }

    // Waits until the call's thread sleeps in the kernel other than for a lock: the call is
    // under way and waits on the far end. False when it ended first, or after 20 s.
    bool WaitsOnFarEnd() {
        return WaitForSleep([](const Sleep& sleep) { return sleep.call != SYS_futex; }).has_value();
    }

    // Waits until the call's thread sleeps on a lock (at `address`, when given): the address of
    // the lock, or nullopt when the call ended first, or after 20 s.
    std::optional<unsigned long> WaitsOnLock(std::optional<unsigned long> address = std::nullopt) {
        const auto sleep = WaitForSleep([address](const Sleep& s) {
            return s.call == SYS_futex && (!address || s.firstArgument == *address);
        });
        return sleep ? std::optional(sleep->firstArgument) : std::nullopt;
    }

private:
    template <typename Wanted>
    std::optional<Sleep> WaitForSleep(Wanted wanted) {
        const pid_t thread = tid();
        const auto giveUp = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < giveUp) {
            {
                std::lock_guard lock(mutex_);
                if (result_) {
                    return std::nullopt;
                }
            }
            if (const auto sleep = SleepOf(thread); sleep && wanted(*sleep)) {
                return sleep;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

    const Clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable changed_;
    pid_t tid_ = 0;
    std::optional<int> result_;
    std::thread thread_;
};

}  // namespace vorn_test
