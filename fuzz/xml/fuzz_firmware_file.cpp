// Feeds arbitrary bytes to the reading of firmware update files: the parser selection, the
// header-only read (line checks, data skipping, the copy it parses) and the whole read with
// the images, in both format versions, each with the checksum test on and off. The input
// lives in an in-memory file, so nothing touches the disk.
#include <cstdint>
#include <cstdio>
#include <string>

#include "datamodel/program_keys.h"
#include "fuzz/xml/in_memory_file.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_file.h"

namespace {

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
    static InMemoryFile file("fuzz-firmware-file");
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
