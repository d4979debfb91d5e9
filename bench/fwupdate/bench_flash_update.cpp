// A whole RF-controller update (DKW63 procedure, 256 KiB image) against the simulated reader:
//
// - on a pseudo-terminal that the simulator paces at 115200 baud 8N1, the time of the upload
//   (from the activation's answer to the last package's answer) against the line's limit for
//   the same frames: every byte of every request and answer, at 11,520 bytes per second;
// - over TCP/IP loopback, the upload's cost per package against a bare round trip of the same
//   frames through the reader protocol library.
//
// The program's clock runs fast, so that the procedure's fixed pauses before and after the
// upload do not count; the upload itself has none.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_loader_frame.h"
#include "platform/clock.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/qsvrx.h"
#include "sim/simulator.h"
#include "tests/sim/flash_frames.h"
#include "xml/fw_update_records.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kImageSize = 256 * 1024;
constexpr long kPacedBaud = 115200;
// 8N1: a start bit, eight data bits and a stop bit per byte.
constexpr double kLineBytesPerSecond = kPacedBaud / 10.0;
constexpr int kSerialPort = 250;
// Request bytes around a package: header and fields (10) and the check bytes (2); the
// answer is a frame of 8 bytes.
constexpr std::size_t kRequestOverhead = 12;
constexpr std::size_t kAnswerBytes = 8;

// When the upload began and ended, as the callback saw it.
struct UploadTimes {
    Clock::time_point start;
    Clock::time_point end;
    int packages = 0;
    bool uploading = false;
};

void Observe(void* argument, int, int kind, int current, int, const char*) {
    auto* times = static_cast<UploadTimes*>(argument);
    if (kind == FWUPD_CB_START) {
        times->start = Clock::now();
        times->uploading = true;
    } else if (kind == FWUPD_CB_PROGRESS) {
        times->packages = current;
    } else if (kind == FWUPD_CB_TEXT && times->uploading && times->packages > 0) {
        // The upload step's outcome: the last package has its answer.
        times->end = Clock::now();
        times->uploading = false;
    }
}

// One DKW63 update of `image` through `module`; false when it did not succeed.
bool Update(QSDM_VRXReaderModule& module, const sim::Simulator& simulator,
            const std::vector<std::uint8_t>& image, const std::string& logPath,
            UploadTimes& times) {
    QSDM_FwUpdModule engine(&module);
    const ReaderInfo* info = module.ReadCompleteReaderInfo(kFrameStandard);
    if (info == nullptr) {
        return false;
    }
    engine.readerInfo = *info;
    engine.settings.ipAddress = "127.0.0.1";
    engine.settings.ipPort = static_cast<std::uint32_t>(simulator.endpoints().tcpPort);
    engine.startMode = FWUPD_MODE_CALLBACK;
    engine.progressCallback = Observe;
    engine.callbackArgument = &times;
    engine.updateLogPath = logPath;
    auto part = std::make_unique<FwUpdControllerPart>();
    part->controllerType = kFwControllerRfc;
    part->data = image;
    part->SetFirmwareVersion("9.9.9");
    FwUpdControllerPart& rfc = *part;
    engine.Parts().emplace(kFwControllerRfc, std::move(part));
    times = {};
    QSDM_FwUpdModule::UpdateRfc_DKW63(engine, rfc, rfc.data, FlashFlags{});
    return engine.GetLastError() == 0 && times.end > times.start;
}

sim::SimOptions UpdateOptions() {
    sim::SimOptions options;
    options.readerType = 54;
    options.loaderStartMs = 20;
    options.rebootMs = 20;
    return options;
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("vorn-bench-") + name + "-" + std::to_string(::getpid())))
        .string();
}

