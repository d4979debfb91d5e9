// The Select File page's side of the folder scan: starting and restarting the worker, the
// rows it hands over and the end of a scan.
#include <ctime>
#include <system_error>

#include "fwupdate/fwupd_module.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/frame/report_hand_over.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/pages/select_file_page.h"

namespace {

// The last-write time in local time, in the list's date or time form.
std::string LocalTimeText(std::time_t time, const char* format) {
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        return {};
    }
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace

LRESULT QSDM_FwUpdDlgSelFile::OnStartScan(WPARAM, LPARAM) {
    startRequested_ = false;
    // A request that arrives after the page was left starts nothing.
    if (!active_) {
        return 0;
    }
    if (scanThread == nullptr) {
        StartScanWorker();
        return 0;
    }
    // Stopping: the new scan starts once the old worker has told its end.
    AbortRunningScan();
    restartPending_ = true;
    return 0;
}

void QSDM_FwUpdDlgSelFile::AbortRunningScan() {
    if (scanThread != nullptr) {
        scanControl->abortScan = true;
        scanControl->scanEvent.Set();
    }
}

void QSDM_FwUpdDlgSelFile::StartScanWorker() {
    scanControl->scanEvent.Reset();
    scanControl->abortScan = false;

    // The worker gets its own copies; the page's fields may change while it runs.
    FolderScanJob job;
    job.folder = folderPath;
    job.verify = showAllFiles == 0;
    job.vendor = owner->expectedVendor;
    job.root = owner->expectedRoot;
    QSDM_FwUpdMainDialog* frame = owner;
    job.parserFor = [frame](const std::string& path) { return frame->GetFirmwareFileParser(path); };
    job.checkCompatibility = [frame] { return frame->engine->CheckFirmwareFile(); };

    const HWND page = GetSafeHwnd();
    auto body = [page, job = std::move(job), control = scanControl] {
        RunFolderScan(job, *control,
                      [page, &control](const platform::FoundFile& file, int runningNumber) {
                          SendReportAndAwaitConfirmation(
                              page, WM_FWUPD_PROGRESS, reinterpret_cast<WPARAM>(&file),
                              static_cast<LPARAM>(runningNumber), control->scanEvent);
                      });
        ::PostMessage(page, WM_FWUPD_SCAN_DONE, 0, 0);
    };
    try {
        scanThread = std::make_unique<platform::Thread>(std::move(body));
    } catch (const std::system_error&) {
        // No thread to scan with: the list stays empty, as for a folder without files.
        scanThread.reset();
    }
}

LRESULT QSDM_FwUpdDlgSelFile::OnFileFound(WPARAM file, LPARAM row) {
    // No row of a scan that is being stopped reaches the list.
    if (!scanControl->abortScan) {
        const auto& found = *reinterpret_cast<const platform::FoundFile*>(file);
        const int item = fileList.InsertItem(static_cast<int>(row), found.name);
        if (item >= 0) {
            fileList.SetItemText(item, 1, LocalTimeText(found.lastWriteTime, "%Y-%m-%d"));
            fileList.SetItemText(item, 2, LocalTimeText(found.lastWriteTime, "%X"));
        }
    }
    scanControl->scanEvent.Set();
    return 0;
}

LRESULT QSDM_FwUpdDlgSelFile::OnScanFinished(WPARAM, LPARAM) {
    scanThread.reset();
    if (restartPending_) {
        restartPending_ = false;
        if (active_) {
            StartScanWorker();
        }
        return 0;
    }
    // A scan stopped because the page was left leaves Next to the page that is current now.
    if (scanControl->abortScan || !active_) {
        return 0;
    }
    if (RememberedChoiceStillHolds()) {
        const int row = owner->chosenRow;
        // Selecting the row records it as the user's choice (OnItemchangedFileList).
        fileList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        owner->EnableNextButton(TRUE);
    } else {
        owner->chosenRow = -1;
        owner->EnableNextButton(FALSE);
    }
    return 0;
}

void QSDM_FwUpdDlgSelFile::StopScan() {
    restartPending_ = false;
    if (scanThread != nullptr) {
        scanControl->StopAndRelease();
    }
}
