// vorn-bench-read-firmware FILE: the whole read of a firmware file as an update run opens it
// (the document checksum, every image decoded from its text and checked against its CRC),
// and nothing else, so that a fresh process per run can be timed from outside. Exits with 0
// when the file opened, 1 otherwise.
#include <cstdio>

#include "fwupdate/fwupd_module.h"
#include "reader/qsdm_vrx_reader_module.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vorn-bench-read-firmware FILE\n", stderr);
        return 2;
    }
    QSDM_VRXReaderModule reader;
    QSDM_FwUpdModule engine(&reader);
    const int result = engine.OpenFirmwareFile(argv[1]);
    if (result != 0) {
        std::fprintf(stderr, "vorn-bench-read-firmware: %s: error %d\n", argv[1], result);
        return 1;
    }
    return 0;
}
