// vorn-bench-scan-folder FOLDER READER_TYPE: the Select File page's folder scan without the
// page, for a detected reader of READER_TYPE: every "*.vorn.fw.xml" file's header read, its
// document checksum verified and the file checked against the reader. Prints the number of
// files listed; exits with 0 when at least one was listed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/pages/firmware_folder_scan.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vorn-bench-scan-folder FOLDER READER_TYPE\n", stderr);
        return 2;
    }
    QSDM_VRXReaderModule reader;
    // Page 0x00 as a reader of the type reports it.
    std::vector<std::uint8_t> page00(30, 0);
    page00[0] = 1;
    page00[4] = static_cast<std::uint8_t>(std::atoi(argv[2]));
    reader.StoreReaderInfo(0x00, page00);
    QSDM_FwUpdModule engine(&reader);
    engine.readerInfo = reader.GetReaderInfo();

    FolderScanJob job;
    job.folder = argv[1];
    job.checkCompatibility = [&engine](QSDM_FwUpdBase& file) {
        return engine.CheckFirmwareFile(file);
    };
    FolderScanControl control;
    int listed = 0;
    RunFolderScan(job, control, [&listed](const platform::FoundFile&, int) { ++listed; });
    std::printf("%d\n", listed);
    return listed > 0 ? 0 : 1;
}
