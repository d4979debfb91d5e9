// The asynchronous task of a reader object (a background inventory or a notification
// listener): its thread, how it is asked to end, and the delivery of what it receives to the
// owner's callback; and the table of the running tasks by reader handle, which allows one
// task per reader object.
// Thread-safety: the table's functions are safe from any thread, also from a task callback;
// a task's own members run on its thread unless they say otherwise.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "maker/qsvrx/reader_object.h"
#include "reader/qsvrx.h"

namespace maker::qsvrx {

struct TaskOwner {
    QSVRX_TaskCallback callback = nullptr;
    void* userArgument = nullptr;
};

class AsyncTask : public std::enable_shared_from_this<AsyncTask> {
public:
    AsyncTask(int readerHandle, std::shared_ptr<ReaderObject> reader, TaskOwner owner);
    virtual ~AsyncTask() = default;
    AsyncTask(const AsyncTask&) = delete;
    AsyncTask& operator=(const AsyncTask&) = delete;

    // The TCP/IP port a listener listens on; 0 for other tasks. Any thread.
    virtual int port() const { return 0; }

    // Starts the thread; the task keeps itself alive until its thread ends.
    void Launch();
    // Asks the task to end and waits for its thread; from the task's own thread (a callback)
    // it only asks, and the thread ends once the callback has returned. Any thread.
    void Cancel();

protected:
    virtual void Run() = 0;
    // Interrupts a wait of Run's own (beyond Pause) once the task is asked to end.
    virtual void Wake() {}

    bool stopping() const { return stop_; }
    // Waits `duration`; false when the task was asked to end meanwhile.
    bool Pause(std::chrono::milliseconds duration);
    // Hands one answer or notification to the owner; the caller holds the reader's command
    // lock. Nothing is delivered once the task was asked to end.
    void Deliver(std::uint8_t controlByte, int secondArgument, int status,
                 std::span<const std::uint8_t> data, const std::string& senderAddress,
                 int senderPort);

    const int readerHandle_;
    const std::shared_ptr<ReaderObject> reader_;

private:
    const TaskOwner owner_;
    std::atomic<bool> stop_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
    std::thread thread_;
};

// Makes a task for `reader`, or answers a negative error.
using TaskFactory =
    std::function<std::shared_ptr<AsyncTask>(std::shared_ptr<ReaderObject> reader, int* error)>;

// Starts the task that `make` builds for the reader of `readerHandle`: 0, or
// QSVRX_ERR_UNKNOWN_HANDLE, QSVRX_ERR_TASK_RUNNING or the factory's error.
int StartTask(int readerHandle, const TaskFactory& make);
// Ends the reader's task (see AsyncTask::Cancel): 0, or QSVRX_ERR_NO_TASK.
int CancelTask(int readerHandle);
// The port of the reader's listener, or QSVRX_ERR_NO_TASK.
int TaskPort(int readerHandle);

}  // namespace maker::qsvrx
