/*
 * Keeps the registrations in a list guarded by the mutex. Dispatch copies the matching entries
 * under the lock and calls them only after letting it go, so a callback may itself add or remove
 * handlers. The silenced flag is checked before the lock, again under it, and before each
 * callback, so Silence stops a dispatch that is already in its loop.
 */
#include "maker/common/event_handlers.h"

#include <algorithm>

namespace maker {

int EventHandlers::Add(int handle, const QS_EVENT_INIT* init) {
    if (init == nullptr || init->callback == nullptr) {
        return -QS_PORT_ERR_NULL_POINTER;
    }
    std::lock_guard lock(mutex_);
    if (!silenced_) {
        entries_.push_back({handle, *init});
    }
    return 0;
}

int EventHandlers::Remove(int handle, const QS_EVENT_INIT* init) {
    if (init == nullptr) {
        return -QS_PORT_ERR_NULL_POINTER;
    }
    std::lock_guard lock(mutex_);
    // Removes only the first entry that matches handle, callback and user; a registration made
    // twice needs two removals.
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.handle == handle && e.init.callback == init->callback && e.init.user == init->user;
    });
    if (it == entries_.end()) {
        return -QS_PORT_ERR_UNKNOWN_EVENT_HANDLER;
    }
    entries_.erase(it);
    return 0;
}

void EventHandlers::Notify(int handle, int event) const {
    Dispatch(handle, event, handle);
}

void EventHandlers::NotifyLibraryWide(int event, int value) const {
    Dispatch(0, event, value);
}

void EventHandlers::Silence() {
    silenced_ = true;
    std::vector<Entry> released;
    // Takes the entries only when the lock is free; they are destroyed as `released` goes out of
    // scope, after the lock has been let go.
    if (std::unique_lock lock(mutex_, std::try_to_lock); lock.owns_lock()) {
        released.swap(entries_);
    }
}

void EventHandlers::Dispatch(int matchHandle, int event, int reported) const {
    if (silenced_) {
        return;
    }
    std::vector<Entry> matching;
    {
        std::lock_guard lock(mutex_);
        if (silenced_) {
            return;
        }
        for (const Entry& e : entries_) {
            // A handle-0 entry matches every handle; a library-wide dispatch passes 0 as the
            // handle, so it reaches only those entries.
            if ((e.handle == 0 || e.handle == matchHandle) && (e.init.events & event) != 0) {
                matching.push_back(e);
            }
        }
    }
    for (const Entry& e : matching) {
        if (silenced_) {
            return;
        }
        e.init.callback(e.init.user, reported, event);
    }
}

}  // namespace maker
