// Decoding a 1 MiB firmware image from S2, S3 and Intel HEX records, as the sequencer does
// once per controller part before it flashes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "fwupdate/image_decoder.h"
#include "tests/fwupdate/image_record_writer.h"

namespace {

// 1 MiB, that is 1,048,576 bytes, so each benchmark decodes the records of the same amount of
// image data.
constexpr std::size_t kImageSize = 1 << 20;

// Built once, on the first call, and shared by all three benchmarks; the fixed seed 1 gives the
// same bytes on every run, and each 32-bit draw is cut to its low byte.
const std::vector<std::uint8_t>& RandomImage() {
    static const std::vector<std::uint8_t> image = [] {
        std::mt19937 random(1);
        std::vector<std::uint8_t> bytes(kImageSize);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        return bytes;
    }();
    return image;
}

// The same text is decoded again on every iteration into one reused FirmwareImage; a nonzero
// result skips the benchmark and stops the loop.
void Run(benchmark::State& state, const std::string& text,
         int (*decode)(const std::string&, FirmwareImage&)) {
    FirmwareImage image;
    for (auto _ : state) {
        if (decode(text, image) != 0) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(image.bytes.data());
    }
    // The byte rate counts the record text read, not the decoded image, so the three formats
    // compare by input size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_DecodeS2(benchmark::State& state) {
    // Written once per process; with 0x010000 as the base, 1 MiB of data ends at 0x10FFFF, still
    // within the 24-bit addresses of S2 records.
    static const std::string text = fixture::WriteSRecords(RandomImage(), '2', 0x010000, 32);
    Run(state, text, [](const std::string& records, FirmwareImage& image) {
        return DecodeSRecordImage(records, SRecordFormat::kS2, records.size(), image);
    });
}

void BM_DecodeS3(benchmark::State& state) {
    static const std::string text = fixture::WriteSRecords(RandomImage(), '3', 0x08000000, 32);
    Run(state, text, [](const std::string& records, FirmwareImage& image) {
        return DecodeSRecordImage(records, SRecordFormat::kS3, records.size(), image);
    });
}

void BM_DecodeIntelHex(benchmark::State& state) {
    static const std::string text = fixture::WriteIntelHex(RandomImage(), 0x08000000, 32);
    Run(state, text, [](const std::string& records, FirmwareImage& image) {
        return DecodeIntelHexImage(records, records.size(), image);
    });
}

BENCHMARK(BM_DecodeS2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeS3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeIntelHex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
