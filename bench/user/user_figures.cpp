// bench_user_figures: the program's speed as a user meets it, beside a tool the user knows,
// on the same input in the same run. Every repetition is a fresh process timed from outside;
// ours and the reference take turns (and swap who goes first), and each line prints the
// medians and their ratio:
//
//   - the whole read of a firmware file (document checksum, images decoded and checked)
//     with an S-record image of 1 MiB and of 4 MiB, beside "xmllint --noout [--huge]";
//   - the Select File page's scan of a folder of 500 files of 256 KiB, beside sha256sum of
//     the same files;
//   - the TCP/IP upload's time per package, beside a bare request/answer loop of the same
//     sizes between two processes;
//   - a whole serial update of 256 KiB at 115200 baud with its phases apart, the upload
//     beside the line's limit;
//   - the wizard's start until its window shows the Welcome page, beside an empty window of
//     the same toolkit (needs a display);
//   - a message box whose text is one word of 5,000, 20,000 and 40,000 letters, from the call
//     until the box is on the screen, beside the toolkit's own box with the same word already
//     broken into lines (needs a display): the ratio stays the same as the word grows when
//     the breaking takes time in proportion to the text;
//   - a message box whose first line, "Error -412", ends in 4,096, 16,384 and 65,536 tabs, far
//     wider than the box, from the call until the box is on the screen, beside the toolkit's
//     own box with the text as ours shows it, without the tabs (needs a display): the ratio
//     stays the same as the tabs grow when what they take grows in proportion to them.
//
//   bench_user_figures [--repetitions=N]        the full measurement (scripts/bench-user)
//   bench_user_figures --benchmark_min_time=T   one short round with small inputs, as the
//                                               test script runs every benchmark
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

struct Settings {
    bool brief = false;
    int repetitions = 5;
};

fs::path ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

std::string Ours(const char* name) {
    return (ProgramFolder() / name).string();
}

// Runs `arguments` as a fresh process in `folder` (empty: ours), its output into `output`
// (null: thrown away). Returns the wall time in seconds, or a negative value on failure.
double Run(const Arguments& arguments, std::string* output = nullptr,
           const std::string& folder = {}) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const std::string outputFile =
        (fs::temp_directory_path() / ("vorn-bench-user-" + std::to_string(getpid()) + ".out"))
            .string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output ? outputFile.c_str() : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = 0;
    const bool ok = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                    waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        std::ifstream file(outputFile);
        std::ostringstream text;
        text << file.rdbuf();
        *output = text.str();
        fs::remove(outputFile);
    }
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", arguments.front().c_str());
        return -1;
    }
    return seconds;
}

