// A file in memory (memfd) for the fuzz targets: the engine opens it by its path like any
// other file, for reading and for writing, and no input ever reaches a disk. A file written and
// closed per input costs the file system a flush each time, which slows a target far more than
// the reading it is there to test.
//
// Thread-safety: one thread at a time per object.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

class InMemoryFile {
public:
    explicit InMemoryFile(const char* name)
        : descriptor_(memfd_create(name, 0)),
          path_("/proc/self/fd/" + std::to_string(descriptor_)) {}
    ~InMemoryFile() {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }
    InMemoryFile(const InMemoryFile&) = delete;
    InMemoryFile& operator=(const InMemoryFile&) = delete;

    // Makes `bytes` the whole contents; false when the file could not be made or written.
    bool Hold(std::string_view bytes) {
        return descriptor_ >= 0 && ftruncate(descriptor_, 0) == 0 &&
               pwrite(descriptor_, bytes.data(), bytes.size(), 0) ==
                   static_cast<ssize_t>(bytes.size());
    }
    const std::string& Path() const { return path_; }

private:
    int descriptor_;
    std::string path_;
};
