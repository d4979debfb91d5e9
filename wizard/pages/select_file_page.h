// QSDM_FwUpdDlgSelFile: the third wizard page, which lists the firmware files of a folder that
// fit the detected reader and records the one the user picks in the frame (chosen row, folder
// and file name), from where the Summary page takes it. The folder is remembered in the
// settings file ("LastPath", "Path") and mirrored into g_ConnectionSettings.
//
// The listing is done by a folder scan on a worker thread (firmware_folder_scan.h) that the
// page starts whenever it becomes current, the folder changes or the show-all box is clicked.
// The worker hands each listed file over with a sent WM_FWUPD_PROGRESS and its scan's
// scanEvent, and posts WM_FWUPD_SCAN_DONE at its end. A new scan, and leaving the page, stop
// the running scan and leave its worker behind at once, without waiting for its end: a worker
// stuck in a file (a network share that stopped answering) never holds the page or the wizard
// up. A stopped worker no longer uses the engine (the engine, its parser and the reader object
// belong to the page that is current), keeps alive what it still uses itself, and its rows and
// its end, told by the scan's generation, are dropped.
//
// A remembered choice is selected again at the end of a scan only when its row still holds
// the same file and the reader it was chosen for is still the detected one; otherwise the user
// chooses again.
//
// Thread-safety: UI thread only; the worker shares only FolderScanControl with the page.
#pragma once

#include <memory>
#include <string>

#include "platform/thread.h"
#include "platform/ui/controls/list_ctrl.h"
#include "reader/reader_info.h"
#include "wizard/frame/base_dialog.h"
#include "wizard/pages/firmware_folder_scan.h"

class QSDM_FwUpdDlgSelFile : public QSDM_FwUpdBaseDialog {
public:
    QSDM_FwUpdDlgSelFile(QSDM_FwUpdMainDialog* owner, CWnd* parent);
    ~QSDM_FwUpdDlgSelFile() override;

    BOOL OnInitDialog() override;
    // Reloads the folder from the settings file, clears the list, disables Next and starts a
    // scan; the frame's chosen row is kept for the end of that scan.
    void OnActivatePage() override;
    // Stops a running scan; the engine is free when this returns.
    void OnLeavePage() override;
    const ui::MessageMap* GetMessageMap() const override;

    void OnChangePath();
    void OnSelectPath();
    void OnShowAllFiles();
    void OnItemchangedFileList(NMHDR* notification, LRESULT* result);
    // With the show-all box ticked: verifies the selected file against the reader and shows
    // why it does not fit.
    void OnRclickFileList(NMHDR* notification, LRESULT* result);
    void OnDestroy();

    // The scan (select_file_scan.cpp).
    LRESULT OnStartScan(WPARAM, LPARAM);
    // A listed file from the worker: wParam the FoundFileReport, lParam its row.
    LRESULT OnFileFound(WPARAM report, LPARAM row);
    // The end of a scan: wParam its generation.
    LRESULT OnScanFinished(WPARAM generation, LPARAM);
    // Stops a running scan and lets its worker go, without waiting for its end. Returns once
    // the worker no longer uses the engine: at once, unless it is in the middle of a
    // compatibility check (which the reader's time-outs bound).
    void StopScan();
    // A scan runs, or one is asked for and starts once the request is handled.
    bool ScanRuns() const { return startRequested_ || scanThread != nullptr; }

    // Shows the folder browser with `prompt`, starting at `initialFolder` (none when empty).
    // True with the chosen folder in `result`; false when cancelled, with `result` emptied.
    static bool BrowseForFolder(std::string& result, const std::string& prompt, CWnd* ownerWindow,
                                const std::string& initialFolder);

    CListCtrl fileList;
    std::string folderPath;
    int showAllFiles = 0;
    // The running worker; null when no scan runs (until its WM_FWUPD_SCAN_DONE is handled, or
    // it is left behind).
    std::unique_ptr<platform::Thread> scanThread;
    // abortScan, scanEvent and the engine turn, shared with the worker of the last scan.
    std::shared_ptr<FolderScanControl> scanControl;

    // What WM_FWUPD_PROGRESS points to: a listed file of the scan that sends it.
    struct FoundFileReport {
        FolderScanControl* scan;
        const platform::FoundFile* file;
    };

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    // Clears the list and asks for a new scan.
    void RestartScan();
    // Asks a running scan to stop after the file at hand and drops its rows from now on.
    void AbortRunningScan();
    // Starts a worker on the current folder, with a control of a new generation.
    void StartScanWorker();
    // Whether a message of the scan of `generation` belongs to the last scan.
    bool IsLastScan(unsigned generation) const;
    // Takes the folder into g_ConnectionSettings and the settings file.
    void RememberFolder();
    // Records the list's row as the user's choice and enables Next.
    void RecordChoice(int row);
    // Whether the frame's remembered choice may be selected again in the list as it stands.
    bool RememberedChoiceStillHolds() const;
    // The detected reader as the reader object knows it; all zero without one.
    ReaderInfo DetectedReader() const;

    // The page is the current one; scans run only then.
    bool active_ = false;
    // A start request is on its way through the message queue.
    bool startRequested_ = false;
    // The generation of the last scan started.
    unsigned scanGeneration_ = 0;
    // The reader for which the remembered choice was listed.
    ReaderInfo choiceReader_{};
};
