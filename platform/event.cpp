#include "platform/event.h"

#include "platform/clock.h"

namespace platform {

Event::Event(ResetMode mode, bool initiallySet)
    : autoReset_(mode == ResetMode::kAuto), set_(initiallySet) {}

void Event::Set() {
    // Notifying under the lock keeps a waiter from returning, and perhaps destroying the event,
    // before this call is done with it.
    std::lock_guard lock(mutex_);
    set_ = true;
    if (autoReset_) {
        changed_.notify_one();
    } else {
        changed_.notify_all();
    }
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Event::Wait(std::uint32_t timeoutMilliseconds) {
    std::unique_lock lock(mutex_);
    const auto isSet = [this] { return set_; };
    if (timeoutMilliseconds == kInfinite) {
        changed_.wait(lock, isSet);
    } else if (!changed_.wait_until(lock, Clock::RealDeadline(timeoutMilliseconds), isSet)) {
        return false;
    }
    if (autoReset_) {
        set_ = false;
    }
    return true;
}

}  // namespace platform
