// The simulated flash loader of the long-range readers that write their flash after the upload,
// the SVE.JOTA module banks on the RF-controller target, and the capture that keeps every image
// of a run: driven with raw frames through the reader protocol library over TCP/IP.
#include <gtest/gtest.h>

#include <string>

#include "sim/flash_capture.h"
#include "tests/maker/sim_fixture.h"
#include "tests/sim/flash_frames.h"

namespace {

using flash_test::Bytes;
using flash_test::kAnyBus;
using flash_test::Reply;

// The bytes after the function of an SVE.JOTA activation: bank 2, version 1.0.0.
const Bytes kJotaBank2 = {0x01, 0x00, 0x02, 0x01, 0x01, 0x00, 0x00};

class LoaderForms : public ::testing::Test {
protected:
    void TearDown() override {
        if (socket_ > 0) {
            QSTCP_DisConnect(socket_);
        }
    }
    void Start(sim::SimOptions options) {
        options.captureDir = capture_ / "images";
        options.rebootMs = 50;
        simulator_ = vorn_test::StartSimulator(options);
        socket_ = flash_test::ConnectTcp(simulator_->endpoints().tcpPort);
        ASSERT_GT(socket_, 0);
        reader_.AttachPort(socket_);
    }
    std::string Captured(const std::string& name) const {
        return vorn_test::ReadFile(capture_ / ("images/" + name));
    }
    // Reader-information page 0x05: 0, or what failed.
    int ReadPage5() {
        unsigned char page[QSVRX_MAX_READER_INFO] = {};
        return QSVRX_0x66_ReaderInfo(reader_, kAnyBus, 0x05, page, 0);
    }

    vorn_test::TempFolder capture_;
    std::unique_ptr<sim::Simulator> simulator_;
    int socket_ = 0;
    vorn_test::ReaderHandle reader_;
};

TEST_F(LoaderForms, LongRangeLoaderWritesOnlyAfterTheUploadAndIsBusyMeanwhile) {
    auto options = vorn_test::TcpOptions(42);
    // Long enough that the first look surely falls into the write, even on a busy machine.
    options.flashWriteMs = 1500;
    Start(options);
    ASSERT_EQ(QSVRX_0x55_StartFlashLoaderEx(reader_, kAnyBus), 0);
    ASSERT_TRUE(flash_test::Activate(reader_).ok());
    // Nothing to write yet.
    EXPECT_EQ(flash_test::Delete(reader_).code(), sim::kLoaderImageIncomplete);
    const Bytes image = flash_test::TestImage(5000);
    ASSERT_TRUE(flash_test::UploadImage(reader_, image, 4096, false).ok());
    // The reset needs the written flash.
    EXPECT_EQ(flash_test::ResetLoader(reader_).code(), sim::kLoaderImageIncomplete);
    ASSERT_TRUE(flash_test::Delete(reader_).ok());
    ASSERT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "50"), 0);
    EXPECT_LT(ReadPage5(), 0);
    ASSERT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "1000"), 0);
    EXPECT_TRUE(flash_test::Eventually([&] { return ReadPage5() == 0; }));
    ASSERT_TRUE(flash_test::ResetLoader(reader_).ok());
    // The socket stays through the reboot: a request sent meanwhile is answered once it is over.
    unsigned char version[QSVRX_MAX_SOFT_VERSION] = {};
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0), 0);
    EXPECT_EQ(version[1], 2);
    EXPECT_EQ(Captured("rfc.1.bin"), std::string(image.begin(), image.end()));
}

TEST_F(LoaderForms, ModuleBankNeedsNoStartAndIsCapturedByBank) {
    Start(vorn_test::TcpOptions(120));
    // The standard form still needs the loader's start.
    EXPECT_EQ(flash_test::Activate(reader_).code(), sim::kLoaderNotStarted);
    const Reply activation = flash_test::Activate(reader_, kJotaBank2);
    ASSERT_TRUE(activation.ok());
    const Bytes image = flash_test::TestImage(700);
    ASSERT_TRUE(flash_test::UploadImage(reader_, image, activation.Word(6), false).ok());
    EXPECT_EQ(Captured(sim::JotaCaptureFileName(2)), std::string(image.begin(), image.end()));
    EXPECT_EQ(Captured("jota.2.bin"), std::string(image.begin(), image.end()));
    EXPECT_EQ(simulator_->CommandCount(0x55), 0);
}

TEST_F(LoaderForms, EveryImageOfARunKeepsItsOwnNumberedFile) {
    Start(vorn_test::TcpOptions(120));
    ASSERT_EQ(QSVRX_0x55_StartFlashLoaderEx(reader_, kAnyBus), 0);
    const Bytes first = flash_test::TestImage(600);
    Bytes second = flash_test::TestImage(500);
    second[0] ^= 0xFF;
    for (const Bytes* image : {&first, static_cast<const Bytes*>(&second)}) {
        ASSERT_TRUE(flash_test::Activate(reader_).ok());
        ASSERT_TRUE(flash_test::UploadImage(reader_, *image, 256, false).ok());
    }
    EXPECT_EQ(Captured(sim::CaptureFileName(sim::kTargetRfc, 1)),
              std::string(first.begin(), first.end()));
    EXPECT_EQ(Captured("rfc.2.bin"), std::string(second.begin(), second.end()));
    // The latest also under the target's own name.
    EXPECT_EQ(Captured("rfc.bin"), std::string(second.begin(), second.end()));
}

}  // namespace
