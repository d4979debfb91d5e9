// Whole updates through the engine's callback mode: a sample firmware file of the desktop and
// module reader types, opened, checked against the simulated reader and flashed by the
// sequencer's procedure for the type, on each port. The reader ends up with the image the file
// holds and comes back with the firmware version that the file carries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "sim/sample_firmware/sample_firmware.h"
#include "tests/fwupdate/flash_fixture.h"
#include "tests/fwupdate/prompting_user_interface.h"

namespace {

using flash_fixture::Bytes;
using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;

// The simulated reader has a SAM. It reports revision 1 on page 0x00; a reader that is
// identified by its software version alone (type 20) reports none. The sample file lists both.
constexpr std::uint8_t kSamFitted = 0x01;
const std::vector<std::uint8_t> kSimulatedRevisions = {0, 1};
constexpr std::size_t kImageSize = 10000;
constexpr std::uint64_t kSeed = 7;
// Newer than the simulated reader's 2.1.0; the reader must come back with exactly this version.
constexpr char kFileVersion[] = "02.04.01";
constexpr sim::FirmwareVersion kFileFirmware = {2, 4, 1};

using AdaptOptions = std::function<void(sim::SampleFirmwareOptions&)>;

// A sample firmware file flashed through the engine's callback mode.
class SampleFileTest : public FlashProcedureTest {
protected:
    // The options of the sample file of `readerType`, as `adapt` changes them.
    static sim::SampleFirmwareOptions SampleOptions(std::uint32_t readerType,
                                                    const AdaptOptions& adapt = nullptr) {
        sim::SampleFirmwareOptions options;
        options.readerType = readerType;
        options.readerRevisions = kSimulatedRevisions;
        options.imageSize = kImageSize;
        options.seed = kSeed;
        options.controllerVersion = kFileVersion;
        if (adapt) {
            adapt(options);
        }
        return options;
    }
    // The version-2 sample file of `readerType`, as `adapt` changes its options.
    std::string SampleFile(std::uint32_t readerType, const AdaptOptions& adapt = nullptr) {
        std::vector<std::string> written;
        EXPECT_EQ(
            sim::WriteSampleFirmware(SampleOptions(readerType, adapt), folder_.Path(), written), 0);
        return folder_.File("sample_type" + std::to_string(readerType) + "_v2.vorn.fw.xml");
    }

    // Runs the file through the callback mode; the run's result.
    int Flash(const std::string& file) {
        // The serial search is the reader module's; the pseudo-terminal answers at its first
        // speed.
        const int flags = FWUPD_MODE_CALLBACK | FWUPD_FLAG_NO_BAUD_SCAN;
        platform::ClockSpeedScope fast(timing_.speed);
        return engine_.StartUpdate(&calls_, file.c_str(), nullptr, folder_.Path().c_str(), flags,
                                   fixture::RecordCallback);
    }
    void ExpectDone() {
        ASSERT_FALSE(calls_.empty());
        EXPECT_EQ(calls_.back(), (fixture::CallbackCall{0, FWUPD_CB_DONE, 0, 0, false, ""}));
    }
    // The image of the n-th part of a sample file (0 the first), as the decoder takes it out
    // of the file's records.
    static Bytes SampleImage(std::uint32_t readerType, std::size_t part,
                             const AdaptOptions& adapt = nullptr) {
        return sim::SampleImage(SampleOptions(readerType, adapt), part);
    }
    std::string Captured(const std::string& name) const { return folder_.Read("capture/" + name); }
    static std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
};

class EndToEndTest : public SampleFileTest,
                     public ::testing::WithParamInterface<std::tuple<std::uint32_t, Transport>> {};

TEST_P(EndToEndTest, SampleFileIsFlashedThroughTheCallbackMode) {
    const auto [readerType, transport] = GetParam();
    auto options = Options(readerType, transport);
    options.hardwareType = kSamFitted;
    Start(options, /*identify=*/false);
    const std::string file = SampleFile(readerType);
    EXPECT_EQ(Flash(file), 0) << Texts();
    ExpectDone();
    // The sample image; the reader runs the version that the file carries.
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), SampleImage(readerType, 0));
    EXPECT_TRUE(BackWithVersion(kFileFirmware)) << Texts();
}

