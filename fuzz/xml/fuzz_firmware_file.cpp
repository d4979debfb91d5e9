// Feeds arbitrary bytes to the reading of firmware update files: the parser selection, the
// header-only read (line checks, data skipping, the copy it parses) and the whole read with
// the images, in both format versions, each with the checksum test on and off. The input
// lives in an in-memory file, so nothing touches the disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "datamodel/program_keys.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_file.h"

namespace {

// A path through which the engine opens the in-memory file like any other.
struct InMemoryFile {
    InMemoryFile() : descriptor(memfd_create("fuzz-firmware-file", 0)) {
        path = "/proc/self/fd/" + std::to_string(descriptor);
    }
    bool Hold(const std::uint8_t* data, std::size_t size) {
        return descriptor >= 0 && ftruncate(descriptor, 0) == 0 &&
               pwrite(descriptor, data, size, 0) == static_cast<ssize_t>(size);
    }
    int descriptor;
    std::string path;
};

template <typename Parser>
void ReadEveryWay(const std::string& path, QSDM_FwUpdBase& holder) {
    Parser parser(holder);
    const std::string& key = program_keys::FirmwareFileKey();
    for (const bool verify : {true, false}) {
        parser.SetVerifyChecksum(verify);
        parser.ReadHeaderOnly(path, "", "", key, false);
        parser.SetReadDataBlocks(true);
        parser.ReadDocument(path, "", "", key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InMemoryFile file;
    if (!file.Hold(data, size)) {
        return 0;
    }
    QSDM_FwUpdBase holder;
    if (holder.SelectFirmwareFileParser(file.path) == 0) {
        holder.Parser()->ReadHeaderOnly(file.path, "", "", program_keys::FirmwareFileKey(), false);
    }
    ReadEveryWay<QSDM_XmlParser_ReaderFirmwareUpdateFile>(file.path, holder);
    ReadEveryWay<QSDM_XmlParser_ReaderFirmwareUpdateFileV2>(file.path, holder);
    return 0;
}