// The "name value" lines a command printed.
std::map<std::string, double> Values(const std::string& text) {
    std::map<std::string, double> values;
    std::istringstream lines(text);
    std::string name;
    double value = 0;
    while (lines >> name >> value) {
        values[name] = value;
    }
    return values;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool failed = false;

void PrintLine(const std::string& what, double ours, const std::string& reference, double theirs,
               const char* unit, const char* goal) {
    if (ours < 0 || theirs <= 0) {
        std::printf("%-44s  could not be measured\n", what.c_str());
        failed = true;
        return;
    }
    std::printf("%-44s  ours %9.4f %s  %-22s %9.4f %s  ratio %5.2f  (goal %s)\n", what.c_str(),
                ours, unit, reference.c_str(), theirs, unit, ours / theirs, goal);
    std::fflush(stdout);
}

// Ours and the reference in turns, a fresh process each; prints the medians and the ratio.
// `measure` returns one figure per run (negative: failed).
using Measure = std::function<double()>;

void Compare(const Settings& settings, const std::string& what, Measure ours,
             const std::string& reference, Measure theirs, const char* unit, const char* goal) {
    std::vector<double> oursFigures;
    std::vector<double> theirFigures;
    for (int round = 0; round < settings.repetitions; ++round) {
        const bool oursFirst = round % 2 == 0;
        const double first = oursFirst ? ours() : theirs();
        const double second = oursFirst ? theirs() : ours();
        if (first < 0 || second < 0) {
            PrintLine(what, -1, reference, 0, unit, goal);
            return;
        }
        oursFigures.push_back(oursFirst ? first : second);
        theirFigures.push_back(oursFirst ? second : first);
    }
    PrintLine(what, Median(oursFigures), reference, Median(theirFigures), unit, goal);
}

// A firmware file for reader type 54 with an S-record image of `imageBytes` (the form the
// maker's tools write), in format version 2; empty when it could not be written.
std::string WriteFirmwareFile(const fs::path& folder, std::size_t imageBytes) {
    fs::create_directories(folder);
    if (Run({Ours("vorn-sample-firmware"), "--type", "54", "--controllers", "2", "--image-size",
             std::to_string(imageBytes), "--out", folder.string()}) < 0) {
        return {};
    }
    return (folder / "sample_type54_v2.vorn.fw.xml").string();
}

void FileRead(const Settings& settings, const fs::path& work, std::size_t imageMiB) {
    const std::string file =
        WriteFirmwareFile(work / ("read-" + std::to_string(imageMiB)), imageMiB << 20);
    const std::string what = "firmware file read, " + std::to_string(imageMiB) +
                             " MiB S-record image (" +
                             std::to_string(file.empty() ? 0 : fs::file_size(file) >> 20) + " MiB)";
    Arguments xmllint = {"xmllint", "--noout"};
    if (imageMiB > 1) {
        xmllint.push_back("--huge");
    }
    xmllint.push_back(file);
    Compare(
        settings, what,
        [&] {
            return Run({Ours("vorn-bench-read-firmware"), file});
        },
        imageMiB > 1 ? "xmllint --noout --huge" : "xmllint --noout", [&] { return Run(xmllint); },
        "s", "<= 1.0");
}

void FolderScan(const Settings& settings, const fs::path& work) {
    const int count = settings.brief ? 50 : 500;
    const fs::path folder = work / "scan";
    const std::string sample = WriteFirmwareFile(work / "scan-sample", 64 << 10);
    if (sample.empty()) {
        PrintLine("folder scan", -1, "", 0, "s", "");
        return;
    }
    fs::create_directories(folder);
    Arguments sha256sum = {"sha256sum"};
    for (int i = 0; i < count; ++i) {
        // Half of the files in each format version.
        const fs::path source =
            i % 2 == 0 ? fs::path(sample)
                       : fs::path(sample).parent_path() / "sample_type54_v1.vorn.fw.xml";
        const fs::path target = folder / ("firmware_" + std::to_string(1000 + i) + ".vorn.fw.xml");
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        sha256sum.push_back(target.string());
    }
    const std::string what = "folder scan, " + std::to_string(count) + " files of " +
                             std::to_string(fs::file_size(sample) >> 10) + " KiB";
    Compare(
        settings, what,
        [&] {
            return Run({Ours("vorn-bench-scan-folder"), folder.string(), "54"});
        },
        "sha256sum", [&] { return Run(sha256sum); }, "s", "<= 1.0");
}

void TcpUpload(const Settings& settings) {
    const std::string imageBytes = std::to_string(settings.brief ? 16 << 10 : 256 << 10);
    double packages = 0;
    double packageBytes = 0;
    const auto ours = [&] {
        std::string output;
        // The program's clock fast: the procedure's pauses are not what this line measures.
        if (Run({Ours("vorn-bench-update"), "tcp", imageBytes, "20"}, &output) < 0) {
            return -1.0;
        }
        const auto values = Values(output);
        packages = values.at("packages");
        packageBytes = values.at("package_bytes");
        return values.at("us_per_package");
    };
    // The bare loop takes the sizes of the first upload.
    const double first = ours();
    const auto bare = [&] {
        std::string output;
        if (packages <= 0 ||
            Run({Ours("vorn-bench-bare-loop"), std::to_string(static_cast<long>(packages)),
                 std::to_string(static_cast<long>(packageBytes) + 12), "8"},
                &output) < 0) {
            return -1.0;
        }
        return Values(output).at("us_per_package");
    };
    if (first < 0) {
        PrintLine("TCP/IP upload per package", -1, "", 0, "us", "");
        return;
    }
    Compare(
        settings,
        "TCP/IP upload per package (" + std::to_string(static_cast<long>(packageBytes)) + " bytes)",
        ours, "bare loop, 2 processes", bare, "us", "<= 2.0");
}

void SerialUpdate(const Settings& settings) {
    const std::size_t imageBytes = settings.brief ? 8 << 10 : 256 << 10;
    std::string output;
    // The brief round runs the program's clock fast, which shortens only the pauses.
    if (Run({Ours("vorn-bench-update"), "serial", std::to_string(imageBytes),
             settings.brief ? "20" : "1"},
            &output) < 0) {
        PrintLine("serial update", -1, "", 0, "s", "");
        return;
    }
    auto values = Values(output);
    const double before = values["before_upload_s"];
    const double upload = values["upload_s"];
    const double after = values["after_upload_s"];
    std::printf(
        "serial update, %zu KiB at 115200 baud: whole %.2f s = pauses and loader start "
        "%.2f s + upload %.2f s + reboot wait %.2f s\n",
        imageBytes >> 10, before + upload + after, before, upload, after);
    const double limit = values["line_limit_s"];
    if (upload <= 0 || limit <= 0) {
        PrintLine("  its upload", -1, "", 0, "s", "");
        return;
    }
    std::printf(
        "  its upload %.3f s beside the line's limit %.3f s: %.2f of the limit (goal >= "
        "0.97)\n",
        upload, limit, limit / upload);
    std::fflush(stdout);
}

void WizardStart(const Settings& settings, const fs::path& work) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("wizard start: no display, not measured\n");
        return;
    }
    const fs::path folder = work / "wizard";
    fs::create_directories(folder);
    const auto shown = [&](const char* title, const std::string& program) {
        std::string output;
        if (Run({Ours("vorn-bench-window-shown"), title, program}, &output, folder.string()) < 0) {
            return -1.0;
        }
        return std::strtod(output.c_str(), nullptr);
    };
    Compare(
        settings, "wizard start to the Welcome page shown",
        [&] { return shown("VORN Firmware Update Wizard", Ours("VORNFlashWizard")); },
        "empty window", [&] { return shown("Empty frame", Ours("vorn-bench-empty-frame")); }, "s",
        "< 0.5 s");
}

