// The RF-controller update through the bootloader terminal: the package framing, whole updates
// of sample files through the callback mode on a pseudo-terminal, a network serial port and
// USB, and the faults of the terminal dialogue with the outcome each must have. The serial
// readers run at line settings of their own, mostly other than the terminal's 38400 8N1, so
// that every way out of the dialogue must bring the line back to them for the CPU reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "fwupdate/procedures/terminal_package.h"
#include "fwupdate/procedures/terminal_port.h"
#include "sim/bootloader_terminal.h"
#include "sim/flash_codes.h"
#include "sim/sample_firmware/sample_firmware.h"
#include "sim/sample_firmware/sample_firmware_images.h"
#include "tests/fwupdate/flash_fixture.h"

namespace {

using flash_fixture::Bytes;
using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;
using sim::TerminalFault;
using sim::TerminalFaultKind;

// --- Package framing -------------------------------------------------------------------------

struct FramingCase {
    const char* name;
    std::size_t imageSize;
    int number;
    std::uint8_t label;
    std::uint8_t complement;
    std::size_t imageBytes;  // how many data bytes come from the image; the rest is 0x00
};

TEST(TerminalPackageTest, FramesEachPackageOfTheImage) {
    const FramingCase cases[] = {
        {"first of 200 bytes", 200, 1, 0x01, 0xFE, 128},
        {"last of 200 bytes, filled", 200, 2, 0x02, 0xFD, 72},
        {"package 256", 256 * 128, 256, 0x00, 0xFF, 128},
        {"package 257", 257 * 128, 257, 0x01, 0xFE, 128},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes image = flash_fixture::TestImage(c.imageSize);
        const TerminalPackage package = BuildTerminalPackage(image, c.number);
        EXPECT_EQ(package[0], 0x01);
        EXPECT_EQ(package[1], c.label);
        EXPECT_EQ(package[2], c.complement);
        Bytes data(package.begin() + 3, package.begin() + 3 + 128);
        Bytes expected(image.begin() + (c.number - 1) * 128,
                       image.begin() + (c.number - 1) * 128 + static_cast<long>(c.imageBytes));
        expected.resize(128, 0x00);
        EXPECT_EQ(data, expected);
    }
    EXPECT_EQ(TerminalPackageCount(200), 2);
    EXPECT_EQ(TerminalPackageCount(256), 2);
    EXPECT_EQ(TerminalPackageCount(257), 3);
}

TEST(TerminalPackageTest, CrcCoversTheDataBytesOnly) {
    // Zero data: CRC 0 whatever the package number.
    const Bytes zeros(3 * 128, 0x00);
    for (int number : {1, 3}) {
        const TerminalPackage package = BuildTerminalPackage(zeros, number);
        EXPECT_EQ(package[131], 0x00);
        EXPECT_EQ(package[132], 0x00);
    }
    // "123456789" and zeros: the CRC-16/XMODEM check value of the text alone is 0x31C3; the
    // zero bytes behind it run the register on.
    Bytes text = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const TerminalPackage package = BuildTerminalPackage(text, 1);
    std::uint16_t crc = 0x31C3;
    for (int i = 9; i < 128; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    EXPECT_EQ(package[131], crc >> 8);
    EXPECT_EQ(package[132], crc & 0xFF);
}

TEST(TerminalPackageTest, ReceivedTextShowsOnlyWhatCameEscaped) {
    const Bytes received = {'O', 'K', 0x00, '\r', '\n', 0x18, 0xFF};
    EXPECT_EQ(TerminalText(received), "OK\\x00\r\n\\x18\\xFF");
    EXPECT_EQ(TerminalText({}), "");
}

// --- The procedure against the simulated reader ----------------------------------------------

constexpr std::uint32_t kTerminalType = 61;
constexpr std::size_t kFaultImageSize = 300;  // three packages, the last one filled
constexpr std::uint8_t kCpuReset = 0x63;

// The serial line settings a reader runs at outside its bootloader terminal.
struct ReaderLine {
    long baud;
    const char* frame;
};
// The simulated reader's own default: the terminal's speed, another frame.
constexpr ReaderLine kDefaultLine{38400, "8E1"};
constexpr ReaderLine kFastEvenLine{115200, "8E1"};

class TerminalUpdateTest : public FlashProcedureTest {
protected:
    sim::SimOptions TerminalOptions(std::uint32_t readerType, Transport transport,
                                    bool networkSerial = false, ReaderLine line = kFastEvenLine) {
        sim::SimOptions options = Options(readerType, transport);
        // The procedure's port time-outs keep a real second or more at any clock speed.
        timing_.speed = 50;
        options.terminalFlashMs = 100;
        // One NCG byte per wait: a second one cannot race the first package on a slow machine.
        options.terminalNcgMs = 60000;
        if (transport == Transport::kSerial) {
            // Back from the reboot after "RESET" well before the procedure's CPU reset.
            options.rebootMs = 5;
        }
        options.baud = line.baud;
        options.frame = line.frame;
        if (networkSerial) {
            options.ptyLink.clear();
            options.rfc2217 = true;
        }
        return options;
    }

    // Starts the reader with the port at the reader's own line settings, as a detect leaves
    // it, and identifies the reader when asked.
    void StartOnReaderLine(const sim::SimOptions& options, bool identify = true) {
        Start(options, /*identify=*/false);
        ASSERT_FALSE(HasFatalFailure());
        if (transport_ == Transport::kSerial) {
            ASSERT_EQ(module_.SetPortParameter("baud", std::to_string(options.baud).c_str()), 0);
            ASSERT_EQ(module_.SetPortParameter("frame", options.frame.c_str()), 0);
        }
        if (identify) {
            const ReaderInfo* info = module_.ReadCompleteReaderInfo(kFrameStandard);
            ASSERT_NE(info, nullptr);
            engine_.readerInfo = *info;
        }
    }

    // The serial port is back at the reader's line settings, and the CPU reset reached the
    // reader there.
    ::testing::AssertionResult ResetOnReaderLine(const sim::SimOptions& options) {
        std::string baud;
        std::string frame;
        module_.GetPortParameter("baud", baud);
        module_.GetPortParameter("frame", frame);
        if (baud != std::to_string(options.baud) || frame != options.frame) {
            return ::testing::AssertionFailure() << "the port was left at " << baud << " " << frame;
        }
        if (simulator_->CommandCount(kCpuReset) != 1) {
            return ::testing::AssertionFailure()
                   << "CPU resets received: " << simulator_->CommandCount(kCpuReset);
        }
        return ::testing::AssertionSuccess();
    }

    // The image as the terminal receives it: whole packages, filled with 0x00.
    static Bytes Filled(Bytes image) {
        image.resize(static_cast<std::size_t>(TerminalPackageCount(image.size())) * 128, 0x00);
        return image;
    }

    // Ready for the next case of a table: a new reader, an engine without parts or outcome,
    // an empty update log.
    void Restart() {
        TearDown();
        calls_.clear();
        shown_ = std::make_shared<fixture::UserInterfaceRecord>();
        engine_.Parts().clear();
        engine_.UpdateList().clear();
        engine_.runFailed = false;
        engine_.cancelRequested = false;
        engine_.SetLastError(0);
        // Emptied in place: the engine keeps its update log open for appending.
        std::ofstream(folder_.File("update.log"), std::ios::trunc);
        SetUp();
    }
};

constexpr int kPty = 0;
constexpr int kNetworkSerial = 1;
constexpr int kUsb = 2;

struct EndToEndCase {
    std::uint32_t readerType;
    int port;
    ReaderLine line = kDefaultLine;  // on a serial port
};

void PrintTo(const EndToEndCase& c, std::ostream* out) {
    *out << "type " << c.readerType << ", port " << c.port << ", " << c.line.baud << " "
         << c.line.frame;
}

// Sample files of a bootloader-terminal type, flashed by the sequencer in callback mode.
class TerminalEndToEndTest : public TerminalUpdateTest,
                             public ::testing::WithParamInterface<EndToEndCase> {};

TEST_P(TerminalEndToEndTest, SampleFileIsFlashedThroughTheTerminal) {
    const EndToEndCase c = GetParam();
    const std::uint32_t readerType = c.readerType;
    const Transport transport = c.port == kUsb ? Transport::kUsb : Transport::kSerial;
    sim::SimOptions options =
        TerminalOptions(readerType, transport, c.port == kNetworkSerial, c.line);
    // Type 92 takes the terminal when it does not report its bootloader version.
    constexpr std::uint32_t kTypeWithRegion = 92;
    if (readerType == kTypeWithRegion) {
        options.noPages = {0x05};
    }
    options.hardwareType = 0x01;  // a SAM is fitted, as the sample files ask
    StartOnReaderLine(options, /*identify=*/false);
    ASSERT_FALSE(HasFatalFailure());
    if (readerType == kTypeWithRegion) {
        // Type 92 tells its regulation in configuration block 3 (byte 5), not on a page.
        simulator_->WithReader([&](sim::SimulatedReader& reader) {
            for (const bool eeprom : {true, false}) {
                const auto block = reader.config().Block(eeprom, 3);
                Bytes data(block.begin(), block.end());
                data.at(5) = options.region;
                reader.config().Write(eeprom, 3, data);
            }
        });
    }

    constexpr std::size_t kImageSize = 3000;  // 24 packages, the last one filled
    constexpr std::uint64_t kSeed = 5;
    sim::SampleFirmwareOptions sample;
    sample.readerType = readerType;
    // The RF-controller part alone; the simulated reader reports revision 1.
    sample.controllers = {kFwControllerRfc};
    sample.readerRevisions = {0, 1};
    sample.imageSize = kImageSize;
    sample.seed = kSeed;
    // Newer than the simulated reader's 2.1.0: the reader comes back with this version.
    sample.controllerVersion = "02.04.01";
    if (readerType == kTypeWithRegion) {
        sample.region = options.region;
    }
    std::vector<std::string> written;
    ASSERT_EQ(sim::WriteSampleFirmware(sample, folder_.Path(), written), 0);
    const std::string file =
        folder_.File("sample_type" + std::to_string(readerType) + "_v2.vorn.fw.xml");

    int result = 0;
    {
        platform::ClockSpeedScope fast(timing_.speed);
        result = engine_.StartUpdate(&calls_, file.c_str(), nullptr, folder_.Path().c_str(),
                                     FWUPD_MODE_CALLBACK | FWUPD_FLAG_NO_BAUD_SCAN,
                                     fixture::RecordCallback);
    }
    EXPECT_EQ(result, 0) << Texts();
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), Filled(sim::SampleImage(sample, 0)));
    EXPECT_EQ(simulator_->TerminalEvents(), (std::vector<std::string>{"FLASHALL", "EOT", "RESET"}));
    EXPECT_NE(Texts().find("Update successfully finished."), std::string::npos) << Texts();
    if (transport == Transport::kSerial) {
        EXPECT_TRUE(ResetOnReaderLine(options));
    }
    EXPECT_TRUE(BackWithVersion({2, 4, 1})) << Texts();
}

