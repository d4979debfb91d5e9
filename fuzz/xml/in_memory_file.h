// A file that lives in memory and has a path, through which the engine opens a fuzz input
// like any other file, so that nothing touches the disk.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

struct InMemoryFile {
    explicit InMemoryFile(const char* name) : descriptor(memfd_create(name, 0)) {
        path = "/proc/self/fd/" + std::to_string(descriptor);
    }
    // Makes `data` the whole contents; false when that fails.
    bool Hold(const std::uint8_t* data, std::size_t size) {
        return descriptor >= 0 && ftruncate(descriptor, 0) == 0 &&
               pwrite(descriptor, data, size, 0) == static_cast<ssize_t>(size);
    }
    int descriptor;
    std::string path;
};
