// An object made in static storage and never destroyed, for what a library keeps for the life of
// the process: it outlives every static destructor that may still use it, and it takes nothing
// from the heap that its own members do not, so that a library loaded and unloaded unused leaves
// nothing behind.
// Thread-safety: that of T; made once, as a function-local static.
#pragma once

#include <new>
#include <utility>

namespace maker {

template <typename T>
class NeverDestroyed {
public:
    template <typename... Args>
    explicit NeverDestroyed(Args&&... args) {
        new (storage_) T(std::forward<Args>(args)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& operator*() { return *std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace maker
