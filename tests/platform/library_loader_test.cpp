#include "platform/library_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/platform/temp_folder.h"

namespace {

using platform::SharedLibrary;

constexpr const char* kTestLibrary = "libvorn_test_port_library.so";

using GetVersion = int (*)(char*);

TEST(LibraryLoaderTest, OpensABareNameFromTheProgramsLibraryFolder) {
    const std::optional<SharedLibrary> library = SharedLibrary::Open(kTestLibrary);
    ASSERT_TRUE(library.has_value());
    EXPECT_TRUE(std::filesystem::path(library->Path()).is_absolute());

    const auto getVersion = reinterpret_cast<GetVersion>(library->Entry("QSCOM_GetDLLVersion"));
    ASSERT_NE(getVersion, nullptr);
    char version[16] = {};
    EXPECT_EQ(getVersion(version), 0);
    EXPECT_STREQ(version, "03.04.00");
    EXPECT_NE(library->Entry("QSCOM_OpenPort"), nullptr);
    EXPECT_EQ(library->Entry("QSCOM_NoSuchEntry"), nullptr);
    EXPECT_EQ(library->Entry(nullptr), nullptr);
}

TEST(LibraryLoaderTest, ProgramLibraryFoldersAreTheProgramsFolderThenLibBesideIt) {
    const std::vector<std::string> folders = platform::ProgramLibraryFolders();
    ASSERT_EQ(folders.size(), 2u);
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(folders[0], program.parent_path().string());
    EXPECT_EQ(folders[1], (program.parent_path().parent_path() / "lib").string());
}

TEST(LibraryLoaderTest, NeverUsesTheLoadersSearchPath) {
    // The asynchronous name lookup library is on every search path, but neither in the
    // program's folders nor loaded by this test program.
    ASSERT_FALSE(platform::LoadedLibraryPath("libanl.so.1").has_value());
    EXPECT_FALSE(SharedLibrary::Open("libanl.so.1").has_value());
    EXPECT_FALSE(SharedLibrary::Open("libvorn_no_such_library.so").has_value());
    EXPECT_FALSE(SharedLibrary::Open("").has_value());
}

// A program copied without its lib/ folder still loads its libraries, from wherever its loader
// finds them; a bare name then means that copy, not a second one from the program's folders.
TEST(LibraryLoaderTest, ABareNameOpensTheCopyTheProcessHasLoadedWhereverItLies) {
    TempFolder folder;
    const std::string elsewhere = folder.File("libvorn_loaded_elsewhere.so");
    std::filesystem::copy_file(platform::ProgramLibraryFolders()[1] + "/" + kTestLibrary,
                               elsewhere);
    ASSERT_FALSE(SharedLibrary::Open("libvorn_loaded_elsewhere.so").has_value());

    // Loaded as the loader loads an imported library: by the absolute path it found.
    void* const loaded = dlopen(elsewhere.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, loaded) << dlerror();
    EXPECT_EQ(elsewhere, platform::LoadedLibraryPath("libvorn_loaded_elsewhere.so"));
    const std::optional<SharedLibrary> library = SharedLibrary::Open("libvorn_loaded_elsewhere.so");
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(elsewhere, library->Path());
    EXPECT_EQ(dlsym(loaded, "QSCOM_OpenPort"), library->Entry("QSCOM_OpenPort"));

    // The library of this program that lies in its own lib/ folder is found there as well.
    EXPECT_EQ(platform::ProgramLibraryFolders()[1] + "/libvorn_platform.so",
              platform::LoadedLibraryPath("libvorn_platform.so"));
    EXPECT_FALSE(platform::LoadedLibraryPath("").has_value());
    EXPECT_FALSE(platform::LoadedLibraryPath("vorn_loaded_elsewhere.so").has_value());
    dlclose(loaded);
}

TEST(LibraryLoaderTest, OpensAPathAsThatFile) {
    TempFolder folder;
    const std::string copy = folder.File("libcopy.so");
    std::filesystem::copy_file(platform::ProgramLibraryFolders()[1] + "/" + kTestLibrary, copy);
    const std::optional<SharedLibrary> absolute = SharedLibrary::Open(copy);
    ASSERT_TRUE(absolute.has_value());
    EXPECT_NE(absolute->Entry("QSCOM_OpenPort"), nullptr);

    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const std::optional<SharedLibrary> relative = SharedLibrary::Open("./libcopy.so");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(relative.has_value());
    EXPECT_EQ(relative->Path(), copy);

    EXPECT_FALSE(SharedLibrary::Open(folder.File("missing.so")).has_value());
    folder.Write("broken.so", "not a library");
    EXPECT_FALSE(SharedLibrary::Open(folder.File("broken.so")).has_value());
}

}  // namespace
