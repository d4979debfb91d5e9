// The platform services on the wizard's busy paths: the Detect page reads seven settings and
// writes the missing ones on every activation, the folder scan matches every name of a
// firmware folder, and every timed wait reads the clock.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/wildcard.h"

namespace {

// The Port keys the Detect page reads; each benchmark writes all seven before timing.
const char* const kPortKeys[] = {"Type", "COM", "RTS", "DTR", "BusAdr", "IPAdr", "IPPort"};

// mkdtemp replaces the XXXXXX in the string's own buffer, so `pattern` then holds the created
// folder; on failure the result is empty.
std::string MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// A second section is written after Port, so each lookup searches a file with more than one
// section; every iteration reads all seven keys.
void BM_IniReadPortSection(benchmark::State& state) {
    const std::string folder = MakeFolder();
    const platform::IniFile ini(folder + "/VORNFlashWizard.ini");
    for (const char* key : kPortKeys) {
        ini.WriteString("Port", key, "10001");
    }
    ini.WriteString("LastPath", "Path", "/home/user/firmware");
    for (auto _ : state) {
        for (const char* key : kPortKeys) {
            benchmark::DoNotOptimize(ini.ReadString("Port", key, "", 20));
        }
    }
    // Removes the folder together with the ini file in it.
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IniReadPortSection);

// The keys already exist, so each iteration rewrites an existing value; value & 0xFF cycles 0 to
// 255, so the value written changes on every iteration, e.g. "255" and then "0".
void BM_IniWrite(benchmark::State& state) {
    const std::string folder = MakeFolder();
    const platform::IniFile ini(folder + "/VORNFlashWizard.ini");
    for (const char* key : kPortKeys) {
        ini.WriteString("Port", key, "1");
    }
    int value = 0;
    for (auto _ : state) {
        ini.WriteString("Port", "BusAdr", std::to_string(value++ & 0xFF));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IniWrite);

// A lower-case name that ends in the pattern, an unrelated name, and an upper-case name with an
// extra ".bak" after it.
void BM_WildcardFirmwareName(benchmark::State& state) {
    const std::string names[] = {"LR2500_V2.03.01.vorn.fw.xml", "readme.txt",
                                 "MR200-A_V1.10.00.VORN.FW.XML.bak"};
    for (auto _ : state) {
        for (const std::string& name : names) {
            benchmark::DoNotOptimize(platform::MatchesWildcard(name, "*.vorn.fw.xml"));
        }
    }
}
BENCHMARK(BM_WildcardFirmwareName);

void BM_ClockTick(benchmark::State& state) {
    for (auto _ : state) {
        // One clock read per iteration, the cost that each timed wait pays.
        benchmark::DoNotOptimize(platform::Clock::TickCount());
    }
}
BENCHMARK(BM_ClockTick);

}  // namespace

BENCHMARK_MAIN();
