// Reading and writing one value of a reader memory image: by access constant (which parses
// the constant on every call, as the reader object does) and by absolute address.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "datamodel/qsdm_base.h"

namespace {

constexpr int kBlockSize = 16;
// A byte, a 32-bit value and a 12-byte array that crosses a block end in memory 3.
constexpr const char* kByteConstant = "03 03 02 05 01 00 00";
constexpr const char* kU32Constant = "03 03 02 06 04 00 00";
constexpr const char* kArrayConstant = "03 03 02 08 12 00 00";
constexpr int kByteAddress = 2 * kBlockSize + 5;
constexpr int kU32Address = 2 * kBlockSize + 6;
constexpr int kArrayAddress = 2 * kBlockSize + 8;
constexpr int kArrayLength = 12;

// Runs `access` (image, iteration) on a configuration-sized image; the iteration number lets
// the writes store a new value each time.
template <typename Access>
void OnImage(benchmark::State& state, Access access) {
    MemoryImage image(4096);
    unsigned iteration = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(access(image, iteration++));
    }
}

unsigned char bytes[kArrayLength];

}  // namespace

BENCHMARK_CAPTURE(OnImage, GetU8ById, [](MemoryImage& image, unsigned) {
    unsigned char value = 0;
    QSDM_Base::GetImageDataById(kByteConstant, &value, &image, kBlockSize);
    return value;
});
BENCHMARK_CAPTURE(OnImage, SetU8ById, [](MemoryImage& image, unsigned i) {
    return QSDM_Base::SetImageDataById(kByteConstant, static_cast<unsigned char>(i), &image,
                                       kBlockSize);
});
BENCHMARK_CAPTURE(OnImage, GetU32ById, [](MemoryImage& image, unsigned) {
    unsigned int value = 0;
    QSDM_Base::GetImageDataById(kU32Constant, &value, &image, kBlockSize);
    return value;
});
BENCHMARK_CAPTURE(OnImage, SetU32ById, [](MemoryImage& image, unsigned i) {
    return QSDM_Base::SetImageDataById(kU32Constant, i, &image, kBlockSize);
});
BENCHMARK_CAPTURE(OnImage, GetArrayById, [](MemoryImage& image, unsigned) {
    return QSDM_Base::GetImageDataById(kArrayConstant, bytes, kArrayLength, &image, kBlockSize);
});
BENCHMARK_CAPTURE(OnImage, SetArrayById, [](MemoryImage& image, unsigned i) {
    bytes[0] = static_cast<unsigned char>(i);
    return QSDM_Base::SetImageDataById(kArrayConstant, bytes, kArrayLength, &image, kBlockSize);
});

BENCHMARK_CAPTURE(OnImage, GetU8ByAddress, [](MemoryImage& image, unsigned) {
    unsigned char value = 0;
    QSDM_Base::GetImageData(kByteAddress, &value, &image);
    return value;
});
BENCHMARK_CAPTURE(OnImage, SetU8ByAddress, [](MemoryImage& image, unsigned i) {
    return QSDM_Base::SetImageData(kByteAddress, static_cast<unsigned char>(i), &image);
});
BENCHMARK_CAPTURE(OnImage, GetU32ByAddress, [](MemoryImage& image, unsigned) {
    unsigned int value = 0;
    QSDM_Base::GetImageData(kU32Address, &value, &image);
    return value;
});
BENCHMARK_CAPTURE(OnImage, SetU32ByAddress, [](MemoryImage& image, unsigned i) {
    return QSDM_Base::SetImageData(kU32Address, i, &image);
});
BENCHMARK_CAPTURE(OnImage, GetArrayByAddress, [](MemoryImage& image, unsigned) {
    return QSDM_Base::GetImageData(kArrayAddress, bytes, kArrayLength, &image);
});
BENCHMARK_CAPTURE(OnImage, SetArrayByAddress, [](MemoryImage& image, unsigned i) {
    bytes[0] = static_cast<unsigned char>(i);
    return QSDM_Base::SetImageData(kArrayAddress, bytes, kArrayLength, &image);
});

BENCHMARK_MAIN();
