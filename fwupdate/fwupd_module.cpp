/*
 * Covers construction and teardown of the engine, the choice of user interface and a pause that a
 * cancel can cut short. The destructor and PauseUnlessCancelled both poll cancelRequested in steps
 * of at most 10 ms.
 */
#include "fwupdate/fwupd_module.h"

#include <algorithm>

#include "platform/clock.h"

namespace {

// How often a pause looks at the cancel flag.
constexpr std::uint32_t kCancelPollMilliseconds = 10;

}  // namespace

QSDM_FwUpdModule::QSDM_FwUpdModule(QSDM_VRXReaderModule* reader) : readerObject(reader) {
    settings.Reset();
}

QSDM_FwUpdModule::~QSDM_FwUpdModule() {
    // The worker uses the engine and the reader object to its last step.
    while (WorkerRuns()) {
        // The flag is raised on every pass until WorkerRuns turns false.
        cancelRequested = true;
        if (workerThread) {
            workerThread->Wait(kCancelPollMilliseconds);
        } else {
            platform::Sleep(kCancelPollMilliseconds);
        }
    }
}

bool QSDM_FwUpdModule::WorkerRuns() const {
    // running covers the time before the thread starts, and HasEnded covers the rest of the
    // thread's life.
    return running || (workerThread && !workerThread->HasEnded());
}

FwUpdUserInterface& QSDM_FwUpdModule::UserInterface() {
    if (mainDialog) {
        return *mainDialog;
    }
    return headlessInterface_;
}

bool QSDM_FwUpdModule::PauseUnlessCancelled(std::uint32_t milliseconds) const {
    // A 25 ms pause sleeps 10, 10 and then 5 ms, checking the cancel flag before each sleep. A 0
    // ms pause returns true at once unless a cancel has already been requested.
    const std::uint64_t end = platform::Clock::TickCount() + milliseconds;
    for (;;) {
        if (cancelRequested) {
            return false;
        }
        const std::uint64_t now = platform::Clock::TickCount();
        if (now >= end) {
            return true;
        }
        platform::Sleep(static_cast<std::uint32_t>(
            std::min<std::uint64_t>(end - now, kCancelPollMilliseconds)));
    }
}
