// Feeds arbitrary bytes to the reading of firmware update files: the parser selection, the
// header-only read (line checks, data skipping, the copy it parses) and the whole read with
// the images, in both format versions, each with the checksum test. The checksum is tested
// only once a document has been read whole, so a read with the test passes every step of one
// without it: each read runs once per input. The input lives in an in-memory file, so nothing
// touches the disk.
#include <cstdint>
#include <string>
#include <string_view>

#include "datamodel/program_keys.h"
#include "fuzz/in_memory_file.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_file.h"

namespace {

template <typename Parser>
void ReadEveryWay(const std::string& path, QSDM_FwUpdBase& holder) {
    Parser parser(holder);
    const std::string& key = program_keys::FirmwareFileKey();
    parser.SetVerifyChecksum(true);
    parser.ReadHeaderOnly(path, "", "", key, false);
    parser.SetReadDataBlocks(true);
    parser.ReadDocument(path, "", "", key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InMemoryFile file("fuzz-firmware-file");
    if (!file.Hold({reinterpret_cast<const char*>(data), size})) {
        return 0;
    }
    // The selected parser is one of the two read below.
    QSDM_FwUpdBase holder;
    holder.SelectFirmwareFileParser(file.Path());
    ReadEveryWay<QSDM_XmlParser_ReaderFirmwareUpdateFile>(file.Path(), holder);
    ReadEveryWay<QSDM_XmlParser_ReaderFirmwareUpdateFileV2>(file.Path(), holder);
    return 0;
}
