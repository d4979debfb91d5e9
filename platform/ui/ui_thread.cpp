#include "platform/ui/ui_thread.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/never_destroyed.h"

namespace ui {
namespace {

struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;

    void Finish() {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
    }
};

struct FinishOnExit {
    Completion* completion;
    ~FinishOnExit() {
        if (completion != nullptr) {
            completion->Finish();
        }
    }
};

struct Item {
    std::function<void()> work;
    std::shared_ptr<Completion> completion;  // set when a caller waits
};

class UiQueue {
public:
    void Start(std::function<void()> wake) {
        std::lock_guard lock(mutex_);
        uiThread_ = std::this_thread::get_id();
        wake_ = std::move(wake);
        running_ = true;
        wakePending_ = false;
    }

    void Stop() {
        std::deque<Item> dropped;
        {
            std::lock_guard lock(mutex_);
            running_ = false;
            wake_ = nullptr;
            dropped.swap(items_);
        }
        for (Item& item : dropped) {
            if (item.completion) {
                item.completion->Finish();
            }
        }
    }

    bool IsUiThread() {
        std::lock_guard lock(mutex_);
        return running_ && std::this_thread::get_id() == uiThread_;
    }

    bool Enqueue(Item item) {
        std::lock_guard lock(mutex_);
        if (!running_) {
            return false;
        }
        items_.push_back(std::move(item));
        if (!wakePending_) {
            wakePending_ = true;
            // Woken under the lock, so that no wake-up reaches a toolkit that Stop() has
            // already let go of. The wake only queues an event; it never calls back here.
            wake_();
        }
        return true;
    }

    void Drain() {
        for (;;) {
            Item item;
            {
                std::lock_guard lock(mutex_);
                if (items_.empty()) {
                    wakePending_ = false;
                    return;
                }
                item = std::move(items_.front());
                items_.pop_front();
                // The item may run a nested modal loop: work queued now or meanwhile must wake
                // that loop rather than wait for this one to return.
                wakePending_ = !items_.empty();
                if (wakePending_) {
                    wake_();
                }
            }
            // A waiting caller is released even when the work throws.
            const FinishOnExit finish{item.completion.get()};
            item.work();
        }
    }

private:
    std::mutex mutex_;
    std::deque<Item> items_;
    std::function<void()> wake_;
    std::thread::id uiThread_;
    bool running_ = false;
    bool wakePending_ = false;
};

// Never destroyed: a worker that nobody waits for (the desktop's opener, a folder scan left
// behind) may still post while exit() destroys the static objects; its work is dropped then.
UiQueue& Queue() {
    static platform::NeverDestroyed<UiQueue> queue;
    return queue.Get();
}

}  // namespace

bool IsUiThread() {
    return Queue().IsUiThread();
}

bool Post(std::function<void()> work) {
    return Queue().Enqueue(Item{std::move(work), nullptr});
}

bool RunOnUiThreadAndWait(const std::function<void()>& work) {
    if (IsUiThread()) {
        work();
        return true;
    }
    auto completion = std::make_shared<Completion>();
    bool ran = false;
    const bool queued = Queue().Enqueue(Item{[&work, &ran] {
                                                 work();
                                                 ran = true;
                                             },
                                             completion});
    if (!queued) {
        return false;
    }
    std::unique_lock lock(completion->mutex);
    completion->done.wait(lock, [&] { return completion->finished; });
    return ran;
}

namespace detail {

void StartUiThread(std::function<void()> wake) {
    Queue().Start(std::move(wake));
}

void StopUiThread() {
    Queue().Stop();
}

void DrainQueue() {
    Queue().Drain();
}

}  // namespace detail
}  // namespace ui
