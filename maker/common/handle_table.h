// Objects of a library by int handle: handles are handed out in rising order, carry the kind
// bits of their library and are never reused while the library is loaded. Each library
// keeps its table for the life of the process (it is never destroyed), because a program's
// own globals may still delete their objects while the process exits.
// Thread-safety: all members are safe to call from any thread.
#pragma once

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
        std::lock_guard lock(mutex_);
        if (nextIndex_ > maxIndex_) {
            return 0;
        }
        const int handle = kindBits_ | nextIndex_++;
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<T> Find(int handle) const {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(handle);
        return it == objects_.end() ? nullptr : it->second;
    }

    std::shared_ptr<T> Remove(int handle) {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(handle);
        if (it == objects_.end()) {
            return nullptr;
        }
        auto object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

    // Removes every object, in the order of their handles, and hands them over.
    std::vector<std::shared_ptr<T>> TakeAll() {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<T>> all;
        all.reserve(objects_.size());
        for (auto& [handle, object] : objects_) {
            all.push_back(std::move(object));
        }
        objects_.clear();
        return all;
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
        for (const auto& [handle, object] : objects_) {
            if (match(*object)) {
                return handle;
            }
        }
        return 0;
    }

private:
    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<T>> objects_;
    int kindBits_;
    int maxIndex_;
    int nextIndex_ = 1;
};

}  // namespace maker
