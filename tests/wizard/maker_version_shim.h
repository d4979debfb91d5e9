// Lets a test make the maker's libraries report other versions. The test program defines the
// five version functions itself, which takes the place of the libraries' own for the program;
// each hands on to its library unless a test has set another version for it.
#pragma once

#include <string>

class ScopedLibraryVersion {
public:
    // `library` is the upper-case library name: "QSVRX", "QSFU", "QSCOM", "QSUSB" or "QSTCP".
    ScopedLibraryVersion(std::string library, std::string version);
    ~ScopedLibraryVersion();
    ScopedLibraryVersion(const ScopedLibraryVersion&) = delete;
    ScopedLibraryVersion& operator=(const ScopedLibraryVersion&) = delete;

private:
    std::string library_;
};

// How often any version function has been called so far.
int LibraryVersionReads();
