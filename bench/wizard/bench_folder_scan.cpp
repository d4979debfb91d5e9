// Speed of the Select File page's folder scan without the page: a folder of 500 firmware files
// with an image of 256 KiB each, every file's header read and verified and checked against
// the detected reader (both format versions), side by side with sha256sum reading the same files in
// one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/program_keys.h"
#include "fwupdate/fwupd_module.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/pages/firmware_folder_scan.h"
#include "xml/fw_update_file.h"

// The process environment, passed to posix_spawnp so that the sha256sum child sees the same PATH
// and settings as the benchmark.
extern char** environ;

namespace {

// BM_FolderScan checks the listed count against this number, so every file the constructor writes
// must be found by the scan.
constexpr int kFileCount = 500;
constexpr std::size_t kImageSize = 256 * 1024;
// The same type goes into each file's reader record and into byte 4 of the detected reader's page
// 0x00, so the files and the reader name the same reader type.
constexpr std::uint32_t kReaderType = 41;

// The folder of firmware files, made once per process and removed at its end.
class FirmwareFolder {
public:
    // On any failure folder_ is left empty, which BM_FolderScan reads as "no folder" and turns
    // into a skip. mkdtemp replaces the trailing XXXXXX in place, which is why the string's own
    // buffer is passed.
    FirmwareFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorn-bench-scan-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        folder_ = pattern;
        QSDM_FwUpdBase holder;
        FwUpdReaderRecord& reader = holder.ReaderRecord();
        reader.readerType = kReaderType;
        reader.hasReaderRevisions = reader.hasReaderAssemblies = true;
        reader.readerRevisions = reader.readerAssemblies = {0};
        auto part = std::make_unique<FwUpdControllerPart>();
        part->data.resize(kImageSize);
        for (std::size_t i = 0; i < kImageSize; ++i) {
            // A fixed byte pattern, so every run writes the same images; for example i = 1 gives
            // 131 and i = 256 gives 33537, which truncates to 1.
            part->data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
        }
        // The CRC-16 over the whole image, started from 0xFFFF, is stored with the part.
        part->checksum = QSDM_FwUpdBase::Crc16(part->data, 0xFFFF);
        part->SetFirmwareVersion("01.04.00");
        holder.Parts().emplace(kFwControllerRfc, std::move(part));
        // The controller part is the only entry in the update list.
        holder.UpdateList() = {kFwControllerRfc};
        // Both format versions, in turn.
        QSDM_XmlParser_ReaderFirmwareUpdateFile version1(holder);
        // Both writers wrap the same holder, so the two format versions carry identical content.
        QSDM_XmlParser_ReaderFirmwareUpdateFileV2 version2(holder);
        for (int i = 0; i < kFileCount; ++i) {
            // The names run from firmware_1000 to firmware_1499, so all of them have four digits.
            const std::string path =
                folder_ + "/firmware_" + std::to_string(1000 + i) + ".vorn.fw.xml";
            // Even indices use version 1 and odd ones version 2: 250 files of each.
            QSDM_XmlParser_Base& writer =
                i % 2 == 0 ? static_cast<QSDM_XmlParser_Base&>(version1) : version2;
            if (writer.WriteDocument(path, "", "", program_keys::FirmwareFileKey()) != 0) {
                // An empty folder path marks the whole folder as unusable for both benchmarks.
                folder_.clear();
                return;
            }
            files_.push_back(path);
        }
    }
    // Removes the folder and everything in it at process exit; errors are ignored so that the
    // destructor cannot throw.
    ~FirmwareFolder() {
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    const std::string& Path() const { return folder_; }
    const std::vector<std::string>& Files() const { return files_; }

private:
    std::string folder_;
    std::vector<std::string> files_;
};

// A function-local static: it is built on the first call and shared by both benchmarks, so the 500
// files are written only once per process.
const FirmwareFolder& Folder() {
    static const FirmwareFolder folder;
    return folder;
}

// The reader object and the engine with a detected reader of the files' type.
struct DetectedReader {
    // The reader is declared before the engine, so it is already constructed when the engine
    // receives its address. Page 0x00 is 30 zero bytes, except byte 0 = 1 and byte 4 = the reader
    // type. The engine's readerInfo is then taken from what the reader stored.
    DetectedReader() : engine(&reader) {
        std::vector<std::uint8_t> page00(30, 0);
        page00[0] = 1;
        page00[4] = kReaderType;
        reader.StoreReaderInfo(0x00, page00);
        engine.readerInfo = reader.GetReaderInfo();
    }
    QSDM_VRXReaderModule reader;
    QSDM_FwUpdModule engine;
};

void BM_FolderScan(benchmark::State& state) {
    const FirmwareFolder& folder = Folder();
    if (folder.Path().empty()) {
        state.SkipWithError("the firmware files could not be made");
        return;
    }
    DetectedReader detected;
    FolderScanJob job;
    job.folder = folder.Path();
    // Each scanned file is checked against the detected reader; the lambda holds `detected` by
    // reference, and `detected` outlives every scan run below.
    job.checkCompatibility = [&detected](QSDM_FwUpdBase& file) {
        return detected.engine.CheckFirmwareFile(file);
    };
    FolderScanControl control;
    int listed = 0;
    for (auto _ : state) {
        // Reset on each pass, so after the loop it holds the count from the last full scan.
        listed = 0;
        RunFolderScan(job, control, [&listed](const platform::FoundFile&, int) { ++listed; });
    }
    // Checked after the timed loop, so the check is not part of the measurement.
    if (listed != kFileCount) {
        state.SkipWithError("not every file was listed");
    }
    state.counters["files"] = listed;
}

// sha256sum over the same files in one run, its output thrown away.
void BM_Sha256sumOfTheSameFiles(benchmark::State& state) {
    const FirmwareFolder& folder = Folder();
    // posix_spawnp takes non-const char pointers, so the program name and a copy of every path are
    // kept in mutable strings that outlive the spawns.
    std::vector<char*> arguments;
    std::string program = "sha256sum";
    arguments.push_back(program.data());
    std::vector<std::string> paths = folder.Files();
    for (std::string& path : paths) {
        arguments.push_back(path.data());
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File descriptor 1 of the child is opened on /dev/null, so printing 500 hashes is not part of
    // the measurement.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        int status = 0;
        // A failed spawn, a wait for the wrong child, an abnormal exit or a non-zero status each
        // skip the benchmark and stop the loop.
        if (posix_spawnp(&child, "sha256sum", &actions, nullptr, arguments.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("sha256sum failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["files"] = static_cast<double>(paths.size());
}

// Wall-clock time, since the CPU time of the sha256sum child would not count against this process;
// both rows use it, so they can be compared.
BENCHMARK(BM_FolderScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha256sumOfTheSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
