// vorn-bench-update tcp|serial IMAGE_BYTES [CLOCK_SPEED]: one whole RF-controller update
// (DKW63 procedure) of an image of IMAGE_BYTES against a simulated reader started by this
// process, over TCP/IP loopback or over a pseudo-terminal that the simulator paces at 115200
// baud 8N1. Prints its phases as "name value" lines:
//
//   before_upload_s  from the start to the first package (the procedure's pauses and the
//                    flash loader's start)
//   upload_s         from the first package to the last package's answer
//   after_upload_s   from there until the reader is back (the reboot wait)
//   packages, package_bytes, us_per_package
//   line_limit_s     (serial) the time the line needs for every byte of every request and
//                    answer of the upload at 11,520 bytes per second
//
// CLOCK_SPEED (default 1) runs the program's clock faster, which shortens the procedure's
// pauses and waits only. Exits with 0 when the update succeeded.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "platform/clock.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "sim/simulator.h"
#include "tests/sim/flash_frames.h"
#include "xml/fw_update_records.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kBaud = 115200;
constexpr double kLineBytesPerSecond = kBaud / 10.0;  // 8N1: ten bits per byte
constexpr int kSerialPort = 250;
// Request bytes around a package (header and fields, check bytes) and the answer's bytes.
constexpr std::size_t kRequestOverhead = 12;
constexpr std::size_t kAnswerBytes = 8;

struct Phases {
    Clock::time_point start;
    Clock::time_point uploadStart;
    Clock::time_point uploadEnd;
    int packages = 0;
    int total = 0;
    bool ended = false;
};

// The upload runs from the first package's progress report to the first report after the
// last package's, which follows its answer.
void Observe(void* argument, int, int kind, int current, int total, const char*) {
    auto* phases = static_cast<Phases*>(argument);
    if (phases->ended) {
        return;
    }
    if (kind == FWUPD_CB_PROGRESS && current > 0) {
        if (current == 1) {
            phases->uploadStart = Clock::now();
        }
        phases->packages = current;
        phases->total = total;
    } else if (phases->total > 0 && phases->packages == phases->total) {
        phases->uploadEnd = Clock::now();
        phases->ended = true;
    }
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("vorn-bench-") + name + "-" + std::to_string(::getpid())))
        .string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "tcp") != 0 && std::strcmp(argv[1], "serial") != 0)) {
        std::fputs("usage: vorn-bench-update tcp|serial IMAGE_BYTES [CLOCK_SPEED]\n", stderr);
        return 2;
    }
    const bool serial = std::strcmp(argv[1], "serial") == 0;
    const std::size_t imageSize = std::strtoul(argv[2], nullptr, 10);
    const double clockSpeed = argc > 3 ? std::strtod(argv[3], nullptr) : 1.0;
    const std::string link = TempPath("update-pty");
    const std::string log = TempPath("update-log");

    sim::SimOptions options;
    options.readerType = 54;
    // The simulated reader's own start and reboot as a real reader's take.
    options.loaderStartMs = 20;
    options.rebootMs = serial ? 2000 : 20;
    if (serial) {
        options.ptyLink = link;
        options.baud = kBaud;
        options.frame = "8N1";
        options.paceSerial = true;
    } else {
        options.tcp = true;
    }
    sim::Simulator simulator(options);
    if (const std::string error = simulator.Start(); !error.empty()) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    QSDM_VRXReaderModule module;
    if (serial) {
        ::setenv(("VORN_COM" + std::to_string(kSerialPort)).c_str(), link.c_str(), 1);
        if (module.ConnectSerial(kSerialPort) != 0) {
            std::fputs("serial port did not open\n", stderr);
            return 1;
        }
        module.SetPortParameter("Baud", std::to_string(kBaud).c_str());
        module.SetPortParameter("Frame", "8N1");
    } else if (module.ConnectTcp("127.0.0.1", simulator.endpoints().tcpPort) != 0) {
        std::fputs("no connection\n", stderr);
        return 1;
    }

    const ReaderInfo* info = module.ReadCompleteReaderInfo(kFrameStandard);
    if (info == nullptr) {
        std::fputs("no reader information\n", stderr);
        return 1;
    }
    platform::ClockSpeedScope speed(clockSpeed);
    Phases phases;
    int result = 0;
    int packetLength = 0;
    {
        QSDM_FwUpdModule engine(&module);
        engine.readerInfo = *info;
        engine.settings.ipAddress = "127.0.0.1";
        engine.settings.ipPort = static_cast<std::uint32_t>(simulator.endpoints().tcpPort);
        engine.startMode = FWUPD_MODE_CALLBACK;
        engine.progressCallback = Observe;
        engine.callbackArgument = &phases;
        engine.updateLogPath = log;
        auto part = std::make_unique<FwUpdControllerPart>();
        part->controllerType = kFwControllerRfc;
        part->data = flash_test::TestImage(imageSize);
        part->SetFirmwareVersion("9.9.9");
        FwUpdControllerPart& rfc = *part;
        engine.Parts().emplace(kFwControllerRfc, std::move(part));
        phases.start = Clock::now();
        QSDM_FwUpdModule::UpdateRfc_DKW63(engine, rfc, rfc.data, FlashFlags{});
        result = engine.GetLastError();
        packetLength = engine.packetLength;
    }
    const Clock::time_point end = Clock::now();
    module.Disconnect();
    std::filesystem::remove(log);
    if (result != 0 || !phases.ended) {
        std::fprintf(stderr, "update failed: %d\n", result);
        return 1;
    }
    const double upload = Seconds(phases.uploadStart, phases.uploadEnd);
    std::printf("before_upload_s %.6f\n", Seconds(phases.start, phases.uploadStart));
    std::printf("upload_s %.6f\n", upload);
    std::printf("after_upload_s %.6f\n", Seconds(phases.uploadEnd, end));
    std::printf("packages %d\n", phases.packages);
    std::printf("package_bytes %d\n", packetLength);
    std::printf("us_per_package %.3f\n", upload * 1e6 / phases.packages);
    if (serial) {
        const double wireBytes =
            static_cast<double>(imageSize) +
            static_cast<double>(phases.packages) * (kRequestOverhead + kAnswerBytes);
        std::printf("line_limit_s %.6f\n", wireBytes / kLineBytesPerSecond);
    }
    return 0;
}
