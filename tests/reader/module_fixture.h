// Reader modules against simulated readers that run in the test process: a private folder
// for the simulated USB bus and pseudo-terminal links, a serial port number pointed at a
// simulated serial port, and the simulated reader started on the transports a test names.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <string>

#include "reader/qsdm_vrx_reader_module.h"
#include "sim/simulator.h"
#include "tests/maker/sim_fixture.h"

namespace reader_test {

// Points serial port `number` at `path` (the setting VORN_COM<number>) for the guard's life.
class SerialPortSetting {
public:
    SerialPortSetting(int number, const std::string& path)
        : name_("VORN_COM" + std::to_string(number)) {
        ::setenv(name_.c_str(), path.c_str(), 1);
    }
    ~SerialPortSetting() { ::unsetenv(name_.c_str()); }
    SerialPortSetting(const SerialPortSetting&) = delete;
    SerialPortSetting& operator=(const SerialPortSetting&) = delete;

private:
    std::string name_;
};

enum class Transport { kTcp, kPty, kRfc2217, kUsb };

class ModuleTest : public ::testing::Test {
protected:
    // The serial port number that the tests point at the simulated reader.
    static constexpr int kSerialPort = 42;

    void SetUp() override { ::setenv("VORN_USB_BUS", folder_.path().c_str(), 1); }
    void TearDown() override {
        if (module_.GetPortType() != kPortNone) {
            module_.Disconnect();
        }
        serialPort_.reset();
        simulator_.reset();
        ::unsetenv("VORN_USB_BUS");
    }

    sim::SimOptions Options(std::uint32_t readerType) const {
        sim::SimOptions options;
        options.readerType = readerType;
        options.rebootMs = 300;
        return options;
    }

    // Starts the simulated reader of `options` on `transport`; a serial transport is reached
    // through kSerialPort.
    sim::Simulator& Start(sim::SimOptions options, Transport transport) {
        switch (transport) {
            case Transport::kTcp:
                options.tcp = true;
                break;
            case Transport::kPty:
                options.ptyLink = folder_ / "reader";
                break;
            case Transport::kRfc2217:
                options.rfc2217 = true;
                break;
            case Transport::kUsb:
                options.usbBus = folder_.path();
                break;
        }
        simulator_ = std::make_unique<sim::Simulator>(options);
        EXPECT_EQ(simulator_->Start(), "");
        if (transport == Transport::kPty) {
            serialPort_ = std::make_unique<SerialPortSetting>(kSerialPort, options.ptyLink);
        } else if (transport == Transport::kRfc2217) {
            const int port = simulator_->endpoints().rfc2217Port;
            serialPort_ = std::make_unique<SerialPortSetting>(
                kSerialPort, "rfc2217://127.0.0.1:" + std::to_string(port));
        }
        return *simulator_;
    }

    // Connects `module` to the simulated reader on `transport`.
    int Connect(QSDM_VRXReaderModule& module, Transport transport) {
        switch (transport) {
            case Transport::kTcp:
                return module.ConnectTcp("127.0.0.1", simulator_->endpoints().tcpPort);
            case Transport::kUsb:
                return module.ConnectUsb(simulator_->options().deviceId);
            case Transport::kPty:
            case Transport::kRfc2217:
                break;
        }
        return module.ConnectSerial(kSerialPort);
    }

    std::string Parameter(const char* key) {
        std::string value;
        EXPECT_GE(module_.GetPortParameter(key, value), 0) << key;
        return value;
    }

    vorn_test::TempFolder folder_;
    std::unique_ptr<sim::Simulator> simulator_;
    std::unique_ptr<SerialPortSetting> serialPort_;
    QSDM_VRXReaderModule module_;
};

}  // namespace reader_test
