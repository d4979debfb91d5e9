#include "wizard/pages/firmware_folder_scan.h"

#include <vector>

#include "datamodel/program_keys.h"
#include "xml/fw_update_base.h"
#include "xml/xml_parser_base.h"

int ReadFirmwareFileHeader(QSDM_XmlParser_Base& parser, const std::string& path,
                           std::string_view vendor, std::string_view root) {
    return parser.ReadHeaderOnly(path, vendor, root, program_keys::FirmwareFileKey(),
                                 /*readData=*/false);
}

bool IsListedFirmwareFile(const FolderScanJob& job, FolderScanControl& control,
                          QSDM_FwUpdBase& file, const std::string& path) {
    if (file.SelectFirmwareFileParser(path) != 0) {
        return false;
    }
    QSDM_XmlParser_Base& parser = *file.Parser();
    parser.SetVerifyChecksum(job.verify);
    if (ReadFirmwareFileHeader(parser, path, job.vendor, job.root) != 0) {
        return false;
    }
    if (!job.verify) {
        return true;
    }
    const std::unique_lock<std::mutex> turn = control.TakeEngineTurn();
    // A scan that was stopped meanwhile has given the engine back for good.
    return !control.abortScan && job.checkCompatibility(file) == 0;
}

void FolderScanControl::StopAndRelease() {
    abortScan = true;
    scanEvent.Set();
    // The worker looks at abortScan under the turn before it touches the engine.
    const std::unique_lock<std::mutex> turn = TakeEngineTurn();
}

void RunFolderScan(
    const FolderScanJob& job, FolderScanControl& control,
    const std::function<void(const platform::FoundFile& file, int runningNumber)>& handOver) {
    if (control.abortScan) {
        return;
    }
    const std::vector<platform::FoundFile> files =
        platform::FindFiles(job.folder, kFirmwareFilePattern);
    QSDM_FwUpdBase file;
    int runningNumber = 0;
    for (const platform::FoundFile& found : files) {
        if (control.abortScan) {
            return;
        }
        // Handed on without the turn: the page handles it on the UI thread, which may itself
        // be waiting for the turn.
        if (IsListedFirmwareFile(job, control, file, found.path) && !control.abortScan) {
            handOver(found, runningNumber++);
        }
    }
}
