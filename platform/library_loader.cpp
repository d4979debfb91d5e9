#include "platform/library_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform {

void SharedLibrary::Closer::operator()(void* handle) const {
    dlclose(handle);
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