std::string EndToEndName(const ::testing::TestParamInfo<EndToEndCase>& info) {
    static const char* const kPorts[] = {"pty", "rfc2217", "USB"};
    const EndToEndCase& c = info.param;
    std::string name = "Type" + std::to_string(c.readerType) + "_" + kPorts[c.port];
    if (c.port != kUsb &&
        (c.line.baud != kDefaultLine.baud || c.line.frame != kDefaultLine.frame)) {
        name += "_" + std::to_string(c.line.baud) + "_" + c.line.frame;
    }
    return name;
}

std::vector<EndToEndCase> OnEachPort(std::initializer_list<std::uint32_t> types,
                                     std::initializer_list<int> ports) {
    std::vector<EndToEndCase> cases;
    for (const std::uint32_t type : types) {
        for (const int port : ports) {
            cases.push_back({type, port});
        }
    }
    return cases;
}

// Every other reader type whose RF controller takes the terminal, on the pseudo-terminal.
INSTANTIATE_TEST_SUITE_P(OtherTerminalReaders, TerminalEndToEndTest,
                         ::testing::ValuesIn(OnEachPort({11u, 12u, 31u, 32u, 33u, 41u, 60u, 71u,
                                                         72u, 73u, 74u, 75u, 76u, 78u, 81u, 88u,
                                                         94u, 121u},
                                                        {kPty})),
                         EndToEndName);

