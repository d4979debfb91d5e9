// After a reset command a USB reader leaves the bus for a while; the reader object waits
// until it is back, so that the next command reaches it. The wait runs on the program clock,
// which the test speeds up.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "reader/qsusb.h"
#include "sim/simulator.h"
#include "tests/reader/test_reader.h"

namespace {

class ResetWaitTest : public ::testing::TestWithParam<std::uint8_t> {
protected:
    void SetUp() override {
        char folder[] = "/tmp/vorn-reset-wait-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        busFolder_ = folder;
        ASSERT_EQ(::chmod(folder, 0700), 0);
        ::setenv("VORN_USB_BUS", folder, 1);
    }
    void TearDown() override {
        if (device_ > 0) {
            QSUSB_CloseDevice(device_);
        }
        simulator_.reset();
        std::filesystem::remove_all(busFolder_);
    }

    std::string busFolder_;
    std::unique_ptr<sim::Simulator> simulator_;
    int device_ = 0;
};

TEST_P(ResetWaitTest, TheNextCommandReachesTheReaderThatCameBack) {
    sim::SimOptions options;
    options.readerType = 42;
    options.usbBus = busFolder_;
    options.rebootMs = 300;
    simulator_ = std::make_unique<sim::Simulator>(options);
    ASSERT_EQ(simulator_->Start(), "");
    device_ = QSUSB_OpenDevice(options.deviceId);
    ASSERT_GT(device_, 0);
    TestReader reader;
    ASSERT_EQ(reader.AttachLibraryReader(device_), 0);

    const platform::ClockSpeedScope fast(10);
    EXPECT_EQ(reader.ExecuteCommand(GetParam()), 0);
    EXPECT_EQ(simulator_->RestartCount(), 1);
    EXPECT_EQ(reader.ExecuteCommand(0x52), 0);
}

INSTANTIATE_TEST_SUITE_P(CpuAndSystemReset, ResetWaitTest, ::testing::Values(0x63, 0x64),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) {
                             return info.param == 0x63 ? "CpuReset" : "SystemReset";
                         });

}  // namespace
