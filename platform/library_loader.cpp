#include "platform/library_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

struct LoadedLibrarySearch {
    std::string_view fileName;
    std::optional<std::string> path;
};

// dl_iterate_phdr's callback: stops at the first loaded object with the wanted file name. An
// object the loader found by a relative name is left out: that name meant the working
// directory of that moment, which may have changed since.
int MatchLoadedLibrary(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<LoadedLibrarySearch*>(data);
    if (info->dlpi_name == nullptr) {
        return 0;
    }
    const std::filesystem::path file(info->dlpi_name);
    if (!file.is_absolute() || file.filename() != search->fileName) {
        return 0;
    }
    search->path = file.lexically_normal().string();
    return 1;
}

}  // namespace

void SharedLibrary::Closer::operator()(void* handle) const {
    dlclose(handle);
}

std::optional<std::string> LoadedLibraryPath(std::string_view fileName) {
    LoadedLibrarySearch search{fileName, std::nullopt};
    if (fileName.empty()) {
        return std::nullopt;
    }
    dl_iterate_phdr(&MatchLoadedLibrary, &search);
    return search.path;
}

std::vector<std::string> ProgramLibraryFolders() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const std::filesystem::path folder = executable.parent_path();
    return {folder.string(), (folder / ".." / "lib").lexically_normal().string()};
}

std::optional<SharedLibrary> SharedLibrary::Open(std::string_view nameOrPath) {
    if (nameOrPath.empty()) {
        return std::nullopt;
    }
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::error_code error;
        const std::filesystem::path file = std::filesystem::absolute(nameOrPath, error);
        if (error) {
            return std::nullopt;
        }
        return OpenAbsolute(file.lexically_normal().string());
    }
    // The program's copy of the library may lie outside its own folders (a program copied
    // without its lib/ folder still loads its libraries by their build path); a second copy
    // from elsewhere would not share that one's state.
    if (std::optional<std::string> loaded = LoadedLibraryPath(nameOrPath)) {
        return OpenAbsolute(std::move(*loaded));
    }
    for (const std::string& folder : ProgramLibraryFolders()) {
        const std::filesystem::path file = std::filesystem::path(folder) / nameOrPath;
        std::error_code error;
        if (std::filesystem::exists(file, error)) {
            return OpenAbsolute(file.string());
        }
    }
    return std::nullopt;
}

void* SharedLibrary::Entry(const char* name) const {
    return name == nullptr ? nullptr : dlsym(handle_.get(), name);
}

std::optional<SharedLibrary> SharedLibrary::OpenAbsolute(std::string absolutePath) {
    void* handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return std::nullopt;
    }
    return SharedLibrary(std::move(absolutePath), handle);
}

}  // namespace platform
