// Cost of the namespace step of setting a reader type: filling a namespace from the largest
// table of the dispatch, and from the tables the update road reads first.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "namespace/namespace_dispatch.h"

namespace {

const NamespaceTable& LargestTable() {
    const auto dispatch = NamespaceDispatch();
    return *std::ranges::max_element(dispatch, {}, [](const NamespaceDispatchEntry& entry) {
                return entry.table->rows.size();
            })->table;
}

void BM_FillLargestNamespace(benchmark::State& state) {
    const NamespaceTable& table = LargestTable();
    state.SetLabel(std::string(table.builder));
    ParameterNamespace parameterNamespace;
    for (auto _ : state) {
        FillNamespace(parameterNamespace, table);
        benchmark::DoNotOptimize(parameterNamespace);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.rows.size()));
}
BENCHMARK(BM_FillLargestNamespace);

// Setting a reader type after another one, as a detection of a second reader does.
void BM_SetReaderTypeNamespace(benchmark::State& state) {
    const auto readerType = static_cast<std::uint32_t>(state.range(0));
    ParameterNamespace parameterNamespace;
    for (auto _ : state) {
        BuildNamespaceForReaderType(parameterNamespace, readerType);
        benchmark::DoNotOptimize(parameterNamespace);
    }
}
BENCHMARK(BM_SetReaderTypeNamespace)->Arg(42)->Arg(92)->Arg(93);

}  // namespace

BENCHMARK_MAIN();
