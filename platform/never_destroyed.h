// A process-wide object whose destructor never runs. exit() destroys static objects while
// threads that nobody waits for (a folder scan stuck in a file that does not answer, the
// thread that waits for the desktop's opener) may still run and use them; what such a thread
// may touch must outlive it, and so outlives the process's own teardown. Meant for
// function-local statics; the object lives in static storage, not on the heap, so that leak
// checkers find it where they look for reachable memory.
//
// Thread-safety: that of T. Construction is as thread-safe as the function-local static that
// holds it.
#pragma once

#include <new>
#include <utility>

namespace platform {

template <typename T>
class NeverDestroyed {
public:
    template <typename... Args>
    explicit NeverDestroyed(Args&&... args) {
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    T& Get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
    const T& Get() const { return *std::launder(reinterpret_cast<const T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace platform
