// Flash procedures against a simulated reader in the test process: the reader started on the
// transport a test names (TCP/IP, a pseudo-terminal as serial port, the simulated USB bus),
// the application's reader object connected and identified, an engine over it in callback
// mode with a recording callback, a scripted user interface and an update log, the firmware
// file's RF-controller part, and the clock sped up so that no test waits for the real
// pauses and time limits.
//
// Thread-safety: one test at a time (the fixture sets process-wide environment variables).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "sim/simulator.h"
#include "tests/fwupdate/test_engine.h"
#include "tests/platform/temp_folder.h"
#include "tests/sim/flash_frames.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_records.h"

namespace flash_fixture {

using Bytes = std::vector<std::uint8_t>;

enum class Transport { kTcp, kSerial, kUsb };

inline const char* TransportName(Transport transport) {
    switch (transport) {
        case Transport::kTcp:
            return "TCP";
        case Transport::kSerial:
            return "serial";
        case Transport::kUsb:
            return "USB";
    }
    return "?";
}

// How fast the program's clock runs against the simulator's real-time outages. Serial ports
// wait a real port time-out for every unanswered probe, so they run slower and the reader
// there returns before the first probe. On TCP/IP and USB a request on a connection that stays
// open through a reboot waits in it until the reader is back, whenever it comes; the real port
// time-out of such a wait only bounds a simulator that never returns.
struct Timing {
    double speed;
    int loaderStartMs;
    int rebootMs;
};

inline Timing TimingOf(Transport transport) {
    switch (transport) {
        case Transport::kSerial:
            return {10, 50, 50};
        case Transport::kTcp:
            return {50, 15, 10};
        case Transport::kUsb:
            return {50, 100, 100};
    }
    return {};
}

// Bytes that differ from package to package, so a package out of place shows.
inline Bytes TestImage(std::size_t size) {
    return flash_test::TestImage(size);
}

class FlashProcedureTest : public ::testing::Test {
protected:
    // The serial port number that the tests point at the simulated reader.
    static constexpr int kSerialPort = 42;
    static constexpr std::uint32_t kDeviceId = 0x00012345;

    void SetUp() override {
        ::setenv("VORN_USB_BUS", folder_.Path().c_str(), 1);
        // The end of a run beeps; a test stays quiet.
        previousTone_ = platform::SetToneHandler([](unsigned, unsigned) {});
    }
    void TearDown() override {
        if (module_.GetPortType() != kPortNone) {
            module_.Disconnect();
        }
        simulator_.reset();
        ::unsetenv(serialVariable_.c_str());
        ::unsetenv("VORN_USB_BUS");
        platform::SetToneHandler(previousTone_);
    }
    // Back to a fresh engine without a reader, for the next case of a table.
    void NextCase() {
        TearDown();
        calls_.clear();
        engine_.Parts().clear();
        engine_.UpdateList().clear();
        engine_.runFailed = false;
        engine_.SetLastError(0);
        engine_.cancelRequested = false;
        SetUp();
    }

    sim::SimOptions Options(std::uint32_t readerType, Transport transport) {
        transport_ = transport;
        timing_ = TimingOf(transport);
        sim::SimOptions options;
        options.readerType = readerType;
        options.deviceId = kDeviceId;
        options.loaderStartMs = timing_.loaderStartMs;
        options.rebootMs = timing_.rebootMs;
        options.busRebootMs = timing_.rebootMs;
        options.loaderTimeoutMs = 500;
        options.captureDir = folder_.File("capture");
        switch (transport) {
            case Transport::kTcp:
                options.tcp = true;
                break;
            case Transport::kSerial:
                options.ptyLink = folder_.File("reader");
                break;
            case Transport::kUsb:
                options.usbBus = folder_.Path();
                break;
        }
        return options;
    }

    // Starts the simulated reader, connects and (unless told otherwise) identifies it, and
    // readies the engine.
    void Start(const sim::SimOptions& options, bool identify = true) {
        simulator_ = std::make_unique<sim::Simulator>(options);
        ASSERT_EQ(simulator_->Start(), "");
        int connected = 0;
        switch (transport_) {
            case Transport::kTcp:
                connected = module_.ConnectTcp("127.0.0.1", simulator_->endpoints().tcpPort);
                break;
            case Transport::kSerial:
                // The pseudo-terminal, or the network serial port when the reader serves one.
                ::setenv(serialVariable_.c_str(),
                         options.rfc2217 ? ("rfc2217://127.0.0.1:" +
                                            std::to_string(simulator_->endpoints().rfc2217Port))
                                               .c_str()
                                         : options.ptyLink.c_str(),
                         1);
                connected = module_.ConnectSerial(kSerialPort);
                break;
            case Transport::kUsb:
                connected = module_.ConnectUsb(kDeviceId);
                break;
        }
        ASSERT_EQ(connected, 0);
        if (identify) {
            const ReaderInfo* info = module_.ReadCompleteReaderInfo(kFrameStandard);
            ASSERT_NE(info, nullptr);
            engine_.readerInfo = *info;
        }
        engine_.settings.ipAddress = "127.0.0.1";
        engine_.settings.ipPort = static_cast<std::uint32_t>(simulator_->endpoints().tcpPort);
        engine_.settings.comPort = kSerialPort;
        engine_.startMode = FWUPD_MODE_CALLBACK;
        engine_.progressCallback = &Record;
        engine_.callbackArgument = this;
        engine_.mainDialog = std::make_unique<fixture::ScriptedUserInterface>(shown_);
        engine_.updateLogPath = folder_.File("update.log");
    }
    void Start(std::uint32_t readerType, Transport transport) {
        Start(Options(readerType, transport));
    }

