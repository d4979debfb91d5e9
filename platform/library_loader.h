// Run-time loading of shared libraries and lookup of their entries by name. A library is
// always opened by its absolute path, never through the loader's search path. A bare file name
// stands for the library of that name that the process has already loaded (the one the
// program or one of its libraries imports, wherever the loader found it), and otherwise for
// the file of that name in the program's own library folders (the folder of the running
// executable, then "../lib" beside it); a name with a folder is taken as that file. Opening a
// library that the process has already loaded yields that one, so that the program never holds
// two copies of one library.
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

// The absolute path of the library with the file name `fileName` that the process has loaded,
// as the loader found it; nothing when no such library is loaded.
std::optional<std::string> LoadedLibraryPath(std::string_view fileName);

// The folders in which SharedLibrary::Open looks for a bare file name that is not loaded yet,
// in order.
std::vector<std::string> ProgramLibraryFolders();

}  // namespace platform