void BM_UpdateSerialPaced115200(benchmark::State& state) {
    const std::string link = TempPath("update-pty");
    const std::string log = TempPath("update-log");
    sim::SimOptions options = UpdateOptions();
    options.ptyLink = link;
    options.baud = kPacedBaud;
    options.frame = "8N1";
    options.paceSerial = true;
    sim::Simulator simulator(options);
    if (!simulator.Start().empty()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    ::setenv(("VORN_COM" + std::to_string(kSerialPort)).c_str(), link.c_str(), 1);
    QSDM_VRXReaderModule module;
    if (module.ConnectSerial(kSerialPort) != 0) {
        state.SkipWithError("serial port did not open");
        return;
    }
    module.SetPortParameter("Baud", std::to_string(kPacedBaud).c_str());
    module.SetPortParameter("Frame", "8N1");
    // Slow enough that the reader is back before the first probe after the reset.
    platform::ClockSpeedScope fast(10);
    const auto image = flash_test::TestImage(kImageSize);
    UploadTimes times;
    double seconds = 0;
    std::size_t wireBytes = 0;
    for (auto _ : state) {
        if (!Update(module, simulator, image, log, times)) {
            state.SkipWithError("update failed");
            break;
        }
        seconds += std::chrono::duration<double>(times.end - times.start).count();
        wireBytes += kImageSize +
                     static_cast<std::size_t>(times.packages) * (kRequestOverhead + kAnswerBytes);
    }
    module.Disconnect();
    ::unsetenv(("VORN_COM" + std::to_string(kSerialPort)).c_str());
    std::filesystem::remove(log);
    if (state.iterations() > 0 && seconds > 0) {
        const double limit = static_cast<double>(wireBytes) / kLineBytesPerSecond;
        state.counters["upload_s"] = seconds / static_cast<double>(state.iterations());
        state.counters["line_limit_s"] = limit / static_cast<double>(state.iterations());
        state.counters["share_of_line_limit"] = limit / seconds;
    }
}

// A simulated reader on TCP/IP and the reader object connected to it, as an update connects.
class TcpReader {
public:
    explicit TcpReader(sim::SimOptions options) : simulator_(WithTcp(std::move(options))) {}
    ~TcpReader() { module_.Disconnect(); }

    // False (and the benchmark skipped) when the reader cannot be reached.
    bool Connect(benchmark::State& state) {
        if (!simulator_.Start().empty()) {
            state.SkipWithError("simulator did not start");
            return false;
        }
        if (module_.ConnectTcp("127.0.0.1", simulator_.endpoints().tcpPort) != 0) {
            state.SkipWithError("no connection");
            return false;
        }
        return true;
    }
    sim::Simulator& simulator() { return simulator_; }
    QSDM_VRXReaderModule& module() { return module_; }

private:
    static sim::SimOptions WithTcp(sim::SimOptions options) {
        options.tcp = true;
        return options;
    }

    sim::Simulator simulator_;
    QSDM_VRXReaderModule module_;
};

void BM_UpdateTcpPerPackage(benchmark::State& state) {
    const std::string log = TempPath("update-log-tcp");
    TcpReader reader(UpdateOptions());
    if (!reader.Connect(state)) {
        return;
    }
    QSDM_VRXReaderModule& module = reader.module();
    const sim::Simulator& simulator = reader.simulator();
    platform::ClockSpeedScope fast(200);
    const auto image = flash_test::TestImage(kImageSize);
    UploadTimes times;
    double seconds = 0;
    int packages = 0;
    for (auto _ : state) {
        if (!Update(module, simulator, image, log, times)) {
            state.SkipWithError("update failed");
            break;
        }
        seconds += std::chrono::duration<double>(times.end - times.start).count();
        packages += times.packages;
    }
    std::filesystem::remove(log);
    if (packages > 0) {
        state.counters["us_per_package"] = seconds * 1e6 / packages;
    }
}

// The same frames sent bare, each built into one buffer and sent through the reader protocol
// library, with nothing around them.
void BM_BareRoundTripTcpPerPackage(benchmark::State& state) {
    sim::SimOptions options = UpdateOptions();
    options.readerType = 50;  // keeps its socket when the loader starts
    TcpReader connection(options);
    if (!connection.Connect(state)) {
        return;
    }
    const int reader = connection.module().GetReaderHandle();
    // As during the procedure's upload.
    QSVRX_SetReaderPara(reader, "LOGPROT", "0");
    QSVRX_0x55_StartFlashLoaderEx(reader, flash_test::kAnyBus);
    const auto image = flash_test::TestImage(kImageSize);
    constexpr std::size_t kPackage = 1024;
    std::vector<std::uint8_t> frame;
    std::vector<std::uint8_t> reply(kFrameReplyCapacity);
    auto send = [&] {
        return QSVRX_SendTransparent(reader, frame.data(), static_cast<int>(frame.size()),
                                     reply.data(), kFrameReplyCapacity, 1, 0) > 0 &&
               reply[5] == 0;
    };
    double seconds = 0;
    int packages = 0;
    for (auto _ : state) {
        BuildFlashLoaderFrame(frame, flash_test::kAnyBus, FLASH_TARGET_RFC,
                              FLASH_FN_ACTIVATE_UPLOAD, kNoPackageFields);
        if (!send()) {
            state.SkipWithError("activation failed");
            break;
        }
        const auto start = Clock::now();
        for (std::size_t offset = 0; offset < image.size(); offset += kPackage) {
            const bool more = offset + kPackage < image.size();
            BuildUploadFrame(frame, flash_test::kAnyBus, FLASH_TARGET_RFC, more, 0,
                             std::span(image).subspan(offset, kPackage));
            if (!send()) {
                state.SkipWithError("upload failed");
                break;
            }
            ++packages;
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (packages > 0) {
        state.counters["us_per_package"] = seconds * 1e6 / packages;
    }
}

BENCHMARK(BM_UpdateSerialPaced115200)->UseRealTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_UpdateTcpPerPackage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRoundTripTcpPerPackage)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
