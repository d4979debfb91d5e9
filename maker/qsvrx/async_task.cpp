#include "maker/qsvrx/async_task.h"

#include <map>
#include <system_error>

#include "maker/qsvrx/callback_scope.h"
#include "maker/qsvrx/command_call.h"

namespace maker::qsvrx {
namespace {

// Data handed to a callback are never null, so that a callback that looks at the first byte
// of an empty answer reads a zero rather than crashing.
constexpr std::uint8_t kNoData[1] = {0};

struct TaskTable {
    std::mutex mutex;
    std::map<int, std::shared_ptr<AsyncTask>> tasks;
};

// Kept for the life of the process, like the reader table: a task may still end while the
// process exits.
TaskTable& Tasks() {
    static auto* table = new TaskTable;
    return *table;
}

}  // namespace

AsyncTask::AsyncTask(int readerHandle, std::shared_ptr<ReaderObject> reader, TaskOwner owner)
    : readerHandle_(readerHandle), reader_(std::move(reader)), owner_(owner) {}

void AsyncTask::Launch() {
    thread_ = std::thread([self = shared_from_this()] { self->Run(); });
}

void AsyncTask::Cancel() {
    {
        std::lock_guard lock(pauseMutex_);
        stop_ = true;
    }
    pauseWake_.notify_all();
    Wake();
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Called from a callback: the thread cannot wait for itself; it ends on its own once
        // the callback returns, and holds the task until then.
        thread_.detach();
    } else if (thread_.joinable()) {
        thread_.join();
    }
}

bool AsyncTask::Pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(pauseMutex_);
    return !pauseWake_.wait_for(lock, duration, [this] { return stop_.load(); });
}

void AsyncTask::Deliver(std::uint8_t controlByte, int secondArgument, int status,
                        std::span<const std::uint8_t> data, const std::string& senderAddress,
                        int senderPort) {
    if (stopping()) {
        return;
    }
    CallbackScope scope(*reader_);
    owner_.callback(owner_.userArgument, readerHandle_, controlByte, secondArgument, status,
                    data.empty() ? kNoData : data.data(), static_cast<int>(data.size()),
                    senderAddress.c_str(), senderPort);
}

int StartTask(int readerHandle, const TaskFactory& make) {
    TaskTable& table = Tasks();
    // Held while the reader is looked up and the task entered, so that a reader deleted
    // meanwhile either is not found here or finds its task to cancel.
    std::lock_guard lock(table.mutex);
    auto reader = FindReader(readerHandle);
    if (!reader) {
        return QSVRX_ERR_UNKNOWN_HANDLE;
    }
    if (table.tasks.contains(readerHandle)) {
        return QSVRX_ERR_TASK_RUNNING;
    }
    int error = 0;
    auto task = make(std::move(reader), &error);
    if (!task) {
        return error;
    }
    try {
        task->Launch();
    } catch (const std::system_error&) {
        return QSVRX_ERR_NO_MEMORY;  // no thread to be had
    }
    table.tasks.emplace(readerHandle, std::move(task));
    return 0;
}

int CancelTask(int readerHandle) {
    std::shared_ptr<AsyncTask> task;
    {
        TaskTable& table = Tasks();
        std::lock_guard lock(table.mutex);
        const auto it = table.tasks.find(readerHandle);
        if (it == table.tasks.end()) {
            return QSVRX_ERR_NO_TASK;
        }
        task = std::move(it->second);
        table.tasks.erase(it);
    }
    // Unlocked: the task's last callback may be starting another reader's task meanwhile.
    task->Cancel();
    return 0;
}

int TaskPort(int readerHandle) {
    TaskTable& table = Tasks();
    std::lock_guard lock(table.mutex);
    const auto it = table.tasks.find(readerHandle);
    return it == table.tasks.end() || it->second->port() == 0 ? QSVRX_ERR_NO_TASK
                                                              : it->second->port();
}

}  // namespace maker::qsvrx
