// The one UI thread and the queue through which other threads reach it. Work handed in
// with Post() runs on the UI thread in the order it was posted; RunOnUiThread() hands work
// over and blocks the caller until it has run there (or at once when the caller is the UI
// thread). Once the framework shuts down, queued and new work is dropped and every waiting
// caller is released, so a worker never hangs on a UI that is gone. Thread-safe, at any time:
// the queue lives until the process has ended, so a worker may post while the program exits.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace ui {

// True on the thread that initialised the framework.
bool IsUiThread();

// Queues work for the UI thread. Answers false, dropping the work, when the framework
// does not run (not yet initialised, or shut down).
bool Post(std::function<void()> work);

// Runs work on the UI thread and waits for it. Answers false when the work was dropped
// because the framework does not run.
bool RunOnUiThreadAndWait(const std::function<void()>& work);

// RunOnUiThreadAndWait with a result; a dropped call answers a value-initialised result.
template <class F>
auto OnUiThread(F&& work) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    if (IsUiThread()) {
        return work();
    }
    if constexpr (std::is_void_v<Result>) {
        RunOnUiThreadAndWait([&work] { work(); });
    } else {
        std::optional<Result> result;
        RunOnUiThreadAndWait([&work, &result] { result.emplace(work()); });
        return result ? std::move(*result) : Result{};
    }
}

namespace detail {

// Called by the application start-up on the UI thread: from here on work is accepted.
// The wake function makes the UI thread's event loop run DrainQueue() soon.
void StartUiThread(std::function<void()> wake);
// Drops queued work, releases waiting callers and refuses new work.
void StopUiThread();
// Runs queued work one item at a time, so that a nested event loop started by one item
// goes on with the next ones in order.
void DrainQueue();

}  // namespace detail
}  // namespace ui
