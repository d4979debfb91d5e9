// Whole updates of the handheld readers through the engine's callback mode: a sample firmware
// file of types 62, 63 and 64 (RF controller, bootloader, WLAN module), opened, checked
// against the simulated reader and flashed by the sequencer's procedure, with a user at the
// device who presses the button when a prompt asks for it. Every prompt that shows is closed,
// and the reader ends up with the image the file holds at the loader target of the part.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "sim/sample_firmware/sample_firmware.h"
#include "sim/sample_firmware/sample_firmware_images.h"
#include "tests/fwupdate/flash_fixture.h"
#include "tests/fwupdate/prompting_user_interface.h"

namespace {

using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;
using Events = std::vector<std::string>;

// Shared by SampleFile and the expected bytes at the end of the test: the file's image and the one
// compared against must have the same size and seed, or the captured-image check fails even when
// the flash worked.
constexpr std::size_t kImageSize = 6000;
constexpr std::uint64_t kSeed = 11;

// One row per handheld file. It gives the simulator's reader type and transport, and the single
// controller the file carries with its version text. It also says whether the reader gets the
// late-prompt bootloader and flash, which loader target's captured image is checked, and the exact
// prompt events the user interface must record, in order.
struct HandheldFile {
    const char* name;
    std::uint32_t readerType;
    Transport transport;
    std::uint32_t controller;
    const char* controllerVersion;
    bool latePromptReader;
    std::uint8_t target;
    Events prompts;
};

class HandheldEndToEndTest : public FlashProcedureTest,
                             public ::testing::WithParamInterface<HandheldFile> {
protected:
    // The tone handler is replaced by a silent one for the test and the previous one is kept.
    // TearDown puts it back before the base teardown, so setup and teardown run in mirrored order.
    void SetUp() override {
        FlashProcedureTest::SetUp();
        previousTone_ = platform::SetToneHandler([](unsigned, unsigned) {});
    }
    void TearDown() override {
        platform::SetToneHandler(previousTone_);
        FlashProcedureTest::TearDown();
    }

    // Writes a sample firmware holding only the row's controller into the fixture folder and
    // expects the writer to return 0. The list of written files is not used. The returned path is
    // built from the reader type, so a type-62 row yields "sample_type62_v2.vorn.fw.xml", and the
    // update then opens that name.
    std::string SampleFile(const HandheldFile& row) {
        sim::SampleFirmwareOptions options;
        options.readerType = row.readerType;
        options.controllers = {row.controller};
        options.controllerVersion = row.controllerVersion;
        options.imageSize = kImageSize;
        options.seed = kSeed;
        std::vector<std::string> written;
        EXPECT_EQ(sim::WriteSampleFirmware(options, folder_.Path(), written), 0);
        return folder_.File("sample_type" + std::to_string(row.readerType) + "_v2.vorn.fw.xml");
    }

    platform::ToneHandler previousTone_;
};

TEST_P(HandheldEndToEndTest, SampleFileIsFlashedWithThePromptsShownAndClosed) {
    const HandheldFile& row = GetParam();
    sim::SimOptions options = Options(row.readerType, row.transport);
    options.internalUpdateMs = timing_.rebootMs;
    // Bootloader 2.4 and 1024 KB of flash are the same values as kLatePromptReader in the handheld
    // update tests, which is what moves the 12023 prompt from 0 to 6 packages in
    // kLateStartAndFinish.
    if (row.latePromptReader) {
        options.bootloader[0] = 2;
        options.bootloader[1] = 4;
        options.flashKb = 1024;
    }
    Start(options, /*identify=*/false);
    // The record is shared between the test and the user interface, which logs each show and close
    // there. The true argument makes the simulated user press the button whenever a prompt asks
    // for it.
    auto prompts = std::make_shared<flash_fixture::PromptRecord>();
    engine_.mainDialog =
        std::make_unique<flash_fixture::PromptingUserInterface>(*simulator_, prompts, true);
    // Texts() is streamed on failure so the engine's messages explain a non-zero result.
    EXPECT_EQ(UpdateFromFile(SampleFile(row)), 0) << Texts();
    EXPECT_EQ(prompts->Events(), row.prompts);
    // The expected bytes are regenerated from kImageSize and a seed derived from kSeed, so they
    // match only the image the sample writer put into the file.
    EXPECT_EQ(simulator_->CapturedImage(row.target),
              sim::SampleImageBytes(kImageSize, kSeed * 1000003u));
}

// The expected sequence for a type-64 reader with the early prompt: 12023 shows before any package
// is sent and 12024 shows after all 6. kLateStartAndFinish differs only in 12023 showing after 6
// packages.
const Events kStartAndFinish = {"show 12023 after 0 packages", "close 12023",
                                "show 12024 after 6 packages", "close 12024"};
const Events kLateStartAndFinish = {"show 12023 after 6 packages", "close 12023",
                                    "show 12024 after 6 packages", "close 12024"};

INSTANTIATE_TEST_SUITE_P(
    HandheldReaders, HandheldEndToEndTest,
    ::testing::Values(HandheldFile{"Type62Usb",
                                   62,
                                   Transport::kUsb,
                                   kFwControllerRfc,
                                   "01.00.00",
                                   false,
                                   sim::kTargetRfc,
                                   {}},
                      HandheldFile{"Type63Serial",
                                   63,
                                   Transport::kSerial,
                                   kFwControllerRfc,
                                   "01.00.00",
                                   false,
                                   sim::kTargetRfc,
                                   {"show 12011 after 0 packages", "close 12011"}},
                      HandheldFile{"Type64Tcp", 64, Transport::kTcp, kFwControllerRfc, "01.00.00",
                                   false, sim::kTargetRfc, kStartAndFinish},
                      HandheldFile{"Type64LateUsb", 64, Transport::kUsb, kFwControllerRfc,
                                   "01.00.00", true, sim::kTargetRfc, kLateStartAndFinish},
                      // A bootloader above the reader's 1.4 is needed, so the sequencer flashes it.
                      HandheldFile{"Type64BootloaderTcp",
                                   64,
                                   Transport::kTcp,
                                   kFwControllerBootloader,
                                   "02.00.00",
                                   false,
                                   sim::kTargetBootloader,
                                   {"show 12024 after 6 packages", "close 12024"}},
                      HandheldFile{"Type64WlanSerial",
                                   64,
                                   Transport::kSerial,
                                   kFwControllerWlan,
                                   "01.02.00",
                                   false,
                                   sim::kTargetWlan,
                                   {"show 12025 after 6 packages", "close 12025"}}),
    [](const ::testing::TestParamInfo<HandheldFile>& info) { return info.param.name; });

}  // namespace