INSTANTIATE_TEST_SUITE_P(
    DesktopAndModuleReaders, EndToEndTest,
    ::testing::Combine(::testing::Values(54u, 55u, 50u, 20u, 102u),
                       ::testing::Values(Transport::kTcp, Transport::kSerial, Transport::kUsb)),
    [](const ::testing::TestParamInfo<std::tuple<std::uint32_t, Transport>>& info) {
        return "Type" + std::to_string(std::get<0>(info.param)) + "_" +
               flash_fixture::TransportName(std::get<1>(info.param));
    });

// A file whose image needs more numbered packages than the package number carries (a loader
// that takes one byte a package) ends the run with the activation's failure; nothing of the
// reader's flash is deleted.
TEST_F(SampleFileTest, AnImageBeyondThePackageNumbersEndsTheRunBeforeTheDelete) {
    auto options = Options(50, Transport::kTcp);
    options.hardwareType = kSamFitted;
    options.packetLength = 1;
    Start(options, /*identify=*/false);
    const AdaptOptions large = [](sim::SampleFirmwareOptions& sample) { sample.imageSize = 65536; };
    ASSERT_EQ(SampleImage(50, 0, large).size(), 65536u);

    EXPECT_EQ(Flash(SampleFile(50, large)), FwUpdErrActivation) << Texts();
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.back().kind, FWUPD_CB_FAILED);
    EXPECT_EQ(calls_.back().errorCode, FwUpdErrActivation);
    EXPECT_NE(Texts().find("2. Step: Activate File Upload...failed: the image of 65536 bytes "
                           "needs 65536 packages at a package length of 1, but package numbers "
                           "end at 65535\n"),
              std::string::npos)
        << Texts();
    EXPECT_TRUE(Requests(sim::kFunctionDelete).empty());
    EXPECT_TRUE(Requests(sim::kFunctionUpload).empty());
    EXPECT_TRUE(simulator_->CapturedImage(sim::kTargetRfc).empty());
}

// A KE61 (type 20) on a serial line other than the one ConnectSerial sets: the wait after the
// reset opens the port again and finds the reader on the line it had when the run began, or on
// 38400 8E1 where its new firmware starts there, and leaves the port on the line that answered.
// A pseudo-terminal carries the baud rate alone; a network serial port the frame as well.
struct ReaderLineRun {
    const char* name;
    bool networkPort;
    sim::SerialLine reader;                    // where the run finds it
    std::optional<sim::SerialLine> afterward;  // where its new firmware starts, if elsewhere
    sim::SerialLine portAfterward;             // the port's line once the run has ended
};

class ReaderLineTest : public SampleFileTest,
                       public ::testing::WithParamInterface<ReaderLineRun> {};

TEST_P(ReaderLineTest, ReaderIsFoundAgainWhereItAnswers) {
    const ReaderLineRun& row = GetParam();
    auto options = Options(20, Transport::kSerial);
    options.hardwareType = kSamFitted;
    options.baud = row.reader.baud;
    options.frame = row.reader.frame;
    options.lineAfterUpdate = row.afterward;
    options.rfc2217 = row.networkPort;
    if (row.networkPort) {
        options.ptyLink.clear();
    }
    // Each probe that goes unanswered waits out the 3000 ms port time-out that ConnectSerial
    // sets; at this speed the 20 s wait still has room for a second round when the first one
    // comes too early for a busy machine.
    timing_.speed = 2;
    Start(options, /*identify=*/false);
    // Where the Detect page's search leaves the port.
    ASSERT_EQ(module_.SetPortParameter("Baud", std::to_string(row.reader.baud).c_str()), 0);
    ASSERT_EQ(module_.SetPortParameter("Frame", row.reader.frame.c_str()), 0);

    EXPECT_EQ(Flash(SampleFile(20)), 0) << Texts();
    ExpectDone();
    EXPECT_NE(Texts().find("Waiting for reboot of Reader...reconnected successful\n"),
              std::string::npos)
        << Texts();
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), SampleImage(20, 0));
    std::string baud;
    std::string frame;
    EXPECT_EQ(module_.GetPortParameter("Baud", baud), 0);
    EXPECT_EQ(module_.GetPortParameter("Frame", frame), 0);
    EXPECT_EQ((sim::SerialLine{std::stol(baud), frame}), row.portAfterward);
    EXPECT_TRUE(BackWithVersion(kFileFirmware)) << Texts();
}

