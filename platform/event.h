// Event objects: a flag that threads wait for with a time limit, in two kinds. A manual-reset
// event stays set until Reset and releases every waiter; an auto-reset event releases one
// waiter and clears itself. The worker threads hand control to the UI thread through them.
// Time limits are in program time (see platform/clock.h).
//
// Thread-safe: every operation may be called from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class Event {
public:
    enum class ResetMode { kManual, kAuto };

    explicit Event(ResetMode mode, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();

    // Waits until the event is set or `timeoutMilliseconds` have passed (kInfinite: no limit;
    // 0: only looks). True when the event was set; an auto-reset event is then clear again.
    bool Wait(std::uint32_t timeoutMilliseconds);

private:
    const bool autoReset_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;
};

}  // namespace platform