INSTANTIATE_TEST_SUITE_P(TerminalReaders, TerminalEndToEndTest,
                         ::testing::ValuesIn(OnEachPort({44u, 61u, 92u},
                                                        {kPty, kNetworkSerial, kUsb})),
                         EndToEndName);

// Readers whose serial line runs at another speed than the terminal's: the line end of
// "RESET" must still leave at 38400 (the network serial port keeps settings and data in order;
// on a pseudo-terminal the reader hears it at the speed it was written at), and the line must
// be back at the reader's own settings for the CPU reset and what follows.
INSTANTIATE_TEST_SUITE_P(ReadersAtOtherLineSettings, TerminalEndToEndTest,
                         ::testing::Values(EndToEndCase{44, kPty, {115200, "8E1"}},
                                           EndToEndCase{44, kNetworkSerial, {9600, "8N1"}},
                                           EndToEndCase{61, kPty, {9600, "8N1"}},
                                           EndToEndCase{61, kNetworkSerial, {115200, "8E1"}},
                                           EndToEndCase{92, kPty, {57600, "8E1"}},
                                           EndToEndCase{92, kNetworkSerial, {57600, "8O1"}},
                                           EndToEndCase{75, kPty, {19200, "8N1"}}),
                         EndToEndName);

// --- Faults of the dialogue ------------------------------------------------------------------

