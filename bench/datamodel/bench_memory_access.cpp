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

MemoryImage ConfigurationImage() {
    return MemoryImage(4096);
}

void BM_GetU8ById(benchmark::State& state) {
    const MemoryImage image = ConfigurationImage();
    unsigned char value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QSDM_Base::GetImageDataById(kByteConstant, &value, &image, kBlockSize));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetU8ById);

void BM_SetU8ById(benchmark::State& state) {
    MemoryImage image = ConfigurationImage();
    unsigned char value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QSDM_Base::SetImageDataById(kByteConstant, value++, &image, kBlockSize));
    }
}
BENCHMARK(BM_SetU8ById);

void BM_GetU32ById(benchmark::State& state) {
    const MemoryImage image = ConfigurationImage();
    unsigned int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QSDM_Base::GetImageDataById(kU32Constant, &value, &image, kBlockSize));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetU32ById);

void BM_SetU32ById(benchmark::State& state) {
    MemoryImage image = ConfigurationImage();
    unsigned int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QSDM_Base::SetImageDataById(kU32Constant, value++, &image, kBlockSize));
    }
}
BENCHMARK(BM_SetU32ById);

void BM_GetArrayById(benchmark::State& state) {
    const MemoryImage image = ConfigurationImage();
    unsigned char bytes[kArrayLength];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QSDM_Base::GetImageDataById(kArrayConstant, bytes, kArrayLength, &image, kBlockSize));
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_GetArrayById);

void BM_SetArrayById(benchmark::State& state) {
    MemoryImage image = ConfigurationImage();
    unsigned char bytes[kArrayLength] = {};
    for (auto _ : state) {
        ++bytes[0];
        benchmark::DoNotOptimize(
            QSDM_Base::SetImageDataById(kArrayConstant, bytes, kArrayLength, &image, kBlockSize));
    }
}
BENCHMARK(BM_SetArrayById);

void BM_GetU8ByAddress(benchmark::State& state) {
    const MemoryImage image = ConfigurationImage();
    unsigned char value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QSDM_Base::GetImageData(kByteAddress, &value, &image));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetU8ByAddress);

void BM_SetU8ByAddress(benchmark::State& state) {
    MemoryImage image = ConfigurationImage();
    unsigned char value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QSDM_Base::SetImageData(kByteAddress, value++, &image));
    }
}
BENCHMARK(BM_SetU8ByAddress);

void BM_GetU32ByAddress(benchmark::State& state) {
    const MemoryImage image = ConfigurationImage();
    unsigned int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QSDM_Base::GetImageData(kU32Address, &value, &image));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_GetU32ByAddress);

void BM_SetU32ByAddress(benchmark::State& state) {
    MemoryImage image = ConfigurationImage();
    unsigned int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QSDM_Base::SetImageData(kU32Address, value++, &image));
    }
}
BENCHMARK(BM_SetU32ByAddress);

void BM_GetArrayByAddress(benchmark::State& state) {
    const MemoryImage image = ConfigurationImage();
    unsigned char bytes[kArrayLength];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QSDM_Base::GetImageData(kArrayAddress, bytes, kArrayLength, &image));
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_GetArrayByAddress);

void BM_SetArrayByAddress(benchmark::State& state) {
    MemoryImage image = ConfigurationImage();
    unsigned char bytes[kArrayLength] = {};
    for (auto _ : state) {
        ++bytes[0];
        benchmark::DoNotOptimize(
            QSDM_Base::SetImageData(kArrayAddress, bytes, kArrayLength, &image));
    }
}
BENCHMARK(BM_SetArrayByAddress);

}  // namespace

BENCHMARK_MAIN();