const sim::SerialLine k38400Even{38400, "8E1"};
const sim::SerialLine k115200Even{115200, "8E1"};
const sim::SerialLine k57600Odd{57600, "8O1"};

INSTANTIATE_TEST_SUITE_P(
    Ke61, ReaderLineTest,
    ::testing::Values(
        ReaderLineRun{"Pty115200Even", false, k115200Even, std::nullopt, k115200Even},
        ReaderLineRun{"Pty57600Odd", false, k57600Odd, std::nullopt, k57600Odd},
        ReaderLineRun{"Network115200Even", true, k115200Even, std::nullopt, k115200Even},
        ReaderLineRun{"Network57600Odd", true, k57600Odd, std::nullopt, k57600Odd},
        // The speed that ConnectSerial sets, but odd parity: only the frame tells them apart.
        ReaderLineRun{"Network38400Odd", true, {38400, "8O1"}, std::nullopt, {38400, "8O1"}},
        ReaderLineRun{"Pty115200BackOn38400Even", false, k115200Even, k38400Even, k38400Even},
        ReaderLineRun{"Network57600OddBackOn38400Even", true, k57600Odd, k38400Even, k38400Even}),
    [](const ::testing::TestParamInfo<ReaderLineRun>& info) { return info.param.name; });

// Sample files of the reader types whose RF controller restarts through the loader, waits for
// its bootloader, or is flashed bank by bank, and of the SVE.JOTA module banks: each image the
// file holds arrives once, in its own capture file.
struct SampleRun {
    const char* name;
    std::uint32_t readerType;
    Transport transport;
    AdaptOptions adapt;
    // The capture files that must hold the file's images, in part order.
    std::vector<const char*> captures;
    // The version the RF controller comes back with: the one the file carries.
    std::optional<sim::FirmwareVersion> newFirmware;
};

class SampleRunTest : public SampleFileTest, public ::testing::WithParamInterface<SampleRun> {};

TEST_P(SampleRunTest, EveryImageOfTheFileArrivesOnce) {
    const SampleRun& row = GetParam();
    auto options = Options(row.readerType, row.transport);
    options.hardwareType = kSamFitted;
    Start(options, /*identify=*/false);
    EXPECT_EQ(Flash(SampleFile(row.readerType, row.adapt)), 0) << Texts();
    ExpectDone();
    for (std::size_t part = 0; part < row.captures.size(); ++part) {
        EXPECT_EQ(Captured(row.captures[part]), Text(SampleImage(row.readerType, part, row.adapt)))
            << row.captures[part];
    }
    if (row.newFirmware) {
        EXPECT_TRUE(flash_test::Eventually([&] { return simulator_->Online(); }));
        EXPECT_EQ(simulator_->Firmware(), *row.newFirmware);
    }
}

const auto kSimulatedCpu = [](sim::SampleFirmwareOptions& options) {
    options.cpuInfo = sim::SampleCpuInfo{1, 16, 1, 512};
};

const auto kFpgaOnly = [](sim::SampleFirmwareOptions& options) {
    options.controllers = {kFwControllerFpga};
};

