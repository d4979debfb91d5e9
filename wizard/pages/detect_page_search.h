// DetectSearch: runs the Detect page's search for a reader on a worker thread, so that the
// wizard goes on painting while a port is opened and probed (a serial search through every
// line speed and frame takes about 20 s when nothing answers). What the search shows or asks
// on its way (message boxes, the login dialog, the list) runs on the UI thread in the order
// the search reaches it, while the worker waits for it; so the steps keep their order and the
// reader object is used by one thread at a time.
//
// A teardown abandons a search that still runs: no more of its work runs on the UI thread, a
// worker waiting for the UI thread is released (its wait throws Abandoned, which ends the
// search), a serial search stops at its next line setting (AbandonFlag), and the teardown
// waits until the worker has ended, so that nothing it uses is freed under it.
//
// Thread-safety: Start, Runs and Abandon on the UI thread; OnUiThread from the search's worker
// (or from the UI thread, where it runs the work at once).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/thread.h"

class DetectSearch {
public:
    // Thrown on the worker by OnUiThread once the search has been abandoned.
    struct Abandoned {};

    DetectSearch() = default;
    ~DetectSearch();
    DetectSearch(const DetectSearch&) = delete;
    DetectSearch& operator=(const DetectSearch&) = delete;

    // Starts `search` on a worker thread while no search runs; once it has returned, `finished`
    // runs on the UI thread (unless the search was abandoned first). False, with nothing
    // started, when no thread can be made.
    bool Start(std::function<void()> search, std::function<void()> finished);
    // From Start until `finished` has run.
    bool Runs() const { return worker_ != nullptr; }

    // Runs `work` on the UI thread and returns once it has run there.
    void OnUiThread(const std::function<void()>& work);

    // Ends a running search as described above; `finished` does not run.
    void Abandon();
    // The cancel flag of the reader operations that take one: 1 once the search running on
    // this thread has been abandoned, else 0; null on the UI thread, where nothing abandons.
    std::uint8_t* AbandonFlag();

private:
    // What the worker and the work handed to the UI thread share with the page; it outlives
    // both, so that work still queued after a teardown finds the search abandoned.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool abandoned = false;
        // Set to 1 with `abandoned`, read by the reader object without the mutex.
        std::uint8_t abandonFlag = 0;
        bool IsAbandoned();
    };

    void Finish();

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::function<void()> finished_;
    std::unique_ptr<platform::Thread> worker_;
};
