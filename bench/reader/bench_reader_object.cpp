// The reader object's work around a command, without the reader: applying a reader type (which
// refills the parameter namespace), storing an all-pages reader-information answer, and a
// named parameter write into the configuration image.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "reader/qsdm_vrx_reader.h"

namespace {

void SetReaderType(benchmark::State& state) {
    QSDM_VRXReader reader;
    const auto type = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.SetReaderType(type));
    }
}
BENCHMARK(SetReaderType)->Arg(93)->Arg(13);

// An answer with every page a reader of type 93 has.
std::vector<std::uint8_t> AllPagesAnswer() {
    std::vector<std::uint8_t> answer{0};
    for (std::uint8_t page : kReaderInfoPages) {
        answer.push_back(page);
        std::vector<std::uint8_t> data(kReaderInfoPageSize, 0x11);
        if (page == 0x00) {
            data[4] = 93;
            data[14] = 0;
        }
        answer.insert(answer.end(), data.begin(), data.end());
        ++answer[0];
    }
    return answer;
}

void StoreAllReaderInfoPages(benchmark::State& state) {
    QSDM_VRXReader reader;
    const std::vector<std::uint8_t> answer = AllPagesAnswer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.StoreReaderInfo(0xFF, answer));
    }
}
BENCHMARK(StoreAllReaderInfoPages);

void SetNamedParameter(benchmark::State& state) {
    QSDM_VRXReader reader;
    reader.SetReaderType(93);
    std::uint32_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.SetNamedParameter("AirInterface.TimeLimit", ++value, false));
    }
}
BENCHMARK(SetNamedParameter);

}  // namespace

BENCHMARK_MAIN();