    // The file's RF-controller part (or a part of `controllerType`).
    FwUpdControllerPart& AddPart(const Bytes& image, const char* version = "1.2.3",
                                 std::uint32_t controllerType = kFwControllerRfc) {
        auto part = std::make_unique<FwUpdControllerPart>();
        part->controllerType = controllerType;
        part->data = image;
        part->SetFirmwareVersion(version);
        FwUpdControllerPart& added = *part;
        engine_.Parts().emplace(controllerType, std::move(part));
        engine_.UpdateList().push_back(controllerType);
        return added;
    }

    // Runs `procedure` on the file's first part of `controllerType` (a part that the file does
    // not hold when it has none) as the sequencer does, with the fast clock; returns the engine's
    // last error.
    int Run(FlashProcedure procedure, std::uint32_t controllerType = kFwControllerRfc) {
        const auto found = engine_.Parts().find(controllerType);
        FwUpdControllerPart absent;
        absent.controllerType = controllerType;
        FwUpdControllerPart& part = found != engine_.Parts().end() ? *found->second : absent;
        const FlashFlags flags{engine_.noResetInBetween, engine_.currentPartHasBank,
                               static_cast<std::uint32_t>(engine_.currentBank)};
        platform::ClockSpeedScope fast(timing_.speed);
        procedure(engine_, part, part.data, flags);
        return engine_.GetLastError();
    }

    // Everything the callback received as text, in one string.
    std::string Texts() const {
        std::string texts;
        for (const fixture::CallbackCall& call : calls_) {
            texts += call.text;
        }
        return texts;
    }
    std::string Log() const { return folder_.Read("update.log"); }

    // The flash-loader requests since the loader started, one function or all.
    std::vector<sim::FlashRequest> Requests(int function = -1) const {
        std::vector<sim::FlashRequest> requests;
        for (const sim::FlashRequest& request : simulator_->FlashRequests()) {
            if (function < 0 || request.function == function) {
                requests.push_back(request);
            }
        }
        return requests;
    }

    // True once the reader has rebooted and answers 0x65 with `version` on the connection the
    // procedure left.
    bool BackWithVersion(const sim::FirmwareVersion& version) {
        if (!flash_test::Eventually([&] { return simulator_->Online(); })) {
            return false;
        }
        if (module_.ExecuteCommand(0x65) != 0) {
            return false;
        }
        sim::FirmwareVersion running{};
        module_.GetDataById(protocol_data::kSoftwareVersion, running.data(),
                            static_cast<int>(running.size()));
        return running == version;
    }

    // Called with every package report of the callback.
    std::function<void(int current)> onPackage_;
    // Called with every call of the callback, once it is recorded.
    std::function<void(const fixture::CallbackCall& call)> onReport_;

    TempFolder folder_;
    Transport transport_ = Transport::kTcp;
    Timing timing_{};
    std::string serialVariable_ = "VORN_COM" + std::to_string(kSerialPort);
    std::unique_ptr<sim::Simulator> simulator_;
    QSDM_VRXReaderModule module_;
    QSDM_FwUpdModule engine_{&module_};
    std::vector<fixture::CallbackCall> calls_;
    std::shared_ptr<fixture::UserInterfaceRecord> shown_ =
        std::make_shared<fixture::UserInterfaceRecord>();

private:
    platform::ToneHandler previousTone_;

    static void Record(void* argument, int errorCode, int kind, int current, int total,
                       const char* text) {
        auto* test = static_cast<FlashProcedureTest*>(argument);
        fixture::RecordCallback(&test->calls_, errorCode, kind, current, total, text);
        if (kind == FWUPD_CB_PROGRESS && test->onPackage_) {
            test->onPackage_(current);
        }
        if (test->onReport_) {
            test->onReport_(test->calls_.back());
        }
    }
};

}  // namespace flash_fixture
