/*
 * Implements DetectSearch. Start gives each search a fresh Shared block and a worker thread that,
 * once the search returns, posts Finish to the UI thread. OnUiThread posts work to the UI thread
 * and blocks the worker until that work has run, the post has failed, or Abandon has marked the
 * block. Abandon, which the destructor also runs, waits for the worker to end.
 */
#include "wizard/pages/detect_page_search.h"

#include <atomic>
#include <system_error>
#include <utility>

#include "platform/clock.h"
#include "platform/ui/ui_thread.h"

DetectSearch::~DetectSearch() {
    Abandon();
}

bool DetectSearch::Shared::IsAbandoned() {
    const std::lock_guard lock(mutex);
    return abandoned;
}

bool DetectSearch::Start(std::function<void()> search, std::function<void()> finished) {
    // A fresh block per search, so work still queued from an earlier, abandoned search keeps
    // seeing its own abandoned block.
    shared_ = std::make_shared<Shared>();
    finished_ = std::move(finished);
    auto body = [this, shared = shared_, search = std::move(search)] {
        try {
            search();
        } catch (const Abandoned&) {
            return;  // the page is going away and handles no end
        }
        ui::Post([this, shared] {
            if (!shared->IsAbandoned()) {
                Finish();
            }
        });
    };
    try {
        worker_ = std::make_unique<platform::Thread>(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void DetectSearch::Finish() {
    worker_->Wait(platform::kInfinite);  // it has posted this as its last step
    worker_.reset();
    // Moved out before the call, so a callback that starts another search can set finished_
    // without replacing the function that is running.
    const std::function<void()> finished = std::exchange(finished_, nullptr);
    finished();
}

void DetectSearch::OnUiThread(const std::function<void()>& work) {
    if (ui::IsUiThread()) {
        work();
        return;
    }
    // `work` lives on the worker's stack for as long as the worker waits here; work that runs
    // after an abandon never touches it.
    auto done = std::make_shared<bool>(false);
    const std::shared_ptr<Shared> shared = shared_;
    const bool handedOver = ui::Post([shared, done, &work] {
        if (shared->IsAbandoned()) {
            return;
        }
        work();
        {
            const std::lock_guard lock(shared->mutex);
            *done = true;
        }
        shared->changed.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    // The wait ends when the post failed, when the work ran, or when Abandon marked the block; if
    // the work did not run, the worker throws Abandoned.
    shared->changed.wait(lock, [&] { return !handedOver || *done || shared->abandoned; });
    if (!*done) {
        throw Abandoned{};
    }
}

std::uint8_t* DetectSearch::AbandonFlag() {
    return ui::IsUiThread() ? nullptr : &shared_->abandonFlag;
}

void DetectSearch::Abandon() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->abandoned = true;
        std::atomic_ref<std::uint8_t>(shared_->abandonFlag).store(1);
    }
    shared_->changed.notify_all();
    if (worker_ != nullptr) {
        worker_->Wait(platform::kInfinite);
        worker_.reset();
    }
    finished_ = nullptr;
}
