// Event handlers registered with the AddEventHandler functions of the port libraries. A
// handler registered for handle 0 hears the events of every handle.
//
// Each library keeps its handlers for the life of the process (never destroyed), because a call
// of another thread, or a close at the program's end, may still report an event after the
// program's own statics are gone. But no handler is called any more once the program's end has
// reached the library (Silence, see HandlersSilencedAtExit): the handlers are the program's, and
// what they use may be gone. A handler already running then finishes.
// Thread-safety: all members are safe to call from any thread; callbacks run outside the lock.
#pragma once

#include <atomic>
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

    // The program ends: no handler is called from now on, and registering one does nothing.
    // Lets go of what the registrations hold where no other call holds the lock (it takes no
    // wait: a child of fork() may find the lock held by a thread it does not have).
    void Silence();

private:
    void Dispatch(int matchHandle, int event, int reported) const;
    struct Entry {
        int handle;
        QS_EVENT_INIT init;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::atomic<bool> silenced_{false};
};

// Silences a library's handlers as the program ends. A library makes one, as a function-local
// static, together with its handlers at their first use: the end of the program destroys it
// before the statics that were made before that use, the program's own globals among them when
// the program first uses the library in main, and before any port is closed at the end.
class HandlersSilencedAtExit {
public:
    explicit HandlersSilencedAtExit(EventHandlers& handlers) : handlers_(handlers) {}
    HandlersSilencedAtExit(const HandlersSilencedAtExit&) = delete;
    HandlersSilencedAtExit& operator=(const HandlersSilencedAtExit&) = delete;
    ~HandlersSilencedAtExit() { handlers_.Silence(); }

private:
    EventHandlers& handlers_;
};

}  // namespace maker
