// The program copied to a folder of its own, without its lib/ folder or with one that holds
// only some of its libraries: it still starts (the loader finds what it imports by the build's
// run path), so the reader object must find its serial, USB and TCP/IP libraries where the
// loader found them. A stand-in linked as the wizard (copied_program_probe) runs the start-up
// check and a detection over TCP/IP against a simulated reader from the copied folder. The
// start-up check's refusal of a library that cannot be loaded is tested on a reader object
// that is pointed at missing files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/qsdm_base.h"
#include "platform/library_loader.h"
#include "sim/simulator.h"
#include "tests/platform/temp_folder.h"
#include "wizard/app/vorn_flash_wizard_app.h"

namespace {

constexpr char kProbe[] = "copied_program_probe";
constexpr const char* kMakerLibraries[] = {"libqsvrx.so", "libqscom.so", "libqsusb.so",
                                           "libqstcp.so", "libqsfu.so"};

std::string BuildFolder(std::size_t index) {
    return platform::ProgramLibraryFolders()[index];
}

// Runs `program` with `argument` and answers what it wrote to its standard output, line by
// line, keyed by each line's first word (the library lines by the library's file name).
std::map<std::string, std::string> RunAndReadLines(const std::string& program,
                                                   std::string argument) {
    int out[2];
    EXPECT_EQ(0, ::pipe(out));
    std::vector<char*> argv{const_cast<char*>(program.c_str()), argument.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buffer[512];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    std::map<std::string, std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        const std::size_t space = line.find(' ');
        lines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return lines;
}

struct CopyCase {
    const char* what;
    std::vector<std::string> libFolder;  // the files copied into lib/ beside bin/; none: no lib/
};

TEST(CopiedProgramTest, FindsTheReadersPortLibrariesWhereverTheLoaderFoundThem) {
    const CopyCase cases[] = {
        {"no lib/ folder", {}},
        {"lib/ with the reader library alone", {"libqsvrx.so", "libvorn_platform.so"}},
        {"lib/ with the serial and USB libraries alone", {"libqscom.so", "libqsusb.so"}},
    };
    sim::SimOptions options;
    options.readerType = 83;
    options.tcp = true;
    sim::Simulator simulator(options);
    ASSERT_EQ("", simulator.Start());
    const std::string port = std::to_string(simulator.endpoints().tcpPort);

    for (const CopyCase& copyCase : cases) {
        SCOPED_TRACE(copyCase.what);
        TempFolder root;
        const std::filesystem::path bin = std::filesystem::path(root.Path()) / "bin";
        const std::filesystem::path lib = std::filesystem::path(root.Path()) / "lib";
        std::filesystem::create_directory(bin);
        std::filesystem::copy_file(BuildFolder(0) + "/" + kProbe, bin / kProbe);
        if (!copyCase.libFolder.empty()) {
            std::filesystem::create_directory(lib);
        }
        for (const std::string& file : copyCase.libFolder) {
            std::filesystem::copy_file(BuildFolder(1) + "/" + file, lib / file);
        }

        std::map<std::string, std::string> lines = RunAndReadLines((bin / kProbe).string(), port);
        EXPECT_EQ("0 0 ", lines["check"]);
        EXPECT_EQ("0 ", lines["connect"]);
        EXPECT_EQ("type 83", lines["reader"]);
        // One copy of each library, the program's own where the copied folder holds it.
        for (const char* library : kMakerLibraries) {
            const bool copied = std::find(copyCase.libFolder.begin(), copyCase.libFolder.end(),
                                          library) != copyCase.libFolder.end();
            const std::string expected =
                copied ? (lib / library).string() : BuildFolder(1) + "/" + library;
            EXPECT_EQ("1 " + expected, lines[library]) << library;
        }
    }
}

// A reader object whose serial and TCP/IP libraries lie where nothing is.
class MissingPortLibraries : public QSDM_Base {
public:
    MissingPortLibraries() {
        qscomLibrary_.SetPath("/nonexistent/libqscom.so");
        qstcpLibrary_.SetPath("/nonexistent/libqstcp.so");
    }
};

TEST(CopiedProgramTest, TheStartUpCheckRefusesAPortLibraryThatCannotBeLoaded) {
    MissingPortLibraries missing;
    std::string message;
    EXPECT_EQ(-149, CVORNFlashWizardApp::CheckPortLibrariesLoad(missing, message));
    EXPECT_EQ("QSCOM: libqscom.so cannot be loaded\nQSTCP: libqstcp.so cannot be loaded", message);

    // Below the version check's lines, when it has any.
    message = "QSFU: V1.0.0 detected, but at least V02.02.00 expected";
    EXPECT_EQ(-149, CVORNFlashWizardApp::CheckPortLibrariesLoad(missing, message));
    EXPECT_EQ(
        "QSFU: V1.0.0 detected, but at least V02.02.00 expected\n"
        "QSCOM: libqscom.so cannot be loaded\nQSTCP: libqstcp.so cannot be loaded",
        message);

    QSDM_Base found;
    message.clear();
    EXPECT_EQ(0, CVORNFlashWizardApp::CheckPortLibrariesLoad(found, message));
    EXPECT_EQ("", message);
}

}  // namespace