struct DialogueCase {
    const char* name;
    std::vector<TerminalFault> faults;
    int code;                         // the engine's last error after the run
    std::vector<std::string> events;  // what the terminal was told
    std::vector<bool> answers;        // to the Yes/No questions, in turn
    const char* question;             // the start of the first question; null: none asked
    bool imageComplete;               // the capture holds the whole image
    int mode = FWUPD_MODE_CALLBACK;
    bool cancel = false;  // the user asked to cancel before the run
};

using K = TerminalFaultKind;
// The transfer ended with EOT and the reader was reset, at once or after a restart.
const std::vector<std::string> kEnded = {"FLASHALL", "EOT", "RESET"};
const std::vector<std::string> kRestarted = {"FLASHALL", "FLASHALL", "EOT", "RESET"};
constexpr char kNoNcgQuestion[] = "Get no response from the Bootloader Terminal";

// The ways out of the package loop that still end the transfer and reset the reader.
const DialogueCase kNakAlwaysGiveUp = {"NAK always: bounded",
                                       {{K::kNak, 2, -1, ""}},
                                       FwUpdErrUpload,
                                       kEnded,
                                       {false},
                                       "ACK, NAK or CAN requested",
                                       false};
const DialogueCase kCanGiveUp = {
    "CAN, give up", {{K::kCan, 2, 1, "Flash full"}}, FwUpdErrUpload, kEnded,
    {false},        "The Reader has cancled",        false};
const DialogueCase kWizardCancelYes = {
    "wizard cancel, Yes",           {},    FwUpdErrUserCanceled, kEnded, {true},
    "Do you really want to cancel", false, FWUPD_MODE_WIZARD,    true};

class TerminalDialogueTest : public TerminalUpdateTest {
protected:
    // Runs each case on a fresh reader of the terminal type on a pseudo-terminal.
    void RunCases(std::span<const DialogueCase> cases) {
        for (const DialogueCase& c : cases) {
            SCOPED_TRACE(c.name);
            RunCase(c);
            Restart();
        }
    }

    // `networkSerial`: on a network serial port instead of the pseudo-terminal.
    void RunCase(const DialogueCase& c, bool networkSerial = false,
                 ReaderLine line = kFastEvenLine) {
        sim::SimOptions options =
            TerminalOptions(kTerminalType, Transport::kSerial, networkSerial, line);
        // A terminal that chatters instead of sending 'C' does so at a pace that keeps the
        // pieces apart on the line, and quickly.
        for (const TerminalFault& fault : c.faults) {
            if (fault.kind == TerminalFaultKind::kNoNcg) {
                options.terminalNcgMs = 100;
            }
        }
        StartOnReaderLine(options);
        ASSERT_FALSE(HasFatalFailure());
        for (const TerminalFault& fault : c.faults) {
            simulator_->InjectTerminalFault(fault);
        }
        const Bytes image = flash_fixture::TestImage(kFaultImageSize);
        AddPart(image);
        engine_.startMode = c.mode;
        engine_.cancelRequested = c.cancel;
        shown_->answers.assign(c.answers.begin(), c.answers.end());

        EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfcViaBootloaderTerminal), c.code) << Log();
        EXPECT_EQ(engine_.runFailed, c.code != 0);
        // The aborts ("CAN") are left out: how many come depends on the road to the restart.
        std::vector<std::string> events = simulator_->TerminalEvents();
        std::erase(events, std::string("CAN"));
        EXPECT_EQ(events, c.events);
        if (c.question == nullptr) {
            EXPECT_TRUE(shown_->questions.empty());
        } else if (!shown_->questions.empty()) {
            EXPECT_EQ(shown_->questions.front().rfind(c.question, 0), 0u)
                << shown_->questions.front();
        }
        EXPECT_EQ(shown_->questions.size(), c.answers.size());
        EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc) == Filled(image), c.imageComplete);
        const bool finished = Log().find("Update successfully finished.") != std::string::npos;
        EXPECT_EQ(finished, c.code == 0) << Log();
        // Every way that gets as far as "RESET" goes on to the CPU reset, on the reader's line.
        if (std::find(events.begin(), events.end(), "RESET") != events.end()) {
            EXPECT_TRUE(ResetOnReaderLine(options)) << Log();
        }
    }
};

