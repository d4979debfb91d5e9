// A process-wide, replaceable handler for one desktop service (opening a file, sounds), so
// that tests can record the calls instead of letting them reach the desktop.
//
// Thread-safe: Replace and calls may come from any thread; a call runs the handler that was
// in force when it began.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace platform {

template <typename Signature>
class Hook;

template <typename Result, typename... Args>
class Hook<Result(Args...)> {
public:
    using Handler = std::function<Result(Args...)>;

    explicit Hook(Handler standard) : standard_(standard), current_(std::move(standard)) {}

    // Installs `handler` (an empty one brings back the standard handler) and returns the one
    // that was in force.
    Handler Replace(Handler handler) {
        std::lock_guard lock(mutex_);
        Handler previous = std::move(current_);
        current_ = handler ? std::move(handler) : standard_;
        return previous;
    }

    Result operator()(Args... args) const {
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            handler = current_;
        }
        return handler(std::forward<Args>(args)...);
    }

private:
    const Handler standard_;
    mutable std::mutex mutex_;
    Handler current_;
};

}  // namespace platform
