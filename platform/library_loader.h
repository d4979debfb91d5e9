// Run-time loading of shared libraries and lookup of their entries by name. A library is
// always opened by its absolute path, never through the loader's search path: a bare file
// name is looked for in the program's own library folders (the folder of the running
// executable, then "../lib" beside it), a name with a folder is taken as that file. Opening a
// library that the program has already loaded yields that one.
//
// Thread-safe: distinct objects may be used from different threads; one object from one
// thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SharedLibrary {
public:
    // Opens `nameOrPath` as described above; nothing when no such file can be loaded.
    static std::optional<SharedLibrary> Open(std::string_view nameOrPath);

    // The address of the entry `name`, or null when the library has none.
    void* Entry(const char* name) const;

    // The file that was opened.
    const std::string& Path() const { return path_; }

private:
    struct Closer {
        void operator()(void* handle) const;
    };

    SharedLibrary(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}
    static std::optional<SharedLibrary> OpenAbsolute(std::string absolutePath);

    std::string path_;
    std::unique_ptr<void, Closer> handle_;
};

// The folders in which SharedLibrary::Open looks for a bare file name, in order.
std::vector<std::string> ProgramLibraryFolders();

}  // namespace platform
