// Where a test program puts the files that it writes for people to look at (screenshots): the
// folder that its run names in VORN_TEST_OUTPUT, else the folder given when it was built. ctest
// runs one program several times side by side (on its own, and on desktops with an input
// method); each of those runs names a folder of its own, so that no test reads back a file
// that another run is writing.
//
// Thread-safe: it reads the environment, which tests leave alone.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vorn_test {

// The path of the output file `name`, in a folder made if it was missing.
inline std::string TestOutputFile(const char* builtInFolder, const std::string& name) {
    const char* named = std::getenv("VORN_TEST_OUTPUT");
    const std::filesystem::path folder = named != nullptr && *named != '\0' ? named : builtInFolder;
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace vorn_test
