// Names that stand for something else than a regular file (a named pipe, a link to one, a
// device, a socket, a folder), given to every reader of the program's files: the firmware
// file's header scan, parser selection, header read, whole read and write, the reader master
// database, the configuration and profile files and the settings file. Each refuses at once
// with its "cannot open" answer; none waits for the pipe's other end (which would be for ever),
// reads a device or writes into the pipe.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "datamodel/error_codes.h"
#include "datamodel/program_keys.h"
#include "platform/ini_file.h"
#include "tests/platform/named_pipe.h"
#include "tests/platform/temp_folder.h"
#include "tests/xml/file_test_reader.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_file.h"
#include "xml/master_database.h"
#include "xml/reader_config_file.h"
#include "xml/reader_profile_file.h"

namespace {

using namespace std::chrono_literals;

// Far beyond what a refusal takes on a busy machine; the pipe's guard acts only then.
constexpr auto kWaitLimit = 10s;

struct Opener {
    const char* name;
    std::function<int(const std::string& path)> open;
    int refused;  // the answer for a name that is no regular file
};

std::vector<Opener> Openers() {
    const std::string key = program_keys::FirmwareFileKey();
    return {
        {"header scan",
         [](const std::string& path) {
             return QSDM_XmlParser_Base::ScanXmlFileHeader(path, "VORN",
                                                           "Reader Firmware Update File", 0x0103);
         },
         kQsdmErrFileOpen},
        {"parser selection",
         [](const std::string& path) { return QSDM_FwUpdBase().SelectFirmwareFileParser(path); },
         FwUpdErrNotSupported},
        {"firmware header read",
         [key](const std::string& path) {
             QSDM_FwUpdBase holder;
             return QSDM_XmlParser_ReaderFirmwareUpdateFileV2(holder).ReadHeaderOnly(path, "", "",
                                                                                     key, false);
         },
         kQsdmErrFileOpen},
        {"firmware file read",
         [key](const std::string& path) {
             QSDM_FwUpdBase holder;
             return QSDM_XmlParser_ReaderFirmwareUpdateFile(holder).ReadDocument(path, "", "", key);
         },
         kQsdmErrFileOpen},
        {"firmware file write",
         [key](const std::string& path) {
             QSDM_FwUpdBase holder;
             return QSDM_XmlParser_ReaderFirmwareUpdateFile(holder).WriteDocument(path, "", "",
                                                                                  key);
         },
         kQsdmErrFileOpen},
        {"master database",
         [](const std::string& path) {
             return QSRD_XmlParser_ReaderMasterDatabase().ReadDocument(path, "", "", "Tk3$pQ9z");
         },
         kQsdmErrFileRead},
        {"configuration file",
         [](const std::string& path) {
             FileTestReader target(0);
             return QSDM_ReaderConfigFile().ReadFile(&target, path.c_str());
         },
         kQsdmErrFileOpen},
        {"profile file",
         [](const std::string& path) {
             FileTestReader target(0);
             return QSDM_ReaderProfileFile().ReadFile(&target, path.c_str());
         },
         kQsdmErrFileOpen},
        // Every key reads as missing: the default.
        {"settings file",
         [](const std::string& path) {
             return platform::IniFile(path).ReadString("Port", "Type", "default", 16) == "default"
                        ? kQsdmErrFileOpen
                        : kQsdmOk;
         },
         kQsdmErrFileOpen},
    };
}

// A socket in the file system, as a local server leaves it.
bool MakeSocketFile(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) {
        return false;
    }
    path.copy(address.sun_path, path.size());
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

TEST(SpecialFiles, EveryReaderOfTheProgramsFilesRefusesThemAtOnce) {
    const TempFolder folder;
    NamedPipe pipe(folder.File("pipe.vorn.fw.xml"));
    ASSERT_TRUE(pipe.Created());
    pipe.ReleaseWaitersAfter(kWaitLimit);
    std::filesystem::create_symlink(pipe.Path(), folder.File("link-to-pipe.xml"));
    std::filesystem::create_symlink("/dev/null", folder.File("device.xml"));
    ASSERT_TRUE(MakeSocketFile(folder.File("socket.xml")));
    std::filesystem::create_directory(folder.File("folder.xml"));
    const std::vector<std::string> names = {"pipe.vorn.fw.xml", "link-to-pipe.xml", "device.xml",
                                            "socket.xml", "folder.xml"};

    for (const Opener& opener : Openers()) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(opener.name) + " of " + name);
            const std::string path = folder.File(name);
            std::future<int> result =
                std::async(std::launch::async, [&opener, &path] { return opener.open(path); });
            // A wait on the pipe is ended by its guard after the limit.
            EXPECT_EQ(result.wait_for(kWaitLimit), std::future_status::ready);
            EXPECT_EQ(result.get(), opener.refused);
        }
    }
    EXPECT_FALSE(pipe.GuardActed()) << "a reader waited for the pipe's other end";
    EXPECT_TRUE(std::filesystem::is_fifo(pipe.Path()));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

}  // namespace