TEST_F(TerminalDialogueTest, PromptAndNcgFaults) {
    const DialogueCase cases[] = {
        {"no prompt: five tries",
         {{K::kNoPrompt, 0, -1, ""}},
         FwUpdErrActivation,
         {},
         {},
         nullptr,
         false},
        {"no NCG byte",
         {{K::kNoNcg, 0, -1, ""}},
         FwUpdErrDeleteFlash,
         {"FLASHALL"},
         {false},
         kNoNcgQuestion,
         false},
        // Data without 'C' is counted too: the wait does not go on for ever.
        {"chatter without NCG byte",
         {{K::kNoNcg, 0, -1, "\r\n..."}},
         FwUpdErrDeleteFlash,
         {"FLASHALL"},
         {false},
         kNoNcgQuestion,
         false},
        {"single bytes without NCG byte, restart",
         {{K::kNoNcg, 0, 1, "."}},
         0,
         kRestarted,
         {true},
         kNoNcgQuestion,
         true},
        {"error in lower case",
         {{K::kError, 0, 1, "flash error"}},
         FwUpdErrDeleteFlash,
         {"FLASHALL"},
         {false},
         kNoNcgQuestion,
         false},
        // The first "FLASHALL" never gets its CR: the restart aborts it with "CAN".
        {"direct mode restarts once by itself",
         {{K::kLostEcho, 0, 1, "FLASHALL"}},
         0,
         kEnded,
         {},
         nullptr,
         true,
         FWUPD_MODE_DIRECT},
        {"direct mode restarts only once",
         {{K::kLostEcho, 0, 2, "FLASHALL"}},
         FwUpdErrActivation,
         {},
         {false},
         "Error while sending 'FLASHALL'",
         false,
         FWUPD_MODE_DIRECT},
    };
    RunCases(cases);
}

TEST_F(TerminalDialogueTest, PackageFaults) {
    const DialogueCase cases[] = {
        {"NAK three times", {{K::kNak, 2, 3, ""}}, 0, kEnded, {}, nullptr, true},
        kNakAlwaysGiveUp,
        {"CAN, restart from package 1",
         {{K::kCan, 2, 1, "Flash full"}},
         0,
         kRestarted,
         {true},
         "The Reader has cancled",
         true},
        kCanGiveUp,
        {"garbage instead of ACK, restart",
         {{K::kGarbage, 2, 1, "#"}},
         0,
         kRestarted,
         {true},
         "ACK, NAK or CAN",
         true},
    };
    RunCases(cases);
}

TEST_F(TerminalDialogueTest, EndOfTransferAndCancel) {
    const DialogueCase cases[] = {
        {"EOT unanswered",
         {{K::kEotUnanswered, 0, 1, ""}},
         FwUpdErrDeleteFlash,
         {"FLASHALL", "EOT"},
         {},
         nullptr,
         false},
        {"RESET echo lost",
         {{K::kLostEcho, 0, 1, "RESET"}},
         FwUpdErrReset,
         {"FLASHALL", "EOT"},
         {},
         nullptr,
         true},
        kWizardCancelYes,
        {"wizard cancel, No then Yes",
         {},
         FwUpdErrUserCanceled,
         kEnded,
         {false, true},
         "Do you really want to cancel",
         false,
         FWUPD_MODE_WIZARD,
         true},
    };
    RunCases(cases);
}

