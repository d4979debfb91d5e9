// Image bytes per second through the simulated reader's flash loader (activation and upload,
// packages of 256 bytes as the serial procedures send them): over TCP/IP, over a
// pseudo-terminal as fast as it goes, and over a pseudo-terminal paced at 115200 baud 8N1,
// side by side with the limit of that line (11520 bytes per second, frames and answers
// included in what it must carry).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsvrx.h"
#include "sim/simulator.h"
#include "tests/sim/flash_frames.h"

namespace {

constexpr std::size_t kPackage = 256;
constexpr long kPacedBaud = 115200;

// Uploads `imageSize` bytes per iteration through the reader object on `port`.
void Upload(benchmark::State& state, int port, std::size_t imageSize) {
    const int reader = QSVRX_NewReader(port);
    const flash_test::Bytes image = flash_test::TestImage(imageSize);
    if (QSVRX_0x55_StartFlashLoaderEx(reader, flash_test::kAnyBus) != 0) {
        state.SkipWithError("0x55 failed");
    }
    for (auto _ : state) {
        if (!flash_test::Activate(reader).ok() ||
            !flash_test::UploadImage(reader, image, kPackage, true).ok()) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    QSVRX_DeleteReader(reader);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * imageSize));
}

sim::SimOptions LoaderOptions() {
    sim::SimOptions options;
    options.readerType = 50;  // keeps TCP/IP and serial lines through the loader's start
    options.packetLength = kPackage;
    return options;
}

void BM_UploadTcp(benchmark::State& state) {
    sim::SimOptions options = LoaderOptions();
    options.tcp = true;
    sim::Simulator simulator(options);
    if (!simulator.Start().empty()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    const int socket = QSTCP_Connect("127.0.0.1", simulator.endpoints().tcpPort);
    Upload(state, socket, 64 * 1024);
    QSTCP_DisConnect(socket);
}

void UploadPty(benchmark::State& state, bool paced, std::size_t imageSize) {
    const std::string link = (std::filesystem::temp_directory_path() /
                              ("vorn-bench-flash-" + std::to_string(::getpid())))
                                 .string();
    sim::SimOptions options = LoaderOptions();
    options.ptyLink = link;
    options.baud = kPacedBaud;
    options.frame = "8N1";
    options.paceSerial = paced;
    sim::Simulator simulator(options);
    if (!simulator.Start().empty()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    ::setenv("VORN_COM251", link.c_str(), 1);
    const int port = QSCOM_OpenPort("251");
    QSCOM_SetPortPara(port, "Baud", std::to_string(kPacedBaud).c_str());
    QSCOM_SetPortPara(port, "Frame", "8N1");
    Upload(state, port, imageSize);
    QSCOM_ClosePort(port);
    ::unsetenv("VORN_COM251");
    if (paced) {
        state.counters["line_limit_bytes_per_second"] = kPacedBaud / 10.0;
    }
}

void BM_UploadPty(benchmark::State& state) {
    UploadPty(state, false, 64 * 1024);
}

void BM_UploadPtyPaced115200(benchmark::State& state) {
    UploadPty(state, true, 4 * 1024);
}

BENCHMARK(BM_UploadTcp)->UseRealTime();
BENCHMARK(BM_UploadPty)->UseRealTime();
BENCHMARK(BM_UploadPtyPaced115200)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