const SampleRun kSampleRuns[] = {
    {"GH425B", 43, Transport::kTcp, nullptr, {"rfc.1.bin"}, kFileFirmware},
    {"KDR14", 83, Transport::kSerial, nullptr, {"rfc.1.bin"}, kFileFirmware},
    {"KDR13", 86, Transport::kTcp, nullptr, {"rfc.1.bin"}, kFileFirmware},
    {"KDR16", 89, Transport::kUsb, nullptr, {"rfc.1.bin"}, kFileFirmware},
    {"DoorWiseHighEnd", 112, Transport::kTcp, nullptr, {"rfc.1.bin"}, kFileFirmware},
    {"YOC", 13, Transport::kSerial, nullptr, {"rfc.1.bin"}, kFileFirmware},
    {"WrisGoCompact", 140, Transport::kTcp, nullptr, {"rfc.1.bin"}, kFileFirmware},
    {"GH420", 42, Transport::kTcp, nullptr, {"rfc.1.bin"}, kFileFirmware},
    // The simulated reader's regulation is EU.
    {"GHW420",
     93,
     Transport::kSerial,
     [](sim::SampleFirmwareOptions& options) { options.region = 1; },
     {"rfc.1.bin"},
     kFileFirmware},
    {"Banks",
     45,
     Transport::kTcp,
     [](sim::SampleFirmwareOptions& options) {
         options.banks = {1, 2};
     },
     {"rfc.1.bin", "rfc.2.bin"},
     kFileFirmware},
    {"GHW45i", 351, Transport::kUsb, kSimulatedCpu, {"rfc.1.bin"}, kFileFirmware},
    {"SveJota",
     120,
     Transport::kTcp,
     [](sim::SampleFirmwareOptions& options) {
         options.controllers = {0x60001, 0x60002};
         options.subTypes = {1, 2};
     },
     {"jota.1.bin", "jota.2.bin"},
     std::nullopt},
    // Access controllers and FPGAs. The simulated reader's access controller is a DT3H
    // (sub-type 1).
    {"Acc42",
     42,
     Transport::kTcp,
     [](sim::SampleFirmwareOptions& options) {
         options.controllers = {kFwControllerAcc};
         options.subTypes = {1};
     },
     {"acc.1.bin"},
     std::nullopt},
    {"Acc93",
     93,
     Transport::kSerial,
     [](sim::SampleFirmwareOptions& options) {
         options.controllers = {kFwControllerAcc};
         options.subTypes = {1};
         options.region = 1;
     },
     {"acc.1.bin"},
     std::nullopt},
    {"Fpga42",
     42,
     Transport::kTcp,
     [](sim::SampleFirmwareOptions& options) {
         options.controllers = {kFwControllerFpga};
         options.rfcReset = true;
     },
     {"fpga.1.bin"},
     std::nullopt},
    {"Fpga43", 43, Transport::kTcp, kFpgaOnly, {"fpga.1.bin"}, std::nullopt},
    {"Fpga351", 351, Transport::kUsb, kFpgaOnly, {"fpga.1.bin"}, std::nullopt},
    // The access controller's part in two partitions.
    {"Acc44",
     44,
     Transport::kTcp,
     [](sim::SampleFirmwareOptions& options) {
         options.controllers = {kFwControllerAcc};
         options.accReset = true;
     },
     {},
     std::nullopt},
    {"RfcFpgaAcc44",
     44,
     Transport::kTcp,
     [](sim::SampleFirmwareOptions& options) {
         options.controllers = {kFwControllerFpga, kFwControllerAcc};
         options.accReset = true;
     },
     {"fpga.1.bin"},
     std::nullopt},
    {"RfcFpga94", 94, Transport::kUsb, kFpgaOnly, {"fpga.1.bin"}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(RestartBanksAndModules, SampleRunTest, ::testing::ValuesIn(kSampleRuns),
                         [](const ::testing::TestParamInfo<SampleRun>& info) {
                             return std::string(info.param.name) + "_" +
                                    flash_fixture::TransportName(info.param.transport);
                         });

// A file of one part of `controller`.
std::function<void(sim::SampleFirmwareOptions&)> OnlyPart(std::uint32_t controller) {
    return
        [controller](sim::SampleFirmwareOptions& options) { options.controllers = {controller}; };
}

// The reader's bootloader and keyboard controller, and the controllers on its bus: the RF
// controller keeps its version.
const SampleRun kBootloaderAndBusRuns[] = {
    {"BlKDR18", 84, Transport::kTcp, OnlyPart(kFwControllerBootloader), {"bl.1.bin"}, std::nullopt},
    {"BlKDR16",
     89,
     Transport::kSerial,
     OnlyPart(kFwControllerBootloader),
     {"bl.1.bin"},
     std::nullopt},
    {"BlGH425B",
     43,
     Transport::kTcp,
     OnlyPart(kFwControllerBootloader),
     {"bl.1.bin"},
     std::nullopt},
    {"BlDKW71", 55, Transport::kUsb, OnlyPart(kFwControllerBootloader), {"bl.1.bin"}, std::nullopt},
    {"BlGH412", 45, Transport::kTcp, OnlyPart(kFwControllerBootloader), {"bl.1.bin"}, std::nullopt},
    // Revision 1 on page 0x00: the activation names revision and assembly.
    {"BlDK63",
     77,
     Transport::kSerial,
     OnlyPart(kFwControllerBootloader),
     {"bl.1.bin"},
     std::nullopt},
    {"Keyboard",
     84,
     Transport::kSerial,
     OnlyPart(kFwControllerKeyboard),
     {"kb.1.bin"},
     std::nullopt},
    {"Keyboard", 84, Transport::kUsb, OnlyPart(kFwControllerKeyboard), {"kb.1.bin"}, std::nullopt},
    {"HbnGH420", 42, Transport::kTcp, OnlyPart(kFwControllerHbn), {"hbn@1.bin"}, std::nullopt},
    {"HbnGH425B", 43, Transport::kSerial, OnlyPart(kFwControllerHbn), {"hbn@1.bin"}, std::nullopt},
    {"LedGH425B", 43, Transport::kTcp, OnlyPart(kFwControllerLed), {"ledc@2.bin"}, std::nullopt},
    {"HwnYOCU45", 130, Transport::kUsb, OnlyPart(kFwControllerHwn), {"hwn@1.bin"}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(BootloaderAndBus, SampleRunTest,
                         ::testing::ValuesIn(kBootloaderAndBusRuns),
                         [](const ::testing::TestParamInfo<SampleRun>& info) {
                             return std::string(info.param.name) + "_" +
                                    flash_fixture::TransportName(info.param.transport);
                         });

// A reader whose configuration went back to factory defaults with the new RF-controller
// firmware (0x80 answers 0x10): the user is told so and the reader's CPU is reset at the end of
// the run, also when parts of other controllers follow, whose loaders know nothing of it.
struct FactoryDefaultsRun {
    const char* name;
    std::uint32_t readerType;
    Transport transport;
    std::vector<std::uint32_t> controllers;  // the RF controller first
    std::vector<std::uint32_t> subTypes;
};

class FactoryDefaultsTest : public SampleFileTest,
                            public ::testing::WithParamInterface<FactoryDefaultsRun> {};

TEST_P(FactoryDefaultsTest, TheUserIsToldAndTheCpuIsReset) {
    const FactoryDefaultsRun& row = GetParam();
    auto options = Options(row.readerType, row.transport);
    options.hardwareType = kSamFitted;
    Start(options, /*identify=*/false);
    simulator_->InjectFault({0x80, sim::FaultKind::kStatus, 0x10, /*count=*/-1});
    const AdaptOptions parts = [&row](sim::SampleFirmwareOptions& sample) {
        sample.controllers = row.controllers;
        sample.subTypes = row.subTypes;
    };
    EXPECT_EQ(Flash(SampleFile(row.readerType, parts)), 0) << Texts();
    ExpectDone();
    EXPECT_NE(Texts().find("I M P O R T A N T   N O T E !!\n"
                           "Due to the significant Firmware Version step,\n"
                           "all Configuration Parameters of the Reader are set\n"
                           "to factory default values.\n"
                           "The Reader was resetted with command CPU-Reset.\n"),
              std::string::npos)
        << Texts();
    EXPECT_EQ(simulator_->CommandCount(0x63), 1);
}

INSTANTIATE_TEST_SUITE_P(
    ConfigurationReset, FactoryDefaultsTest,
    ::testing::Values(
        FactoryDefaultsRun{"RfcAlone", 89, Transport::kTcp, {kFwControllerRfc}, {}},
        FactoryDefaultsRun{"RfcThenBootloader",
                           89,
                           Transport::kTcp,
                           {kFwControllerRfc, kFwControllerBootloader},
                           {}},
        FactoryDefaultsRun{
            "RfcThenFpga", 43, Transport::kTcp, {kFwControllerRfc, kFwControllerFpga}, {}},
        FactoryDefaultsRun{"RfcThenKeyboard",
                           84,
                           Transport::kSerial,
                           {kFwControllerRfc, kFwControllerKeyboard},
                           {}},
        // The access controller is a DT3H (sub-type 1).
        FactoryDefaultsRun{
            "RfcThenAcc", 42, Transport::kTcp, {kFwControllerRfc, kFwControllerAcc}, {0, 1}},
        FactoryDefaultsRun{
            "RfcThenModuleBank", 120, Transport::kTcp, {kFwControllerRfc, 0x60001}, {0, 1}}),
    [](const ::testing::TestParamInfo<FactoryDefaultsRun>& info) {
        return std::string(info.param.name) + "_" + std::to_string(info.param.readerType);
    });

// A part for a controller that the reader lacks, case by case: refused by the compatibility
// check before anything is sent (an FPGA part on a reader that reports no FPGA information, a
// people counter that the reader does not have on its bus, an access controller that a module
// lacks); passed over with a line where the reader type has no such controller, and a file of
// which nothing is flashed then fails; sent to the access controller's loader on a reader type
// without one, which refuses it after the parts before it were flashed; a bootloader that the
// reader does not need is passed over with its line, and a file of that part alone succeeds;
// a bus controller class without a device on the bus is flashed nowhere, and succeeds.
enum class Stage {
    kCheck,  // refused by the compatibility check: no frame, no flash-loader start
    kRun,    // the update runs
};

struct LackedControllerRun {
    const char* name;
    std::uint32_t readerType;
    std::vector<std::uint32_t> controllers;
    std::function<void(sim::SimOptions&)> reader;  // how the reader differs from its type's
    const char* version;                           // of the file's parts; null: kFileVersion
    Stage stage;
    int result;
    const char* line;
};

class LackedControllerTest : public SampleFileTest,
                             public ::testing::WithParamInterface<LackedControllerRun> {};

TEST_P(LackedControllerTest, EndsAsTheReadmeSays) {
    const LackedControllerRun& row = GetParam();
    auto options = Options(row.readerType, Transport::kTcp);
    options.hardwareType = kSamFitted;
    if (row.reader) {
        row.reader(options);
    }
    Start(options, /*identify=*/false);
    const AdaptOptions parts = [&row](sim::SampleFirmwareOptions& sample) {
        sample.controllers = row.controllers;
        // The simulated access controller is a DT3H.
        sample.subTypes = {1};
        if (row.version != nullptr) {
            sample.controllerVersion = row.version;
        }
    };
    EXPECT_EQ(Flash(SampleFile(row.readerType, parts)), row.result) << Texts();
    EXPECT_NE(Texts().find(row.line), std::string::npos) << Texts();
    ASSERT_FALSE(calls_.empty());
    if (row.stage == Stage::kCheck) {
        // The check's text is the last word: the run ends before its sequence.
        EXPECT_EQ(calls_.back().kind, FWUPD_CB_TEXT);
        EXPECT_EQ(calls_.back().text, row.line);
        EXPECT_EQ(simulator_->CommandCount(0x55), 0);
        EXPECT_TRUE(simulator_->FlashRequests().empty());
    } else {
        EXPECT_EQ(calls_.back().kind, row.result == 0 ? FWUPD_CB_DONE : FWUPD_CB_FAILED);
    }
    // Only an RF-controller part at the head of the file is flashed.
    const bool rfcPart = row.controllers.front() == kFwControllerRfc;
    EXPECT_EQ(
        simulator_->CapturedImage(sim::kTargetRfc),
        rfcPart && row.stage == Stage::kRun ? SampleImage(row.readerType, 0, parts) : Bytes{});
    for (const std::uint8_t target :
         {sim::kTargetFpga, sim::kTargetAcc, sim::kTargetBootloader, sim::kTargetKeyboard}) {
        EXPECT_TRUE(simulator_->CapturedImage(target).empty()) << int{target};
    }
    for (const char* device : {"hbn@1.bin", "ledc@2.bin", "hwn@1.bin"}) {
        EXPECT_EQ(Captured(device), "") << device;
    }
}

// Page 0x61 lists only a device of another class.
const auto kOnlyAnLedControllerOnTheBus = [](sim::SimOptions& options) {
    options.busDevices = {{3, 2}};
};
const auto kOnlyAPeopleCounterOnTheBus = [](sim::SimOptions& options) {
    options.busDevices = {{1, 1}};
};

INSTANTIATE_TEST_SUITE_P(
    Parts, LackedControllerTest,
    ::testing::Values(
        LackedControllerRun{"KeyboardAlone",
                            42,
                            {kFwControllerKeyboard},
                            nullptr,
                            nullptr,
                            Stage::kRun,
                            FwUpdErrUnsupportedControllerType,
                            "Firmware Update of Keyboard Controller skipped: reader type 42 (RV "
                            "VRX.GH420) has no such controller\n"},
        LackedControllerRun{"RfcAndKeyboard",
                            55,
                            {kFwControllerRfc, kFwControllerKeyboard},
                            nullptr,
                            nullptr,
                            Stage::kRun,
                            0,
                            "Update 2:\nFirmware Update of Keyboard Controller skipped: reader "
                            "type 55 (RV VRX.DKW71) has no such controller\n"},
        // Type 50 reports no FPGA information (page 0x03).
        LackedControllerRun{"FpgaWithoutFpgaInformation",
                            50,
                            {kFwControllerFpga},
                            nullptr,
                            nullptr,
                            Stage::kCheck,
                            FwUpdErrMissingReaderInfo,
                            "Error -406 in Firmware Update Service: Missing parts of reader "
                            "info\n"},
        // Type 83 reports page 0x03 but has no FPGA.
        LackedControllerRun{"FpgaOnATypeWithout",
                            83,
                            {kFwControllerFpga},
                            nullptr,
                            nullptr,
                            Stage::kRun,
                            FwUpdErrUnsupportedControllerType,
                            "Firmware Update of FPGA skipped: reader type 83 (RV KDR14.xx) has "
                            "no such controller\n"},
        LackedControllerRun{"PeopleCounterOnATypeWithout",
                            50,
                            {kFwControllerHbn},
                            nullptr,
                            nullptr,
                            Stage::kCheck,
                            FwUpdErrDeviceInfoRequirement,
                            "A Reader without support for RV YOC.HBN is detected.\nThe firmware "
                            "update is not possible.\n"},
        LackedControllerRun{"PeopleCounterNotOnTheBus",
                            43,
                            {kFwControllerHbn},
                            kOnlyAnLedControllerOnTheBus,
                            nullptr,
                            Stage::kCheck,
                            FwUpdErrDeviceInfoRequirement,
                            "A Reader without RV YOC.HBN is detected.\nPlease connect your RV "
                            "YOC.HBN and try again.\n"},
        // The reader's side of the class is activated and reset; no device is flashed: a people
        // counter of device type 2 satisfies the check, but only those of type 1 are flashed.
        LackedControllerRun{"PeopleCounterOfDeviceType2",
                            43,
                            {kFwControllerHbn},
                            [](sim::SimOptions& options) {
                                options.busDevices = {{2, 1}};
                            },
                            nullptr,
                            Stage::kRun,
                            0,
                            "0. Step: Activate File Upload of HBN...OK\n6. Step: Reset "
                            "Bootloader of Reader...OK\nReady\n"},
        LackedControllerRun{"LedControllerNotOnTheBus",
                            43,
                            {kFwControllerLed},
                            kOnlyAPeopleCounterOnTheBus,
                            nullptr,
                            Stage::kRun,
                            0,
                            "0. Step: Activate File Upload of LED-Controller...OK\n6. Step: "
                            "Reset Bootloader of Reader...OK\nReady\n"},
        LackedControllerRun{"HwnControllerNotOnTheBus",
                            130,
                            {kFwControllerHwn},
                            kOnlyAnLedControllerOnTheBus,
                            nullptr,
                            Stage::kRun,
                            0,
                            "0. Step: Activate File Upload of HWN-Controller...OK\nOK\nReady\n"},
        // The module variant without an access controller (bit 6 of the hardware type).
        LackedControllerRun{"AccOnAModuleWithout",
                            42,
                            {kFwControllerAcc},
                            [](sim::SimOptions& options) { options.hardwareType = 0x41; },
                            nullptr,
                            Stage::kCheck,
                            FwUpdErrWrongControllerType,
                            "A module version without an ACC is detected.\nThe firmware update "
                            "is not possible.\n"},
        // The RF controller is flashed; the reader's loader knows no access controller.
        LackedControllerRun{"AccOnATypeWithout",
                            83,
                            {kFwControllerRfc, kFwControllerAcc},
                            nullptr,
                            nullptr,
                            Stage::kRun,
                            FwUpdErrActivation,
                            "Update 2:\nFirmware Update of ACC from V2.0.0 to V02.04.01\n1. "
                            "Step: Activate File Upload...failed"},
        // The reader's bootloader 1.4 is not older than the file's.
        LackedControllerRun{"BootloaderNotNeededAlone",
                            64,
                            {kFwControllerBootloader},
                            nullptr,
                            "01.04.00",
                            Stage::kRun,
                            0,
                            "Firmware Update of BL not nessesary\n"}),
    [](const ::testing::TestParamInfo<LackedControllerRun>& info) { return info.param.name; });

// The access controller of the GH425-A family takes its part partition by partition: the
// partitions arrive in order, one capture each, and together make the sample image.
TEST_F(SampleFileTest, AccessControllerPartitionsArriveInOrder) {
    auto options = Options(44, Transport::kTcp);
    options.hardwareType = kSamFitted;
    Start(options, /*identify=*/false);
    const auto adapt = [](sim::SampleFirmwareOptions& sample) {
        sample.controllers = {kFwControllerAcc};
        sample.accReset = true;
    };
    EXPECT_EQ(Flash(SampleFile(44, adapt)), 0) << Texts();
    ExpectDone();
    EXPECT_EQ(Captured("acc.1.bin") + Captured("acc.2.bin"), Text(SampleImage(44, 0, adapt)));
    EXPECT_FALSE(Captured("acc.1.bin").empty());
}

// --- Handheld readers ---------------------------------------------------------------------------
//
// With a user at the device, who presses the button when a prompt asks for it: every prompt
// that shows is closed, and the image arrives at the loader target of the part.

struct HandheldFile {
    const char* name;
    std::uint32_t readerType;
    Transport transport;
    std::uint32_t controller;
    const char* controllerVersion;
    bool latePromptReader;
    std::uint8_t target;
    std::vector<std::string> prompts;
};

class HandheldFileTest : public SampleFileTest,
                         public ::testing::WithParamInterface<HandheldFile> {};

TEST_P(HandheldFileTest, SampleFileIsFlashedWithThePromptsShownAndClosed) {
    const HandheldFile& row = GetParam();
    sim::SimOptions options = Options(row.readerType, row.transport);
    options.internalUpdateMs = timing_.rebootMs;
    if (row.latePromptReader) {
        options.bootloader[0] = 2;
        options.bootloader[1] = 4;
        options.flashKb = 1024;
    }
    Start(options, /*identify=*/false);
    auto prompts = std::make_shared<flash_fixture::PromptRecord>();
    engine_.mainDialog =
        std::make_unique<flash_fixture::PromptingUserInterface>(*simulator_, prompts, true);
    const AdaptOptions onePart = [&](sim::SampleFirmwareOptions& sample) {
        sample.controllers = {row.controller};
        sample.controllerVersion = row.controllerVersion;
    };

    EXPECT_EQ(Flash(SampleFile(row.readerType, onePart)), 0) << Texts();
    ExpectDone();
    EXPECT_EQ(prompts->Events(), row.prompts);
    EXPECT_EQ(simulator_->CapturedImage(row.target), SampleImage(row.readerType, 0, onePart));
}

const std::vector<std::string> kStartAndFinish = {"show 12023 after 0 packages", "close 12023",
                                                  "show 12024 after 10 packages", "close 12024"};
const std::vector<std::string> kLateStartAndFinish = {
    "show 12023 after 10 packages", "close 12023", "show 12024 after 10 packages", "close 12024"};

INSTANTIATE_TEST_SUITE_P(
    HandheldReaders, HandheldFileTest,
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
                                   {"show 12024 after 10 packages", "close 12024"}},
                      HandheldFile{"Type64WlanSerial",
                                   64,
                                   Transport::kSerial,
                                   kFwControllerWlan,
                                   "01.02.00",
                                   false,
                                   sim::kTargetWlan,
                                   {"show 12025 after 10 packages", "close 12025"}}),
    [](const ::testing::TestParamInfo<HandheldFile>& info) { return info.param.name; });

}  // namespace
