// Feeds arbitrary bytes to the reading of the reader configuration file and, with the same
// bytes, the reader profile file, into a memory model of 16-byte blocks and one of 64-byte
// blocks (type 140). Whatever a file holds, reading ends in a result code and the images
// keep their sizes. The input lives in an in-memory file, so nothing touches the disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/xml/file_test_reader.h"
#include "xml/reader_config_file.h"
#include "xml/reader_profile_file.h"

namespace {

struct InMemoryFile {
    InMemoryFile() : descriptor(memfd_create("fuzz-reader-config-file", 0)) {
        path = "/proc/self/fd/" + std::to_string(descriptor);
    }
    bool Hold(const std::uint8_t* data, std::size_t size) {
        return descriptor >= 0 && ftruncate(descriptor, 0) == 0 &&
               pwrite(descriptor, data, size, 0) == static_cast<ssize_t>(size);
    }
    int descriptor;
    std::string path;
};

void ExpectImagesKeptTheirSizes(FileTestReader& reader) {
    for (int memoryId : {3, 4, 30}) {
        if (reader.Image(memoryId).size() != 4096) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InMemoryFile file;
    if (!file.Hold(data, size)) {
        return 0;
    }
    for (const auto& [type, blockSize] : {std::pair{42u, 16}, std::pair{140u, 64}}) {
        FileTestReader reader(type, blockSize);
        QSDM_ReaderConfigFile config;
        config.ReadFile(&reader, file.path.c_str());
        ExpectImagesKeptTheirSizes(reader);
        QSDM_ReaderProfileFile profile;
        profile.ReadFile(&reader, file.path.c_str());
        ExpectImagesKeptTheirSizes(reader);
    }
    return 0;
}