// Seconds from the call until a box of `vorn-bench-message-box kind text count` stood on the
// screen, or a negative value when it could not be measured.
double MessageBoxShown(const char* kind, const char* text, int count) {
    std::string output;
    if (Run({Ours("vorn-bench-message-box"), kind, text, std::to_string(count)}, &output) < 0) {
        return -1.0;
    }
    return std::strtod(output.c_str(), nullptr);
}

// One line per count: a box of `text` ("word" or "tabs", see vorn-bench-message-box) beside
// the toolkit's box; `what` names the line for a count.
void MessageBoxLines(const Settings& settings, const char* text, std::vector<int> counts,
                     const std::function<std::string(int)>& what, const char* reference) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("%s: no display, not measured\n", what(counts.front()).c_str());
        return;
    }
    if (settings.brief) {
        counts.resize(1);
    }
    for (const int count : counts) {
        Compare(
            settings, what(count), [&] { return MessageBoxShown("ours", text, count); }, reference,
            [&] { return MessageBoxShown("toolkit", text, count); }, "s", "<= 2.0 at every length");
    }
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--benchmark_min_time=", 0) == 0) {
            settings.brief = true;
            settings.repetitions = 1;
        } else if (argument.rfind("--repetitions=", 0) == 0) {
            settings.repetitions = std::max(1, std::atoi(argument.c_str() + 14));
        } else {
            std::fprintf(stderr, "usage: %s [--repetitions=N | --benchmark_min_time=T]\n", argv[0]);
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "vorn-bench-user-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    FileRead(settings, work, 1);
    if (!settings.brief) {
        FileRead(settings, work, 4);
    }
    FolderScan(settings, work);
    TcpUpload(settings);
    SerialUpdate(settings);
    WizardStart(settings, work);
    MessageBoxLines(
        settings, "word", {5000, 20000, 40000},
        [](int letters) {
            return "message box, a word of " + std::to_string(letters) + " letters";
        },
        "toolkit's box, in lines");
    MessageBoxLines(
        settings, "tabs", {4096, 16384, 65536},
        [](int tabs) { return "message box, a line ending in " + std::to_string(tabs) + " tabs"; },
        "toolkit's box, no tabs");
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return failed ? 1 : 0;
}
