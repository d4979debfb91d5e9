// The Select File page's side of the folder scan: starting and restarting the worker, the
// rows it hands over and the end of a scan.
#include <ctime>
#include <system_error>

#include "fwupdate/fwupd_module.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/frame/report_hand_over.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/pages/select_file_page.h"
#include "xml/xml_parser_base.h"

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
    // The scan that still runs is left to end on its own; its rows and its end are dropped.
    StopScan();
    StartScanWorker();
    return 0;
}

void QSDM_FwUpdDlgSelFile::AbortRunningScan() {
    if (scanThread != nullptr) {
        scanControl->abortScan = true;
        scanControl->scanEvent.Set();
    }
}

bool QSDM_FwUpdDlgSelFile::IsLastScan(unsigned generation) const {
    return scanThread != nullptr && generation == scanControl->generation;
}

void QSDM_FwUpdDlgSelFile::StartScanWorker() {
    scanControl = std::make_shared<FolderScanControl>(++scanGeneration_);
    // The Summary and Update pages read the chosen file with the engine's parser: it verifies
    // the document checksum as the scan does, that is unless every file is shown.
    const bool verify = showAllFiles == 0;
    if (QSDM_XmlParser_Base* parser = owner->engine->Parser()) {
        parser->SetVerifyChecksum(verify);
    }

    // The worker gets its own copies; the page's fields may change while it runs.
    FolderScanJob job;
    job.folder = folderPath;
    job.verify = verify;
    job.vendor = owner->expectedVendor;
    job.root = owner->expectedRoot;
    QSDM_FwUpdModule* engine = owner->engine;
    job.checkCompatibility = [engine](QSDM_FwUpdBase& file) {
        return engine->CheckFirmwareFile(file);
    };

    const HWND page = GetSafeHwnd();
    auto body = [page, job = std::move(job), control = scanControl] {
        RunFolderScan(job, *control,
                      [page, &control](const platform::FoundFile& file, int runningNumber) {
                          FoundFileReport report{control.get(), &file};
                          SendReportAndAwaitConfirmation(
                              page, WM_FWUPD_PROGRESS, reinterpret_cast<WPARAM>(&report),
                              static_cast<LPARAM>(runningNumber), control->scanEvent);
                      });
        ::PostMessage(page, WM_FWUPD_SCAN_DONE, static_cast<WPARAM>(control->generation), 0);
    };
    try {
        scanThread = std::make_unique<platform::Thread>(std::move(body));
    } catch (const std::system_error&) {
        // No thread to scan with: the list stays empty, as for a folder without files.
        scanThread.reset();
    }
}

LRESULT QSDM_FwUpdDlgSelFile::OnFileFound(WPARAM report, LPARAM row) {
    const auto& found = *reinterpret_cast<const FoundFileReport*>(report);
    // No row of a scan that is being stopped, or was left behind, reaches the list.
    if (IsLastScan(found.scan->generation) && !found.scan->abortScan) {
        const int item = fileList.InsertItem(static_cast<int>(row), found.file->name);
        if (item >= 0) {
            fileList.SetItemText(item, 1, LocalTimeText(found.file->lastWriteTime, "%Y-%m-%d"));
            fileList.SetItemText(item, 2, LocalTimeText(found.file->lastWriteTime, "%X"));
        }
    }
    // The sender waits for its own scan's event, whichever scan it is.
    found.scan->scanEvent.Set();
    return 0;
}

LRESULT QSDM_FwUpdDlgSelFile::OnScanFinished(WPARAM generation, LPARAM) {
    if (!IsLastScan(static_cast<unsigned>(generation))) {
        return 0;
    }
    scanThread.reset();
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
    if (scanThread == nullptr) {
        return;
    }
    // Returns as soon as the worker is out of the engine; a worker stuck in a file is not in
    // it. The thread handle is let go: a worker that has not ended runs on by itself, holding
    // its own share of everything it uses.
    scanControl->StopAndRelease();
    scanThread.reset();
}
