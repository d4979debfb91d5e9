// The firmware folder scan without its page: which firmware update files of a folder the
// wizard lists for the detected reader, and the loop that walks a folder's "*.vorn.fw.xml"
// files one at a time, hands each listed file on and stops when asked to.
//
// A file is listed when it has a header of either format version, that header reads with the
// firmware-file key (the document checksum verified), and the engine's compatibility check
// accepts it for the detected reader. With verification switched off (the Select File page's
// show-all box) the checksum and the compatibility check are left out.
//
// The scan reads each file into a firmware file holder of its own, so that all its file
// access (the folder search, opening and reading the files, which on a network share that
// stops answering may never return) happens without the engine. It uses the engine (its
// compatibility check, the reader object and the reader's information) only while it holds
// FolderScanControl's engine turn, which it never holds while it reads a file or hands one
// on. So the UI thread, which takes the turn whenever it needs the engine itself, never waits
// for a file; and once it has stopped the scan (FolderScanControl::StopAndRelease), the worker
// never touches the engine again, wherever it is stuck: the page may then leave it behind.
//
// Thread-safety: RunFolderScan runs on the scan worker; FolderScanControl is shared with the
// UI thread as its comments say.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/event.h"
#include "platform/file_find.h"

class QSDM_FwUpdBase;
class QSDM_XmlParser_Base;

// The files the scan looks at.
inline constexpr char kFirmwareFilePattern[] = "*.vorn.fw.xml";

// Reads the header of the firmware file at `path` (reader section, parts and update list,
// without the images) with the firmware-file key into the parser's owner; 0 or the parser's
// error.
int ReadFirmwareFileHeader(QSDM_XmlParser_Base& parser, const std::string& path,
                           std::string_view vendor, std::string_view root);

// What one scan works with, copied when it starts.
struct FolderScanJob {
    std::string folder;
    // Verify the document checksum and run the compatibility check (the show-all box clear).
    bool verify = true;
    // The expected vendor and root texts handed to the header read.
    std::string vendor;
    std::string root;
    // The engine's compatibility check of the file that the scan has read into `file`: 0 when
    // it fits the detected reader. Called only with the engine turn.
    std::function<int(QSDM_FwUpdBase& file)> checkCompatibility;
};

// What the page and its scan worker share. The worker holds it as long as it runs, so that it
// may outlive the page.
class FolderScanControl {
public:
    // `generation` tells this scan's messages from those of scans left behind.
    explicit FolderScanControl(unsigned generation = 0) : generation(generation) {}

    const unsigned generation;
    // Set to stop a running scan after the file at hand; polled by the worker.
    std::atomic<bool> abortScan{false};
    // Set by the page once it has taken a handed-over file; waited for and reset by the worker.
    platform::Event scanEvent{platform::Event::ResetMode::kManual};

    // Waits until the worker is not using the engine and keeps it from doing so until the
    // lock is released. The worker holds the turn only for a compatibility check, never while
    // it reads a file.
    [[nodiscard]] std::unique_lock<std::mutex> TakeEngineTurn() {
        return std::unique_lock<std::mutex>(engineTurn_);
    }
    // Stops the scan: the worker's hand-over wait ends at once, and when this returns the
    // worker will not use the engine again; it only finishes the file at hand and ends.
    void StopAndRelease();

private:
    std::mutex engineTurn_;
};

// Whether the scan lists the file at `path`, read into `file`. Takes the engine turn for the
// compatibility check; false when the scan was stopped meanwhile.
bool IsListedFirmwareFile(const FolderScanJob& job, FolderScanControl& control,
                          QSDM_FwUpdBase& file, const std::string& path);

// Walks the folder's firmware files in the order of the file search and calls
// `handOver(file, runningNumber)` for each listed one, the running number counting from 0;
// `file` lives until handOver returns. Stops, before the first file and after each, once
// control.abortScan is set. A folder that does not exist or is empty lists nothing.
void RunFolderScan(
    const FolderScanJob& job, FolderScanControl& control,
    const std::function<void(const platform::FoundFile& file, int runningNumber)>& handOver);