// The ways out of the package loop that end with "RESET" and the CPU reset, on both serial
// transports and at line settings the terminal does not run at (38400 8E1 differs in the
// frame alone, which only the network serial port carries).
TEST_F(TerminalDialogueTest, WaysThroughResetEndOnTheReadersOwnLine) {
    const DialogueCase complete = {"complete", {}, 0, kEnded, {}, nullptr, true};
    const struct {
        const DialogueCase& way;
        bool networkSerial;
        ReaderLine line;
    } cases[] = {
        {kWizardCancelYes, false, {9600, "8N1"}},  {kWizardCancelYes, true, {115200, "8E1"}},
        {kNakAlwaysGiveUp, false, {57600, "8O1"}}, {kNakAlwaysGiveUp, true, {9600, "8N1"}},
        {kCanGiveUp, false, {19200, "8E1"}},       {kCanGiveUp, true, {57600, "8O1"}},
        {complete, true, {38400, "8E1"}},          {kWizardCancelYes, true, {38400, "8E1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way.name) + (c.networkSerial ? " on RFC 2217 at " : " at ") +
                     std::to_string(c.line.baud) + " " + c.line.frame);
        RunCase(c.way, c.networkSerial, c.line);
        Restart();
    }
}

TEST_F(TerminalUpdateTest, NoPromptTriesFiveTimesAndTellsTheUser) {
    StartOnReaderLine(TerminalOptions(kTerminalType, Transport::kSerial));
    ASSERT_FALSE(HasFatalFailure());
    simulator_->InjectTerminalFault({TerminalFaultKind::kNoPrompt, 0, -1, ""});
    AddPart(flash_fixture::TestImage(kFaultImageSize));
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfcViaBootloaderTerminal), FwUpdErrActivation);
    const std::string log = Log();
    EXPECT_NE(log.find("Get no response from Bootloader Terminal. Prompt '>' doesn't come"),
              std::string::npos)
        << log;
    // The banner, then the line end of each of the five CRs.
    EXPECT_NE(log.find("VORN Bootloader"), std::string::npos) << log;
    ASSERT_EQ(shown_->messages.size(), 1u);
    EXPECT_EQ(shown_->messages[0].rfind("Get no response from Bootloader Terminal\n", 0), 0u);
}

TEST_F(TerminalUpdateTest, ReaderCancelShowsItsMessageWithoutTheCanBytes) {
    StartOnReaderLine(TerminalOptions(kTerminalType, Transport::kSerial));
    ASSERT_FALSE(HasFatalFailure());
    simulator_->InjectTerminalFault({TerminalFaultKind::kCan, 2, 1, "Flash full\r\n"});
    AddPart(flash_fixture::TestImage(kFaultImageSize));
    shown_->answers = {false};
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfcViaBootloaderTerminal), FwUpdErrUpload);
    EXPECT_NE(Texts().find("CAN: Flash full\r\n"), std::string::npos) << Texts();
    // The run was not complete: the trail says so, and only the code tells why.
    EXPECT_EQ(Texts().find("Update successfully finished."), std::string::npos);
}

TEST_F(TerminalUpdateTest, EepromErrorOfTheLoaderStartIsAFailure) {
    for (const int mode : {FWUPD_MODE_CALLBACK, FWUPD_MODE_DIRECT}) {
        SCOPED_TRACE(mode);
        sim::SimOptions options = TerminalOptions(kTerminalType, Transport::kSerial);
        options.loaderStartStatus = 0x10;
        StartOnReaderLine(options);
        ASSERT_FALSE(HasFatalFailure());
        AddPart(flash_fixture::TestImage(kFaultImageSize));
        engine_.startMode = mode;
        EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfcViaBootloaderTerminal), FwUpdErrActivation);
        EXPECT_TRUE(simulator_->TerminalEvents().empty());
        // Direct mode says it in the trail, the other modes in a message box.
        const std::string said = mode == FWUPD_MODE_DIRECT
                                     ? Log()
                                     : (shown_->messages.empty() ? "" : shown_->messages[0]);
        EXPECT_NE(said.find("The Reader signals EEPROM-Error"), std::string::npos) << said;
        EXPECT_EQ(shown_->messages.size(), mode == FWUPD_MODE_DIRECT ? 0u : 1u);
        Restart();
    }
}

TEST_F(TerminalUpdateTest, TcpIpIsRefusedBeforeTheBootloaderStarts) {
    for (const std::uint32_t readerType : {92u, kTerminalType}) {
        SCOPED_TRACE(readerType);
        sim::SimOptions options = Options(readerType, Transport::kTcp);
        options.noPages = {0x05};
        Start(options);
        AddPart(flash_fixture::TestImage(kFaultImageSize));
        EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfcViaBootloaderTerminal), FwUpdErrPortType);
        EXPECT_EQ(simulator_->CommandCount(0x55), 0);
        const bool oldBootloaderText =
            Texts().find("has an older RFC-Firmware with the old XModem") != std::string::npos;
        EXPECT_EQ(oldBootloaderText, readerType == 92) << Texts();
        Restart();
    }
}

}  // namespace
