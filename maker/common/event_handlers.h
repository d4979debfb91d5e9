// Event handlers registered with the AddEventHandler functions of the port libraries. A
// handler registered for handle 0 hears the events of every handle.
// Thread-safety: all members are safe to call from any thread; callbacks run outside the lock.
#pragma once

#include <mutex>
#include <vector>

#include "reader/qs_port_errors.h"

namespace maker {

class EventHandlers {
public:
    // 0, or the negative QS_PORT_ERR_... offset.
    int Add(int handle, const QS_EVENT_INIT* init);
    int Remove(int handle, const QS_EVENT_INIT* init);
    void Notify(int handle, int event) const;
    // Reaches only the handlers of handle 0, with `value` in place of a handle (the USB
    // library reports a new device's ID so).
    void NotifyLibraryWide(int event, int value) const;

private:
    void Dispatch(int matchHandle, int event, int reported) const;
    struct Entry {
        int handle;
        QS_EVENT_INIT init;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace maker
