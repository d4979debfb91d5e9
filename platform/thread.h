// Worker threads: a body started at once on a thread of its own, and a handle on which other
// threads wait, with a time limit, for the body to end. Destroying the handle while the body
// still runs lets it run on, as closing a thread handle does; whoever owns what the body uses
// must wait for its end before freeing that.
//
// Thread-safe: Wait and HasEnded may be called from any thread; the handle itself (moving,
// destroying) belongs to one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/event.h"

namespace platform {

class Thread {
public:
    // Starts `body` at once. Throws std::system_error when no thread can be created.
    explicit Thread(std::function<void()> body);
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&&) noexcept;
    ~Thread();

    // Waits at most `timeoutMilliseconds` of program time (kInfinite: no limit) for the body to
    // return. True when it has.
    bool Wait(std::uint32_t timeoutMilliseconds) const;
    bool HasEnded() const { return Wait(0); }

private:
    void Release();

    std::shared_ptr<Event> ended_;
    std::thread thread_;
};

}  // namespace platform
