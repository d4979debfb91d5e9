// The program ends while a worker that the wizard let go of still runs: a folder scan stuck in a
// firmware file that does not answer, or the desktop's opener started by "Show Logfile". The
// whole exit runs in a process of its own (wizard_exit_probe, see there): the worker either
// stays stuck until the process has ended, or is released at the moment of exit and ends while
// the static objects are destroyed. Each exit is clean: no crash, no hang, and in the
// sanitizer builds no report of the child's ThreadSanitizer or AddressSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/temp_folder.h"
#include "tests/wizard/program_run.h"
#include "tests/xml/firmware_file_generator.h"

namespace {

// The child's own guards end it well before this; the test's guard only keeps a hung child
// from hanging the test.
constexpr auto kChildGuard = std::chrono::seconds(180);

struct ExitCase {
    const char* worker;  // scan, opener
    const char* state;   // stuck, released
    const char* how;     // exit, return
};
void PrintTo(const ExitCase& exitCase, std::ostream* out) {
    *out << exitCase.worker << " " << exitCase.state << " " << exitCase.how;
}

using program_run::ProgramEnd;

// ThreadSanitizer's exit status when it has reported something.
constexpr int kThreadSanitizerReported = 66;

// The reports of a sanitizer in `errors` that concern the program: each from its first line to
// its SUMMARY line. ThreadSanitizer also reports races inside the toolkit's libraries (glib,
// pango, fontconfig and the like, which it cannot see into); those are left out.
std::vector<std::string> SanitizerReports(const std::string& errors) {
    static const std::regex kStart(
        "(WARNING: ThreadSanitizer|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:)");
    static const std::regex kToolkit(
        "^SUMMARY: ThreadSanitizer: .*\\(/[^ )]*/lib(glib|gobject|gio|gthread|gtk|gdk|pango|"
        "cairo|fontconfig|freetype|harfbuzz|X11|xcb|dbus|atk|epoxy)[^ /)]*\\.so");
    std::vector<std::string> reports;
    std::istringstream lines(errors);
    std::string report;
    bool inReport = false;
    for (std::string line; std::getline(lines, line);) {
        if (!inReport && std::regex_search(line, kStart)) {
            inReport = true;
            report.clear();
        }
        if (!inReport) {
            continue;
        }
        report += line + "\n";
        if (line.rfind("SUMMARY:", 0) == 0) {
            inReport = false;
            if (!std::regex_search(line, kToolkit)) {
                reports.push_back(report);
            }
        }
    }
    if (inReport) {
        reports.push_back(report);  // cut short: the program ended inside it
    }
    return reports;
}

class ExitWithWorkerTest : public ::testing::TestWithParam<ExitCase> {
protected:
    void SetUp() override {
        work.Write("VORNFlashWizard.ini", "[LastPath]\r\nPath=" + work.File("firmware") + "\r\n");
        std::filesystem::create_directory(work.File("firmware"));
        fwtest::GenFile file = fwtest::TypicalFile(2);
        work.Write("firmware/stalled.vorn.fw.xml", fwtest::GenerateFirmwareFile(file));
        work.Write("FwUpdLogFile_kept.txt", "log\n");
        // The desktop's opener: waits until it is let go (or its folder is gone, or 30 s
        // have passed), then finds no application for the file.
        std::filesystem::create_directory(work.File("desktop"));
        work.Write("desktop/xdg-open",
                   "#!/bin/sh\ni=0\n"
                   "while [ ! -e \"$0.go\" ] && [ -e \"$0\" ] && [ $i -lt 3000 ]; do\n"
                   "  sleep 0.01; i=$((i + 1))\ndone\nexit 3\n");
        std::filesystem::permissions(work.File("desktop/xdg-open"), std::filesystem::perms(0755));
    }
    ProgramEnd RunProbe(const ExitCase& exitCase) {
        const char* path = std::getenv("PATH");
        return program_run::Run(
            {VORN_EXIT_PROBE, exitCase.worker, exitCase.state, exitCase.how, work.Path()},
            program_run::EnvironmentWith(
                {{"PATH", work.File("desktop") + ":" + (path != nullptr ? path : "")}}),
            work, kChildGuard);
    }

    TempFolder work;
};

TEST_P(ExitWithWorkerTest, TheProgramEndsCleanly) {
    const ExitCase& exitCase = GetParam();
    const ProgramEnd end = RunProbe(exitCase);
    const std::vector<std::string> reports = SanitizerReports(end.errors);
    for (const std::string& report : reports) {
        ADD_FAILURE() << report;
    }
    EXPECT_TRUE(end.exited) << end.errors;
    // ThreadSanitizer ends the program with its own status after reports inside the toolkit.
    const bool toolkitReportsOnly =
        reports.empty() && end.errors.find("WARNING: ThreadSanitizer") != std::string::npos;
    if (!(toolkitReportsOnly && end.status == kThreadSanitizerReported)) {
        EXPECT_EQ(0, end.status) << end.errors;
    }
    const bool released = std::string(exitCase.state) == "released";
    EXPECT_EQ(released ? "left behind\nended\n" : "left behind\n", end.out) << end.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Workers, ExitWithWorkerTest,
    ::testing::Values(ExitCase{"scan", "stuck", "exit"}, ExitCase{"scan", "released", "exit"},
                      ExitCase{"scan", "released", "return"}, ExitCase{"opener", "stuck", "return"},
                      ExitCase{"opener", "released", "exit"}),
    [](const ::testing::TestParamInfo<ExitCase>& info) {
        return std::string(info.param.worker) + "_" + info.param.state + "_" + info.param.how;
    });

}  // namespace
