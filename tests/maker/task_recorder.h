// Records what the asynchronous tasks of the reader protocol library hand to their callback,
// for tests that wait for a number of calls (in the order they came) and may act inside one.
// A recorder must outlive the task that calls it: cancel the task first.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "reader/qsvrx.h"

namespace vorn_test {

struct TaskCall {
    int reader = 0;
    std::uint8_t controlByte = 0;
    int secondArgument = -1;
    int status = 0;
    std::vector<std::uint8_t> data;
    std::string sender;
    int senderPort = -1;
};

class TaskRecorder {
public:
    // Pass as the callback with the recorder as the user argument.
    static void Callback(void* user, int reader, unsigned char controlByte, int secondArgument,
                         int status, const unsigned char* data, int length,
                         const char* senderAddress, int senderPort) {
        auto* self = static_cast<TaskRecorder*>(user);
        TaskCall call{reader,        controlByte, secondArgument, status, {data, data + length},
                      senderAddress, senderPort};
        if (self->inside_) {
            self->inside_(call);
        }
        self->Add(std::move(call));
    }

    // Runs inside each callback, before the call is recorded.
    void OnCall(std::function<void(const TaskCall&)> inside) { inside_ = std::move(inside); }

    // Records an event of the test's own among the calls, to see where it came in their order.
    void Add(TaskCall call) {
        // Notified under the lock: a test that sees the call may end and destroy the recorder.
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        changed_.notify_all();
    }

    // The calls so far, once there are at least `count` (the wait only bounds a failing test).
    std::vector<TaskCall> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        const bool arrived = changed_.wait_for(lock, std::chrono::seconds(20),
                                               [&] { return calls_.size() >= count; });
        EXPECT_TRUE(arrived) << "only " << calls_.size() << " of " << count << " calls came";
        return calls_;
    }

    std::vector<TaskCall> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::function<void(const TaskCall&)> inside_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TaskCall> calls_;
};

}  // namespace vorn_test
