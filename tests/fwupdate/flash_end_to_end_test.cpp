// Whole updates through the engine's callback mode: a sample firmware file of the desktop and
// module reader types, opened, checked against the simulated reader and flashed by the
// sequencer's procedure for the type, on each port. The reader ends up with the image the file
// holds and comes back with its new firmware.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/sound.h"
#include "sim/sample_firmware/sample_firmware.h"
#include "sim/sample_firmware/sample_firmware_images.h"
#include "tests/fwupdate/flash_fixture.h"

namespace {

using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;

// The simulated reader has a SAM. It reports revision 1 on page 0x00; a reader that is
// identified by its software version alone (type 20) reports none. The sample file lists both.
constexpr std::uint8_t kSamFitted = 0x01;
const std::vector<std::uint8_t> kSimulatedRevisions = {0, 1};
constexpr std::size_t kImageSize = 10000;
constexpr std::uint64_t kSeed = 7;

class EndToEndTest : public FlashProcedureTest,
                     public ::testing::WithParamInterface<std::tuple<std::uint32_t, Transport>> {
protected:
    void SetUp() override {
        FlashProcedureTest::SetUp();
        previousTone_ = platform::SetToneHandler([](unsigned, unsigned) {});
    }
    void TearDown() override {
        platform::SetToneHandler(previousTone_);
        FlashProcedureTest::TearDown();
    }

    // The version-2 sample file of `readerType`.
    std::string SampleFile(std::uint32_t readerType) {
        sim::SampleFirmwareOptions options;
        options.readerType = readerType;
        options.readerRevisions = kSimulatedRevisions;
        options.imageSize = kImageSize;
        options.seed = kSeed;
        std::vector<std::string> written;
        EXPECT_EQ(sim::WriteSampleFirmware(options, folder_.Path(), written), 0);
        return folder_.File("sample_type" + std::to_string(readerType) + "_v2.vorn.fw.xml");
    }

    platform::ToneHandler previousTone_;
};

TEST_P(EndToEndTest, SampleFileIsFlashedThroughTheCallbackMode) {
    const auto [readerType, transport] = GetParam();
    auto options = Options(readerType, transport);
    options.hardwareType = kSamFitted;
    Start(options, /*identify=*/false);
    EXPECT_EQ(UpdateFromFile(SampleFile(readerType)), 0) << Texts();
    // The sample image, as the decoder takes it out of the file's records.
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc),
              sim::SampleImageBytes(kImageSize, kSeed * 1000003u));
    EXPECT_TRUE(BackWithVersion({2, 2, 0})) << Texts();
}

INSTANTIATE_TEST_SUITE_P(
    DesktopAndModuleReaders, EndToEndTest,
    ::testing::Combine(::testing::Values(54u, 55u, 50u, 20u, 102u),
                       ::testing::Values(Transport::kTcp, Transport::kSerial, Transport::kUsb)),
    [](const ::testing::TestParamInfo<std::tuple<std::uint32_t, Transport>>& info) {
        return "Type" + std::to_string(std::get<0>(info.param)) + "_" +
               flash_fixture::TransportName(std::get<1>(info.param));
    });

}  // namespace
