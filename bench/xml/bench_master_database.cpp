// Loading the shipped reader master database, as the Detect page does each time it becomes
// current, and writing the same content back through the database's own writer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "datamodel/program_keys.h"
#include "xml/master_database.h"

namespace {

void BM_ReadShippedDatabase(benchmark::State& state) {
    // One database object is reused, so each iteration reads into a map that is already filled.
    QSRD_XmlParser_ReaderMasterDatabase database;
    for (auto _ : state) {
        const int result = database.ReadDocument(VORN_SHIPPED_MASTER_DATABASE, "", "",
                                                 program_keys::MasterDatabaseKey());
        if (result != 0) {
            state.SkipWithError("the shipped database does not verify");
            // Stops at the first failure instead of timing repeated failures.
            break;
        }
        // Keeps the read from being optimised away by using the size of the resulting reader map.
        benchmark::DoNotOptimize(database.ReaderMap.size());
    }
}
BENCHMARK(BM_ReadShippedDatabase)->Unit(benchmark::kMicrosecond);

void BM_WriteShippedDatabase(benchmark::State& state) {
    // The database is read once before timing, so only the write is measured.
    QSRD_XmlParser_ReaderMasterDatabase database;
    if (database.ReadDocument(VORN_SHIPPED_MASTER_DATABASE, "", "",
                              program_keys::MasterDatabaseKey()) != 0) {
        state.SkipWithError("the shipped database does not verify");
        return;
    }
    // The process ID in the file name keeps parallel runs from writing the same file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("bench-master-database-" + std::to_string(::getpid()) + ".xml"))
                                 .string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            database.WriteDocument(file, "", "", program_keys::MasterDatabaseKey()));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_WriteShippedDatabase)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
