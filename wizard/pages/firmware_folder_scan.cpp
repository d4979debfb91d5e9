#include "wizard/pages/firmware_folder_scan.h"

#include <vector>

#include "datamodel/program_keys.h"
#include "xml/xml_parser_base.h"

int ReadFirmwareFileHeader(QSDM_XmlParser_Base& parser, const std::string& path,
                           std::string_view vendor, std::string_view root) {
    return parser.ReadHeaderOnly(path, vendor, root, program_keys::FirmwareFileKey(),
                                 /*readData=*/false);
}

bool IsListedFirmwareFile(const FolderScanJob& job, const std::string& path) {
    QSDM_XmlParser_Base* parser = job.parserFor(path);
    if (parser == nullptr) {
        return false;
    }
    parser->SetVerifyChecksum(job.verify);
    if (ReadFirmwareFileHeader(*parser, path, job.vendor, job.root) != 0) {
        return false;
    }
    return !job.verify || job.checkCompatibility() == 0;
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
    int runningNumber = 0;
    for (const platform::FoundFile& file : files) {
        bool listed = false;
        {
            const std::unique_lock<std::mutex> turn = control.TakeEngineTurn();
            if (control.abortScan) {
                return;
            }
            listed = IsListedFirmwareFile(job, file.path);
        }
        // Handed on without the turn: the page handles it on the UI thread, which may itself
        // be waiting for the turn.
        if (listed) {
            handOver(file, runningNumber++);
        }
        if (control.abortScan) {
            return;
        }
    }
}
