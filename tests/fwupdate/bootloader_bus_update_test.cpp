// The bootloader, keyboard-controller and bus-controller procedures against the simulated
// reader: the package limits of each loader, the bus devices' failures (a refused package, a
// second device after repeats, a device that does not come back, a cancellation), an empty
// image, a running bootloader and the reboot wait of KDR18 on a serial port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fwupdate/flash_fixture.h"

namespace {

using flash_fixture::Bytes;
using flash_fixture::FlashProcedureTest;
using flash_fixture::TestImage;
using flash_fixture::Transport;

// Adds text and capture helpers to FlashProcedureTest and a shortcut that builds the HBN setup the
// bus tests share. The helpers only read what the fixture already holds, through Texts() and
// folder_, so they can be called at any point after a run.
class BootloaderBusTest : public FlashProcedureTest {
protected:
    // Reads a file below capture/ in the fixture folder. The tests name it hbn@<address>.bin and
    // expect it to equal the image only for a device whose upload went through, and to be empty
    // otherwise.
    std::string Captured(const std::string& name) const { return folder_.Read("capture/" + name); }
    // Turns bytes into a string so an image can be compared directly with Captured.
    static std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
    bool TextsHave(const std::string& text) const {
        return Texts().find(text) != std::string::npos;
    }
    // Counts overlapping matches, because each search restarts one character after the last hit
    // rather than after its end: "aa" in "aaa" counts 2. The step texts the tests count do not
    // overlap themselves, so the count equals the number of messages.
    int Occurrences(const std::string& text) const {
        const std::string texts = Texts();
        int count = 0;
        for (auto at = texts.find(text); at != std::string::npos; at = texts.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    // A GH420 with the people counters at `addresses`, one HBN part of `image`.
    void StartHbn(const std::vector<std::uint8_t>& addresses, const Bytes& image,
                  const std::function<void(sim::SimOptions&)>& adapt = nullptr) {
        // Reader type 42 over TCP. Each address becomes a bus entry paired with 1, which puts the
        // device into the HBN run; the list test below uses 3 instead and finds no device of the
        // class.
        auto options = Options(42, Transport::kTcp);
        for (const std::uint8_t address : addresses) {
            options.busDevices.push_back({1, address});
        }
        // Runs after the devices are added and before Start, so a test can change bus behaviour
        // such as busAbsentAfterReset or busRefusals on top of the device list.
        if (adapt) {
            adapt(options);
        }
        Start(options);
        // One HBN part at version 1.2.3 holding the image.
        AddPart(image, "1.2.3", kFwControllerHbn);
    }
    int RunHbn() { return Run(QSDM_FwUpdModule::UpdateHbn_GH420, kFwControllerHbn); }
};

// Each loader's package limit: the limit itself is taken, one byte more refused before
// anything is erased; a serial cap shortens the packages.
struct LimitCase {
    const char* name;
    FlashProcedure procedure;
    std::uint32_t readerType;
    Transport transport;
    std::uint32_t controller;
    // The largest packet length the reader may announce for this loader; the test also announces
    // one byte more, which must be refused.
    int limit;
    std::size_t packageOnTheLine;  // the package length that goes out at the limit
};

TEST_F(BootloaderBusTest, EachLoaderTakesPackagesUpToItsLimit) {
    const LimitCase cases[] = {
        {"KDR16", QSDM_FwUpdModule::UpdateBl_KDR16, 89, Transport::kTcp, kFwControllerBootloader,
         256, 256},
        {"KDR18", QSDM_FwUpdModule::UpdateBl_KDR18, 84, Transport::kTcp, kFwControllerBootloader,
         256, 256},
        {"keyboard", QSDM_FwUpdModule::UpdateKeyboard_KDR18, 84, Transport::kSerial,
         kFwControllerKeyboard, 256, 256},
        {"HBN", QSDM_FwUpdModule::UpdateHbn_GH420, 42, Transport::kTcp, kFwControllerHbn, 256, 256},
        {"HWN", QSDM_FwUpdModule::UpdateHwnController_YOCU45, 130, Transport::kTcp,
         kFwControllerHwn, 256, 256},
        {"DKW71", QSDM_FwUpdModule::UpdateBl_DKW71, 55, Transport::kTcp, kFwControllerBootloader,
         4000, 4000},
        {"GH412", QSDM_FwUpdModule::UpdateBl_GH412, 45, Transport::kTcp, kFwControllerBootloader,
         4000, 4000},
        {"GH425B", QSDM_FwUpdModule::UpdateBl_GH425B, 43, Transport::kTcp, kFwControllerBootloader,
         32000, 32000},
        {"GH425B serial", QSDM_FwUpdModule::UpdateBl_GH425B, 43, Transport::kSerial,
         kFwControllerBootloader, 32000, 1024},
    };
    // 5000 bytes spans several packages at every limit except 32000, so the package count checks
    // the ceiling division.
    const Bytes image = TestImage(5000);
    for (const LimitCase& c : cases) {
        // Each loader runs twice, each time from a fresh start: once at its limit and once one
        // byte above it.
        for (const int announced : {c.limit, c.limit + 1}) {
            SCOPED_TRACE(std::string(c.name) + " announcing " + std::to_string(announced));
            NextCase();
            auto options = Options(c.readerType, c.transport);
            // The simulated reader announces this length; the procedure either adopts it, shortens
            // it or refuses it.
            options.packetLength = announced;
            Start(options);
            AddPart(image, "1.2.3", c.controller);
            const int result = Run(c.procedure, c.controller);
            if (announced == c.limit) {
                EXPECT_EQ(result, 0) << Texts();
                // At the limit the engine keeps the announced length, except for GH425B on a
                // serial port, where 32000 is cut to 1024.
                EXPECT_EQ(engine_.packetLength, static_cast<int>(c.packageOnTheLine));
                // Ceiling division: 5000 bytes at 256 gives 20 packages (19 full ones and one of
                // 136 bytes), at 4000 gives 2, at 32000 gives 1 and at 1024 gives 5.
                const std::size_t packages =
                    (image.size() + c.packageOnTheLine - 1) / c.packageOnTheLine;
                EXPECT_EQ(engine_.totalPackages, static_cast<int>(packages));
            } else {
                EXPECT_EQ(result, FwUpdErrActivation);
                EXPECT_TRUE(
                    TextsHave("Packet length (" + std::to_string(announced) + ") is oversized"))
                    << Texts();
                // The oversized length is refused before any delete request reaches the reader, so
                // the flash is left as it was.
                EXPECT_TRUE(Requests(sim::kFunctionDelete).empty());
            }
        }
    }
}

TEST_F(BootloaderBusTest, ADeviceThatRefusesAPackageEndsTheRunAfterFourPasses) {
    StartHbn({1}, TestImage(600));
    // Device 1 answers the upload of package 2 with a loader error on every try (count -1), so no
    // pass can get past it.
    simulator_->InjectFlashFault({.function = sim::kFunctionUpload,
                                  .kind = sim::FlashFaultKind::kLoaderError,
                                  .value = 9,
                                  .package = 2,
                                  .count = -1,
                                  .device = 1});
    EXPECT_EQ(RunHbn(), FwUpdErrUpload) << Texts();
    // The device's own status in its answer is what refused the package.
    EXPECT_EQ(Occurrences("failed (status byte = 0x18)"), 4) << Texts();
    // The first try and three repeats make up the four refusals; after the last one the run gives
    // up with the warning below.
    EXPECT_TRUE(TextsHave("Update will be repeated for 4. time"));
    EXPECT_TRUE(TextsHave("The Reader may not work after power-up."));
    // The run ends in the upload, so step 5, the device's own bootloader reset, is never reached.
    // Step 6 still resets the whole class and reports its failure.
    EXPECT_FALSE(TextsHave("5. Step"));
    EXPECT_TRUE(TextsHave("6. Step: Reset Bootloader of HBN...failed"));
    // Nothing is captured for a device whose upload never completed.
    EXPECT_EQ(Captured("hbn@1.bin"), "");
}

TEST_F(BootloaderBusTest, TheSecondDeviceGoesOnCountingThePasses) {
    const Bytes image = TestImage(600);
    StartHbn({1, 5}, image);
    // The first device refuses its first two passes, the second every pass.
    simulator_->InjectFlashFault({.function = sim::kFunctionUpload,
                                  .kind = sim::FlashFaultKind::kStatus,
                                  .value = 0x84,
                                  .count = 2,
                                  .device = 1});
    simulator_->InjectFlashFault({.function = sim::kFunctionUpload,
                                  .kind = sim::FlashFaultKind::kStatus,
                                  .value = 0x84,
                                  .count = -1,
                                  .device = 5});
    EXPECT_EQ(RunHbn(), FwUpdErrUpload) << Texts();
    // Device 1 gets through on its third pass, so its image is captured in full, while device 5
    // never finishes.
    EXPECT_EQ(Captured("hbn@1.bin"), Text(image));
    EXPECT_EQ(Captured("hbn@5.bin"), "");
    // Passes 3 and 4 are the second device's: its second refusal ends the run.
    for (const char* repeat :
         {"repeated for 2. time", "repeated for 3. time", "repeated for 4. time"}) {
        // Each repeat number appears exactly once, so the pass count carries on from device 1 to
        // device 5 instead of starting again for each device.
        EXPECT_EQ(Occurrences(repeat), 1) << repeat;
    }
    EXPECT_EQ(Occurrences("failed (status byte = 0x84)"), 4);
    // Only device 1 was reset and came back; device 5 never got that far.
    EXPECT_EQ(Occurrences("reconnected successful"), 1);
}

TEST_F(BootloaderBusTest, ADeviceThatStaysAwayDoesNotKeepTheNextFromItsReset) {
    const Bytes image = TestImage(600);
    // busAbsentAfterReset keeps device 1 off the bus after its reset, so the wait for it times
    // out.
    StartHbn({1, 5}, image, [](sim::SimOptions& o) { o.busAbsentAfterReset = {1}; });
    EXPECT_EQ(RunHbn(), FwUpdErrReconnect) << Texts();
    EXPECT_TRUE(engine_.runFailed);
    // Both images are captured: the missing device 1 does not stop device 5 from being flashed.
    EXPECT_EQ(Captured("hbn@1.bin"), Text(image));
    EXPECT_EQ(Captured("hbn@5.bin"), Text(image));
    // Only device 1's wait runs the full 20 s.
    EXPECT_EQ(Occurrences("failed after 20s elapsed."), 1);
    // The second device is reset and comes back.
    EXPECT_EQ(Occurrences("5. Step: Reset Bootloader...OK"), 2) << Texts();
    // Two resets report OK but only device 5 reconnects, which gives FwUpdErrReconnect and
    // runFailed for the run as a whole.
    EXPECT_EQ(Occurrences("reconnected successful"), 1);
    EXPECT_TRUE(TextsHave("6. Step: Reset Bootloader of HBN...failed"));
}

TEST_F(BootloaderBusTest, ACancelledDeviceUploadRestoresTheSettingsAndResetsTheClass) {
    StartHbn({1}, TestImage(2000));
    // These are settings the run changes for its own use; after a cancel they must be back to
    // these values.
    ASSERT_EQ(engine_.SetReaderParameter("FrameSupport", "Standard"), 0);
    ASSERT_EQ(engine_.SetReaderParameter("LOGPROT", "1"), 0);
    std::string frameSupport;
    // The expectation compares against what the engine reports back, not against the literal
    // "Standard".
    engine_.GetReaderParameter("FrameSupport", frameSupport);
    module_.SetPortParameter("Timeout", 3000);
    // The package callback raises the cancel flag when package 2 is reported, so the upload stops
    // partway through the 2000-byte image.
    onPackage_ = [this](int current) {
        if (current == 2) {
            engine_.cancelRequested = true;
        }
    };
    EXPECT_EQ(RunHbn(), FwUpdErrUserCanceled) << Texts();
    // A cancel is returned as FwUpdErrUserCanceled but does not mark the run as failed.
    EXPECT_FALSE(engine_.runFailed);
    std::string value;
    engine_.GetReaderParameter("FrameSupport", value);
    EXPECT_EQ(value, frameSupport);
    engine_.GetReaderParameter("LOGPROT", value);
    EXPECT_EQ(value, "1");
    int timeout = 0;
    module_.GetPortParameter("Timeout", &timeout);
    EXPECT_EQ(timeout, 3000);
    // The cancel skips the device's own reset, yet the class reset of step 6 still runs and
    // succeeds.
    EXPECT_FALSE(TextsHave("5. Step"));
    EXPECT_TRUE(TextsHave("6. Step: Reset Bootloader of HBN...OK"));
}

TEST_F(BootloaderBusTest, TheDevicesAndTheReadersRefusalsEndTheDeviceWithTheStepsCode) {
    struct Case {
        const char* name;
        std::function<void(sim::SimOptions&)> adapt;
        sim::FlashFault fault;
        int expected;
        const char* text;
    };
    // Each case fails a different step and expects that step's code and text.
    const Case cases[] = {
        {"device refuses the delete",
         nullptr,
         {.function = sim::kFunctionDelete,
          .kind = sim::FlashFaultKind::kStatus,
          .value = 0x05,
          .device = 1},
         FwUpdErrDeleteFlash,
         "3. Step: Delete Flash...failed (status byte = 0x05)"},
        {"device refuses the reset",
         nullptr,
         {.function = sim::kFunctionReset,
          .kind = sim::FlashFaultKind::kLoaderError,
          .value = 3,
          .device = 1},
         FwUpdErrReset,
         "5. Step: Reset Bootloader...failed (status byte = 0x18)"},
        {"reader refuses 0x9F",
         [](sim::SimOptions& o) {
             // The refusal is set on the reader side. The case's fault names device 7, which is
             // not on the bus, so the loop can inject every case's fault without this one taking
             // effect.
             o.busRefusals = {{1, 0x84}};
         },
         {.device = 7},
         FwUpdErrActivation,
         "1. Step: Start the Flash Loader in the Reader...failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        // Each case starts a fresh single-device setup with its own adapt function, which is
        // nullptr for the device faults.
        StartHbn({1}, TestImage(600), c.adapt);
        simulator_->InjectFlashFault(c.fault);
        EXPECT_EQ(RunHbn(), c.expected) << Texts();
        EXPECT_TRUE(TextsHave(c.text)) << Texts();
        // Whichever step failed, the run still ends with the step 6 class reset; its outcome is
        // left open.
        EXPECT_TRUE(TextsHave("6. Step: Reset Bootloader of HBN..."));
    }
}

TEST_F(BootloaderBusTest, AListWithoutADeviceOfTheClassEndsWellWithNothingFlashed) {
    auto options = Options(42, Transport::kTcp);
    // The only device is paired with 3, not the 1 that StartHbn uses, so the run finds no device
    // to flash.
    options.busDevices = {{3, 2}};
    Start(options);
    AddPart(TestImage(600), "1.2.3", kFwControllerHbn);
    // Having no device is not a failure: the run returns 0 after steps 0 and 6 and never enters
    // step 1.
    EXPECT_EQ(RunHbn(), 0) << Texts();
    EXPECT_FALSE(TextsHave("1. Step"));
    EXPECT_TRUE(TextsHave("0. Step: Activate File Upload of HBN...OK"));
    EXPECT_TRUE(TextsHave("6. Step: Reset Bootloader of HBN...OK"));
    EXPECT_EQ(Captured("hbn@2.bin"), "");
}

TEST_F(BootloaderBusTest, AnEmptyImageIsRefusedBeforeAnyFrame) {
    struct Case {
        FlashProcedure procedure;
        std::uint32_t readerType;
        std::uint32_t controller;
    };
    const Case cases[] = {
        {QSDM_FwUpdModule::UpdateBl_KDR16, 89, kFwControllerBootloader},
        {QSDM_FwUpdModule::UpdateBl_GH425B, 43, kFwControllerBootloader},
        {QSDM_FwUpdModule::UpdateKeyboard_KDR18, 84, kFwControllerKeyboard},
        {QSDM_FwUpdModule::UpdateHbn_GH420, 42, kFwControllerHbn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readerType);
        NextCase();
        Start(c.readerType, Transport::kTcp);
        AddPart({}, "1.2.3", c.controller);
        // The empty image is refused as corrupt before a single request reaches the reader, for
        // the bootloader, keyboard and bus loaders alike.
        EXPECT_EQ(Run(c.procedure, c.controller), FwUpdErrFileCorruption);
        EXPECT_TRUE(engine_.runFailed);
        EXPECT_TRUE(Requests().empty());
    }
}

TEST_F(BootloaderBusTest, ARunningBootloaderIsLeftAloneAndSaidSo) {
    auto options = Options(84, Transport::kTcp);
    Start(options);
    // Command 0x80 is answered with status 0x80 every time. With that answer the procedure reports
    // a running bootloader and sends no flash requests.
    simulator_->InjectFault({0x80, sim::FaultKind::kStatus, 0x80, -1});
    AddPart(TestImage(600), "1.2.3", kFwControllerBootloader);
    // The run returns this preset last error unchanged and does not mark itself as failed.
    engine_.SetLastError(-402);
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateBl_KDR18, kFwControllerBootloader), -402);
    EXPECT_FALSE(engine_.runFailed);
    EXPECT_TRUE(TextsHave("Start Bootloader V1.2.3"));
    EXPECT_TRUE(TextsHave("Bootloader is running."));
    // The notice goes to the log as well as to the texts.
    EXPECT_NE(Log().find("Bootloader is running."), std::string::npos);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(BootloaderBusTest, Kdr18OnSerialAndUsbWaitsForTheReaderToAnswer) {
    for (const Transport transport : {Transport::kSerial, Transport::kUsb}) {
        for (const bool readerReturns : {true, false}) {
            SCOPED_TRACE(std::string(flash_fixture::TransportName(transport)) +
                         (readerReturns ? " returning" : " staying away"));
            NextCase();
            auto options = Options(84, transport);
            // Gone for good: longer than the 20 s the program waits.
            options.rebootMs = readerReturns ? options.rebootMs : 600000;
            Start(options);
            AddPart(TestImage(600), "1.2.3", kFwControllerBootloader);
            // Probes are counted before the run, so the check below counts only the probes sent
            // during the reboot wait.
            const int probesBefore = simulator_->CommandCount(0x52);
            const int result = Run(QSDM_FwUpdModule::UpdateBl_KDR18, kFwControllerBootloader);
            if (readerReturns) {
                // The reader answered a probe before it counted as back.
                EXPECT_GT(simulator_->CommandCount(0x52), probesBefore);
                EXPECT_EQ(result, 0) << Texts();
                EXPECT_TRUE(TextsHave("Waiting for reboot of Reader...reconnected successful"));
            } else {
                // A USB device that never answers again counts as not re-enumerated.
                EXPECT_EQ(result,
                          transport == Transport::kUsb ? FwUpdErrEnumeration : FwUpdErrReconnect)
                    << Texts();
                // Both transports wait 20 s before giving up; only the returned code differs
                // between them.
                EXPECT_TRUE(TextsHave("Waiting for reboot of Reader...failed after 20s elapsed."));
            }
        }
    }
}

}  // namespace
