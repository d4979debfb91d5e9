// The run-time binding of the serial, USB and TCP/IP libraries on the reader object's base:
// function IDs, loading on first use, missing libraries and entries, and the libraries' error
// texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_base.h"
#include "tests/platform/temp_folder.h"

namespace {

constexpr const char* kTestLibrary = "libvorn_test_port_library.so";

using GetVersion = int (*)(char*);

// A base whose libraries the test chooses.
class TestBase : public QSDM_Base {
public:
    void UseSerialLibrary(const char* path) { qscomLibrary_.SetPath(path); }
    void UseTcpLibrary(const char* path) { qstcpLibrary_.SetPath(path); }
    bool SerialLoaded() const { return qscomLibrary_.IsLoaded(); }
};

TEST(PortLibraryBaseTest, LoadsOnTheFirstIdInRangeAndKeepsWhatItFound) {
    TestBase base;
    base.UseSerialLibrary(kTestLibrary);
    EXPECT_EQ(base.GetQscomFunction(999), nullptr);
    EXPECT_EQ(base.GetQscomFunction(1100), nullptr);
    EXPECT_FALSE(base.SerialLoaded()) << "an ID out of range loads nothing";

    EXPECT_EQ(base.GetQscomFunction(1004), nullptr) << "in range, but no function";
    EXPECT_TRUE(base.SerialLoaded());

    const auto getVersion = reinterpret_cast<GetVersion>(base.GetQscomFunction(1000));
    ASSERT_NE(getVersion, nullptr);
    char version[16] = {};
    getVersion(version);
    EXPECT_STREQ(version, "03.04.00");
    const QSDM_EntryPoint openPort = base.GetQscomFunction(1020);
    EXPECT_NE(openPort, nullptr);
    EXPECT_EQ(base.GetQscomFunction(1020), openPort);
    EXPECT_EQ(base.GetQscomFunction(1021), nullptr) << "the library lacks QSCOM_ClosePort";
}

TEST(PortLibraryBaseTest, MissingTcpLibraryLeavesTheOthersAlone) {
    TestBase base;
    base.UseTcpLibrary("libvorn_missing.so");
    for (const PortLibraryEntryName& entry : kQstcpEntries) {
        EXPECT_EQ(base.GetQstcpFunction(entry.functionId), nullptr) << entry.name;
    }
    EXPECT_NE(base.GetQscomFunction(1000), nullptr);
    EXPECT_NE(base.GetQsusbFunction(1100), nullptr);
}

// Every entry name of the three tables is found in the serial, USB and TCP/IP libraries that
// the program ships, loaded by their default names.
TEST(PortLibraryBaseTest, DefaultLibrariesHaveEveryEntry) {
    QSDM_Base base;
    for (const PortLibraryEntryName& entry : kQscomEntries) {
        EXPECT_NE(base.GetQscomFunction(entry.functionId), nullptr) << entry.name;
    }
    for (const PortLibraryEntryName& entry : kQsusbEntries) {
        EXPECT_NE(base.GetQsusbFunction(entry.functionId), nullptr) << entry.name;
    }
    for (const PortLibraryEntryName& entry : kQstcpEntries) {
        EXPECT_NE(base.GetQstcpFunction(entry.functionId), nullptr) << entry.name;
    }
}

TEST(PortLibraryBaseTest, LibraryThatFailedToLoadIsTriedAgain) {
    TempFolder folder;
    const std::string path = folder.File("libqscom.so");
    TestBase base;
    base.UseSerialLibrary(path.c_str());
    EXPECT_EQ(base.GetQscomFunction(1000), nullptr);
    EXPECT_FALSE(base.SerialLoaded());

    std::filesystem::copy_file(platform::ProgramLibraryFolders()[1] + "/" + kTestLibrary, path);
    EXPECT_NE(base.GetQscomFunction(1000), nullptr);
}

TEST(PortLibraryBaseTest, ErrorTextsComeFromTheLibraryOfTheCode) {
    TestBase base;
    base.UseSerialLibrary(kTestLibrary);
    base.UseTcpLibrary("libvorn_missing.so");
    char text[kQsdmErrorTextCapacity] = "untouched";

    // A missing library, and a code of none of the three: -121, the text left as it was.
    EXPECT_EQ(base.GetPortLibraryErrorText(text, -1200), kQsdmErrNullPointer);
    EXPECT_EQ(base.GetPortLibraryErrorText(text, -101), kQsdmErrNullPointer);
    EXPECT_EQ(base.GetPortLibraryErrorText(text, -4001), kQsdmErrNullPointer);
    EXPECT_STREQ(text, "untouched");

    EXPECT_EQ(base.GetPortLibraryErrorText(text, -1000), 0);
    EXPECT_STREQ(text, "test serial library: error -1000");
    EXPECT_EQ(base.GetPortLibraryErrorText(text, -1098), -1001) << "the library's own result";

    // The longest text a library may write is cut to what the class library's callers hold.
    EXPECT_EQ(base.GetPortLibraryErrorText(text, -1099), 0);
    EXPECT_EQ(std::string(text), std::string(kQsdmErrorTextCapacity - 1, 'x'));

    // The USB library also holds the texts of the band below every other range.
    EXPECT_EQ(base.GetPortLibraryErrorText(text, -0x1FFFFFFF), 0);
    EXPECT_STRNE(text, "");
}

}  // namespace
