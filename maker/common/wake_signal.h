// The signal with which closing a port ends, at once, every wait of a call that another
// thread has under way on it: a write on a line that takes no more bytes, a receive on a
// silent line, a wait for the line to carry what was written, a connect. Each wait polls the
// signal's descriptor beside its own. The signal leaves the port's socket as it is, so that
// the close can still let the far end take what was sent (a socket shut down for reading is
// reset by the kernel when the far end sends anything more). Once raised the signal stays
// raised: the port is closing for good. Without a descriptor for the signal (none was free)
// the waits still end at their own bounds.
// Thread-safety: all members are safe to call from any thread.
#pragma once

#include <atomic>
#include <chrono>

namespace maker {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void Raise();
    bool raised() const { return raised_.load(); }

    // Readable once the signal is raised; -1 when no descriptor was free (poll skips it).
    int fd() const { return fd_; }

    // Waits until `deadline` or until the signal is raised; true when it is raised.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) const;

private:
    const int fd_;
    std::atomic<bool> raised_{false};
};

}  // namespace maker
