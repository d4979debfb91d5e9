// Speed of the firmware file: the header-only read that the folder scan runs for every file
// (which steps over the images), the whole read with the images that an update runs, and
// the write. The file carries one image of the size given as the benchmark's argument.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "datamodel/program_keys.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_file.h"

namespace {

// One fixed name per image size, so each benchmark argument gets its own file.
std::string FilePath(std::size_t imageSize) {
    return (std::filesystem::temp_directory_path() /
            ("bench-firmware-" + std::to_string(imageSize) + ".vorn.fw.xml"))
        .string();
}

// Builds the same single-controller content as the folder-scan benchmark, but with reader type 83
// and no firmware version.
void FillHolder(QSDM_FwUpdBase& holder, std::size_t imageSize) {
    FwUpdReaderRecord& reader = holder.ReaderRecord();
    reader.readerType = 83;
    reader.hasReaderRevisions = reader.hasReaderAssemblies = true;
    reader.readerRevisions = reader.readerAssemblies = {0};
    auto part = std::make_unique<FwUpdControllerPart>();
    part->data.resize(imageSize);
    for (std::size_t i = 0; i < imageSize; ++i) {
        part->data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
    }
    part->checksum = QSDM_FwUpdBase::Crc16(part->data, 0xFFFF);
    holder.Parts().emplace(kFwControllerRfc, std::move(part));
    holder.UpdateList() = {kFwControllerRfc};
}

// Writes the file for `imageSize` once per process.
const std::string& SampleFile(std::size_t imageSize) {
    // emplace inserts only the first time a size is seen; only then is the file written, so later
    // calls return the same path. The result of the write is not checked here; a bad file shows up
    // as a failed read in the benchmarks.
    static std::map<std::size_t, std::string> files;
    auto [entry, made] = files.emplace(imageSize, FilePath(imageSize));
    if (made) {
        QSDM_FwUpdBase holder;
        FillHolder(holder, imageSize);
        QSDM_XmlParser_ReaderFirmwareUpdateFileV2 writer(holder);
        writer.WriteDocument(entry->second, "", "", program_keys::FirmwareFileKey());
    }
    return entry->second;
}

void BM_ReadHeaderOnly(benchmark::State& state) {
    // state.range(0) is the image size from the Arg list, for example 65536 for 64 << 10.
    const std::string& path = SampleFile(static_cast<std::size_t>(state.range(0)));
    QSDM_FwUpdBase holder;
    QSDM_XmlParser_ReaderFirmwareUpdateFileV2 parser(holder);
    for (auto _ : state) {
        // The header-only read steps over the image, so its cost should depend little on the
        // argument.
        if (parser.ReadHeaderOnly(path, "", "", program_keys::FirmwareFileKey(), false) != 0) {
            state.SkipWithError("header-only read failed");
        }
    }
}

void BM_ReadDocument(benchmark::State& state) {
    const std::string& path = SampleFile(static_cast<std::size_t>(state.range(0)));
    QSDM_FwUpdBase holder;
    QSDM_XmlParser_ReaderFirmwareUpdateFileV2 parser(holder);
    for (auto _ : state) {
        if (parser.ReadDocument(path, "", "", program_keys::FirmwareFileKey()) != 0) {
            state.SkipWithError("read failed");
        }
    }
    // The throughput counts image bytes, iterations × image size, not the larger size of the file
    // on disk.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_WriteDocument(benchmark::State& state) {
    QSDM_FwUpdBase holder;
    FillHolder(holder, static_cast<std::size_t>(state.range(0)));
    QSDM_XmlParser_ReaderFirmwareUpdateFileV2 writer(holder);
    // A name apart from the sample files (size 0 plus ".out"); it is overwritten on each iteration
    // and removed afterwards.
    const std::string path = FilePath(0) + ".out";
    for (auto _ : state) {
        writer.WriteDocument(path, "", "", program_keys::FirmwareFileKey());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    std::filesystem::remove(path);
}

}  // namespace

// The two sizes are 64 KiB and 4 MiB. The header-only read is reported in microseconds and the
// whole read in milliseconds.
BENCHMARK(BM_ReadHeaderOnly)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDocument)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocument)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
