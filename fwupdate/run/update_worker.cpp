// The update worker: one run of the update sequence on a thread of its own, for the wizard's
// Update page and for the direct and callback modes with FWUPD_FLAG_OWN_THREAD.
#include <memory>
#include <system_error>

#include "fwupdate/fwupd_module.h"
#include "xml/fw_update_error_codes.h"

int QSDM_FwUpdModule::StartUpdateWorker() {
    if (WorkerRuns()) {
        // Two runs on one reader would undo each other.
        return FwUpdErrThreadStart;
    }
    // A new run, running from now on: a cancel raised before the thread is under way stays.
    cancelRequested = false;
    runFailed = false;
    severalUpdates = false;
    busy = true;
    running = true;
    try {
        workerThread = std::make_unique<platform::Thread>([this] { UpdateThreadProc(this); });
    } catch (const std::system_error&) {
        running = false;
        busy = false;
        return FwUpdErrThreadStart;
    }
    readerInfoOutdated = true;
    return 0;
}

int QSDM_FwUpdModule::UpdateThreadProc(QSDM_FwUpdModule* engine) {
    const int result = engine->ProcessUpdates();
    engine->ReportRunEnd(result);
    engine->ReportFinished(result);
    if (engine->detachedRunMode_ != 0) {
        engine->FinishDetachedRun();
    }

    engine->busy = false;
    engine->running = false;
    return 0;
}

bool QSDM_FwUpdModule::ReportRunEnd(int result) {
    // The sequencer marks every failure; a negative result is one whatever it left.
    if (result < 0) {
        runFailed = true;
    }
    const bool failed = runFailed;
    ReportProgress(nullptr, false, failed ? FWUPD_REPORT_FAILED : FWUPD_REPORT_DONE);
    return failed;
}

void QSDM_FwUpdModule::FinishDetachedRun() {
    const int mode = detachedRunMode_.exchange(0);
    if (noUpdateLog) {
        return;
    }
    if (!runFailed) {
        DeleteUpdateLogUnlessKept();
    }
    if (mode == FWUPD_MODE_CALLBACK) {
        FinaliseLibraryLogs();
    }
}
