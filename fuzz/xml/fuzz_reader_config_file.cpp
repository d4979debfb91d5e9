// Feeds arbitrary bytes to the reading of the reader configuration file and, with the same
// bytes, the reader profile file, into a memory model of 16-byte blocks and one of 64-byte
// blocks (type 140). Whatever a file holds, reading ends in a result code and the images
// keep their sizes. The input lives in an in-memory file, so nothing touches the disk.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/in_memory_file.h"
#include "tests/xml/file_test_reader.h"
#include "xml/reader_config_file.h"
#include "xml/reader_profile_file.h"

namespace {

void ExpectImagesKeptTheirSizes(FileTestReader& reader) {
    for (int memoryId : {3, 4, 30}) {
        if (reader.Image(memoryId).size() != 4096) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InMemoryFile file("fuzz-reader-config-file");
    if (!file.Hold({reinterpret_cast<const char*>(data), size})) {
        return 0;
    }
    for (const auto& [type, blockSize] : {std::pair{42u, 16}, std::pair{140u, 64}}) {
        FileTestReader reader(type, blockSize);
        QSDM_ReaderConfigFile config;
        config.ReadFile(&reader, file.Path().c_str());
        ExpectImagesKeptTheirSizes(reader);
        QSDM_ReaderProfileFile profile;
        profile.ReadFile(&reader, file.Path().c_str());
        ExpectImagesKeptTheirSizes(reader);
    }
    return 0;
}
