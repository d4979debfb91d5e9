// Objects of a library by int handle: handles are handed out in rising order, carry the kind
// bits of their library and are never reused while the library is loaded. Each library
// keeps its table for the life of the process (it is never destroyed), because a program's
// own globals may still delete their objects while the process exits.
// Each object remembers the process that added it: a child made by fork() inherits the table
// with its parent's objects, whose descriptors it shares, and must leave those to the parent.
// Thread-safety: all members are safe to call from any thread.
#pragma once

#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace maker {

template <typename T>
class HandleTable {
public:
    explicit HandleTable(int kindBits, int maxIndex = 0x0FFFFFFF)
        : kindBits_(kindBits), maxIndex_(maxIndex) {}

    // The new handle, or 0 when the handles are used up.
    int Add(std::shared_ptr<T> object) {
        const pid_t process = ::getpid();
        std::lock_guard lock(mutex_);
        if (nextIndex_ > maxIndex_) {
            return 0;
        }
        const int handle = kindBits_ | nextIndex_++;
        objects_.emplace(handle, Entry{std::move(object), process});
        lastAddedIn_ = process;
        return handle;
    }

    std::shared_ptr<T> Find(int handle) const {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(handle);
        return it == objects_.end() ? nullptr : it->second.object;
    }

    std::shared_ptr<T> Remove(int handle) {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(handle);
        if (it == objects_.end()) {
            return nullptr;
        }
        auto object = std::move(it->second.object);
        objects_.erase(it);
        return object;
    }

    // Removes every object that this process added, in the order of their handles, and hands
    // them over; the objects of the process it was forked from stay. Takes no lock in a process
    // that added nothing (a child of fork() may find the lock held by a thread of its parent,
    // which it does not have).
    std::vector<std::shared_ptr<T>> TakeAllAddedHere() {
        std::vector<std::shared_ptr<T>> taken;
        const pid_t process = ::getpid();
        if (lastAddedIn_ != process) {
            return taken;
        }
        std::lock_guard lock(mutex_);
        for (auto it = objects_.begin(); it != objects_.end();) {
            if (it->second.addedIn == process) {
                taken.push_back(std::move(it->second.object));
                it = objects_.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }

    // The next handle above `previous` (0 starts), or 0 at the end.
    int Next(int previous) const {
        std::lock_guard lock(mutex_);
        const auto it = objects_.upper_bound(previous);
        return it == objects_.end() ? 0 : it->first;
    }

    // The first handle whose object satisfies `match`, or 0.
    template <typename Match>
    int FindIf(Match match) const {
        std::lock_guard lock(mutex_);
        for (const auto& [handle, entry] : objects_) {
            if (match(*entry.object)) {
                return handle;
            }
        }
        return 0;
    }

private:
    struct Entry {
        std::shared_ptr<T> object;
        pid_t addedIn;
    };
    mutable std::mutex mutex_;
    std::map<int, Entry> objects_;
    // The process that added the latest object.
    std::atomic<pid_t> lastAddedIn_{0};
    int kindBits_;
    int maxIndex_;
    int nextIndex_ = 1;
};

}  // namespace maker
