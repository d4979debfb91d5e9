/*
 * Tests the template that binds one port library at run time. A binding is built from a default
 * file name, the first function ID of its hundred and an entry table, and may be pointed elsewhere
 * with SetPath. Load opens the file, and Entry hands out an entry's address by function ID. Entry
 * answers null until a Load has succeeded, and a failed Load may simply be called again. The table
 * ranges and the OS version codes are checked here too.
 */
#include "datamodel/port_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "datamodel/os_version_code.h"
#include "tests/platform/temp_folder.h"

namespace {

constexpr const char* kTestLibrary = "libvorn_test_port_library.so";

using GetVersion = int (*)(char*);

// Builds a serial binding on IDs 1000 to 1099 whose default name is not the test library, then
// sets the given path. The binding is returned by value, so each test gets its own, not yet
// loaded.
PortLibraryBinding<CommFunctionTable> SerialBinding(const char* path) {
    PortLibraryBinding<CommFunctionTable> binding("libvorn_no_default.so", 1000, kQscomEntries);
    binding.SetPath(path);
    return binding;
}

TEST(PortLibraryTablesTest, EveryIdLiesInItsLibrarysRangeOnce) {
    const auto check = [](const auto& entries, int base, const char* prefix) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_GE(entries[i].functionId, base);
            EXPECT_LE(entries[i].functionId, base + 99);
            EXPECT_EQ(std::strncmp(entries[i].name, prefix, std::strlen(prefix)), 0);
            if (i > 0) {
                EXPECT_LT(entries[i - 1].functionId, entries[i].functionId) << entries[i].name;
            }
        }
    };
    check(kQscomEntries, 1000, "QSCOM_");
    check(kQsusbEntries, 1100, "QSUSB_");
    check(kQstcpEntries, 1200, "QSTCP_");
}

TEST(PortLibraryBindingTest, FindsEntriesByFunctionId) {
    PortLibraryBinding<CommFunctionTable> binding = SerialBinding(kTestLibrary);
    EXPECT_FALSE(binding.IsLoaded());
    // Before Load, even an ID the library does export gives null.
    EXPECT_EQ(binding.Entry(1000), nullptr) << "nothing before the library is loaded";
    ASSERT_TRUE(binding.Load());

    // ID 1000 is the table's first entry, cast to the version function's signature. The test
    // library writes "03.04.00" into the caller's 16-byte buffer.
    const auto getVersion = reinterpret_cast<GetVersion>(binding.Entry(1000));
    ASSERT_NE(getVersion, nullptr);
    char version[16] = {};
    getVersion(version);
    EXPECT_STREQ(version, "03.04.00");
    EXPECT_EQ(binding.Entry(1020), binding.Entry(1020)) << "the table keeps what it found";
    EXPECT_NE(binding.Entry(1020), nullptr);
    // 1021 has a table entry, but the test library does not export that name. 1004 lies in the
    // range, but no table entry carries it.
    EXPECT_EQ(binding.Entry(1021), nullptr) << "QSCOM_ClosePort is not in the test library";
    EXPECT_EQ(binding.Entry(1004), nullptr) << "no entry has that ID";
}

// Covers is true from the base through base + 99, so 1099 and 1200 fall just outside the USB
// range. The binding named "x" is never loaded, because Covers needs no file.
TEST(PortLibraryBindingTest, CoversItsHundredIds) {
    const PortLibraryBinding<UsbFunctionTable> usb("x", 1100, kQsusbEntries);
    EXPECT_FALSE(usb.Covers(1099));
    EXPECT_TRUE(usb.Covers(1100));
    EXPECT_TRUE(usb.Covers(1199));
    EXPECT_FALSE(usb.Covers(1200));
}

// The temporary path holds no file yet, so the first Load fails and leaves the binding unloaded.
// Copying the test library there from the second program library folder lets the next Load
// succeed, so a failure is not kept.
TEST(PortLibraryBindingTest, MissingLibraryIsTriedAgainOnTheNextLoad) {
    TempFolder folder;
    const std::string path = folder.File("libqscom.so");
    PortLibraryBinding<CommFunctionTable> binding = SerialBinding(path.c_str());
    EXPECT_FALSE(binding.Load());
    EXPECT_FALSE(binding.IsLoaded());
    EXPECT_EQ(binding.Entry(1000), nullptr);

    std::filesystem::copy_file(platform::ProgramLibraryFolders()[1] + "/" + kTestLibrary, path);
    EXPECT_TRUE(binding.Load());
    EXPECT_NE(binding.Entry(1000), nullptr);
}

// Without SetPath, Load uses the constructor's file name: the test library's name loads, while a
// name with no file behind it fails.
TEST(PortLibraryBindingTest, DefaultFileNameComesFromTheProgramsLibraryFolder) {
    PortLibraryBinding<CommFunctionTable> binding(kTestLibrary, 1000, kQscomEntries);
    EXPECT_TRUE(binding.Load());
    PortLibraryBinding<CommFunctionTable> missing("libvorn_missing.so", 1000, kQscomEntries);
    EXPECT_FALSE(missing.Load());
}

TEST(OsVersionCodeTest, MapsThePlatformAndVersion) {
    struct Case {
        platform::OsVersion version;
        int code;
    };
    const Case cases[] = {
        {{1, 4, 0}, 1},
        {{1, 4, 9}, 1},
        {{1, 4, 10}, 2},
        {{1, 4, 89}, 2},
        {{1, 4, 90}, 3},
        {{2, 4, 0}, 4},
        {{2, 5, 0}, 5},
        {{2, 10, 0}, 5},
        {{3, 5, 0}, 6},
        {{0, 3, 1}, 0},
        {{platform::kPosixPlatformId, 6, 1}, 0},
    };
    // The streamed values name the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(QsdmOsVersionCode(c.version), c.code)
            << c.version.platformId << " " << c.version.major << "." << c.version.minor;
    }
}

}  // namespace
