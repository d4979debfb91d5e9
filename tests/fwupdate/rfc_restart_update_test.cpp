// The RF-controller procedures that restart through the flash loader (KDR14, KDR13, KDR16,
// DoorWiseHighEnd, YOC, GH425B), the one with the bootloader wait (GH420), the banked one
// (GH412) and the SVE.JOTA bank procedure, against the simulated reader: the image arrives as
// the part holds it, in the frames of the procedure, and the reader comes back with its new
// firmware; what sets the procedures apart shows in one table of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fwupdate/flash_fixture.h"

namespace {

using flash_fixture::Bytes;
using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;

// Activation fields expected in the first activate request of the KDR14, KDR13, KDR16, YOC and
// GH420 rows; kShortActivation, with one byte, is expected of the GH425B rows only.
const Bytes kStandardActivation = {0x00, 0x00, 0x00};
const Bytes kShortActivation = {0x00};
// Controller types of SVE.JOTA parts; the table's Jota rows lay out their part as kJotaBank1 and
// run under it.
constexpr std::uint32_t kJotaBank1 = 0x60001;
constexpr std::uint32_t kJotaBank2 = 0x60002;

// Turns image bytes into a std::string so that they compare directly with folder_.Read of the
// simulator's capture files, which returns text.
std::string AsText(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// --- What sets the procedures apart ----------------------------------------------------------

enum class PartKind { kSingle, kBanked, kJota };

// One row of the parameterised table: which procedure runs for which reader type and port, how the
// part is laid out, and what the run must yield. That is its result, the fields of the first
// activate request, the size of the first upload package, and texts that must or must not appear
// in the callback report.
struct Difference {
    const char* name;
    FlashProcedure procedure;
    std::uint32_t readerType;
    Transport transport;
    PartKind part;
    int loaderPacketLength;  // 0: the type's own
    // Expected return of Run: 0 for a completed update, FwUpdErrActivation where the packet length
    // is refused.
    int result;
    // Compared byte for byte with the fields of the first activate request; an empty vector
    // expects a request with no bytes after the function.
    Bytes activationFields;
    std::size_t packageSize;  // of the first package; 0 when none is sent
    // Substrings searched for in the whole callback text: each one in shown must be found, each
    // one in notShown must be absent.
    std::vector<const char*> shown;
    std::vector<const char*> notShown;
};

// Runs ShowsInTheFramesAndTheReport once for each row of kDifferences, on the simulated reader of
// FlashProcedureTest.
class ProcedureDifferenceTest : public FlashProcedureTest,
                                public ::testing::WithParamInterface<Difference> {};

TEST_P(ProcedureDifferenceTest, ShowsInTheFramesAndTheReport) {
    const Difference& row = GetParam();
    // packetLength is set to the row's loader packet length, so 0 leaves the reader type's own and
    // any other value is the length that the procedure must accept or refuse.
    auto options = Options(row.readerType, row.transport);
    options.packetLength = row.loaderPacketLength;
    Start(options);
    // The image is ten bytes longer than the expected first package, so the upload needs a second
    // package and the first must be full. For example, packageSize 256 gives a 266-byte image, and
    // GH420 on serial gets 1034 bytes, of which the first package takes only 1024. Rows that
    // expect no upload use 1000 bytes.
    const std::size_t imageSize = row.packageSize > 0 ? row.packageSize + 10 : 1000;
    const std::uint32_t controllerType =
        row.part == PartKind::kJota ? kJotaBank1 : kFwControllerRfc;
    // Jota rows lay the part out under kJotaBank1, all others as the RF controller; the same type
    // is passed to Run below.
    FwUpdControllerPart& part =
        AddPart(flash_fixture::TestImage(imageSize), "3.4.5", controllerType);
    // Part and engine are both set to bank 7 because the banked procedure reports the engine's
    // bank. The row expects "(Bank 7)" in the report; for Jota, sub-type 258 shows as "(Bank
    // 258)".
    if (row.part == PartKind::kBanked) {
        part.hasBank = true;
        part.bankNumber = 7;
        engine_.currentPartHasBank = true;
        engine_.currentBank = 7;
    } else if (row.part == PartKind::kJota) {
        part.controllerSubType = 258;
        engine_.currentJotaType = static_cast<int>(kJotaBank1);
    }

    EXPECT_EQ(Run(row.procedure, controllerType), row.result) << Texts();
    // Every row, the refusing ones included, expects an activate request with its fields. So a
    // packet length that is too long is refused only after the activation has gone out, and before
    // any upload.
    const auto activations = Requests(sim::kFunctionActivate);
    ASSERT_FALSE(activations.empty());
    EXPECT_EQ(activations[0].fields, row.activationFields);
    const auto uploads = Requests(sim::kFunctionUpload);
    // A packageSize of 0 demands that no upload request is sent at all; otherwise only the first
    // package's size is checked.
    if (row.packageSize == 0) {
        EXPECT_TRUE(uploads.empty());
    } else {
        ASSERT_FALSE(uploads.empty());
        EXPECT_EQ(uploads[0].packageSize, row.packageSize);
    }
    // Texts() is searched afresh for each entry and printed with the missing or unwanted text when
    // the check does not hold.
    for (const char* text : row.shown) {
        EXPECT_NE(Texts().find(text), std::string::npos) << text << "\n" << Texts();
    }
    for (const char* text : row.notShown) {
        EXPECT_EQ(Texts().find(text), std::string::npos) << text << "\n" << Texts();
    }
}

// Found only when nothing, such as a waiting line, stands between the end of step 1 and the start
// of step 2.
constexpr char kStartThenActivate[] =
    "1. Step: Start the Flash Loader in the Reader...OK\n2. Step: Activate File Upload...OK\n";

// The instantiation below takes each test's name from the name field, so names must stay unique
// and consist of letters, digits and underscores only.
const Difference kDifferences[] = {
    // Re-connections after the loader's start and after its reset, by port.
    {"KDR14KeepsTcpUntilTheReset",
     QSDM_FwUpdModule::UpdateRfc_KDR14,
     83,
     Transport::kTcp,
     PartKind::kSingle,
     0,
     0,
     kStandardActivation,
     256,
     {kStartThenActivate, "Waiting for reboot of Reader...reconnected successful\n"},
     {"Waiting for reconnection"}},
    {"KDR14CountsTheUsbEnumeration",
     QSDM_FwUpdModule::UpdateRfc_KDR14,
     83,
     Transport::kUsb,
     PartKind::kSingle,
     0,
     0,
     kStandardActivation,
     256,
     {"Waiting for new enumeration of Reader...OK\n2. Step"},
     {}},
    // Kept through the reset too, and yet "reconnected successful" after the pause.
    {"KDR13KeepsTcpThroughout",
     QSDM_FwUpdModule::UpdateRfc_KDR13,
     86,
     Transport::kTcp,
     PartKind::kSingle,
     0,
     0,
     kStandardActivation,
     256,
     {kStartThenActivate, "Waiting for reboot of Reader...reconnected successful\n"},
     {"Waiting for reconnection"}},
    {"KDR16ReconnectsTcp",
     QSDM_FwUpdModule::UpdateRfc_KDR16,
     89,
     Transport::kTcp,
     PartKind::kSingle,
     0,
     0,
     kStandardActivation,
     256,
     {"Waiting for reconnection to Reader...OK\n2. Step",
      "Waiting for reboot of Reader...reconnected successful\n"},
     {}},
    {"YocWaitsForNothingOnTcp",
     QSDM_FwUpdModule::UpdateRfc_YOC,
     14,
     Transport::kTcp,
     PartKind::kSingle,
     0,
     0,
     kStandardActivation,
     256,
     {kStartThenActivate, "5. Step: Reset Bootloader...OK\nReady\n"},
     {"Waiting for"}},
    {"GH425BReenumeratesUsb",
     QSDM_FwUpdModule::UpdateRfc_GH425B,
     43,
     Transport::kUsb,
     PartKind::kSingle,
     0,
     0,
     kShortActivation,
     512,
     {"Waiting for new enumeration of Reader...OK\n2. Step",
      "Waiting for reboot of Reader...reconnected successful\n"},
     {}},
    // Package limits.
    {"KDR14Refuses257",
     QSDM_FwUpdModule::UpdateRfc_KDR14,
     83,
     Transport::kTcp,
     PartKind::kSingle,
     257,
     FwUpdErrActivation,
     kStandardActivation,
     0,
     {"Packet length (257) is oversized\n"},
     {"3. Step"}},
    {"KDR16Refuses257",
     QSDM_FwUpdModule::UpdateRfc_KDR16,
     89,
     Transport::kTcp,
     PartKind::kSingle,
     257,
     FwUpdErrActivation,
     kStandardActivation,
     0,
     {"Packet length (257) is oversized\n"},
     {}},
    {"GH425BAccepts528",
     QSDM_FwUpdModule::UpdateRfc_GH425B,
     43,
     Transport::kTcp,
     PartKind::kSingle,
     528,
     0,
     kShortActivation,
     528,
     {"4. Step: Upload and flash Data...OK\n"},
     {}},
    {"GH425BRefuses529",
     QSDM_FwUpdModule::UpdateRfc_GH425B,
     43,
     Transport::kTcp,
     PartKind::kSingle,
     529,
     FwUpdErrActivation,
     kShortActivation,
     0,
     {"Packet length (529) is oversized\n"},
     {}},
    {"BanksAccept4000",
     QSDM_FwUpdModule::UpdateRfcBanks_GH412,
     351,
     Transport::kTcp,
     PartKind::kSingle,
     4000,
     0,
     {0x01, 0x03, 0x01, 0x01},
     4000,
     {"Firmware Update of RFC from V2.1.0 to V3.4.5\n"},
     {}},
    {"BanksRefuse4001",
     QSDM_FwUpdModule::UpdateRfcBanks_GH412,
     351,
     Transport::kTcp,
     PartKind::kSingle,
     4001,
     FwUpdErrActivation,
     {0x01, 0x03, 0x01, 0x01},
     0,
     {"Packet length (4001) is oversized\n"},
     {}},
    {"GH420Accepts32000",
     QSDM_FwUpdModule::UpdateRfc_GH420,
     42,
     Transport::kTcp,
     PartKind::kSingle,
     32000,
     0,
     kStandardActivation,
     32000,
     {"3. Step: Upload Data...OK\n4. Step: Update Flash......OK\n"},
     {"Delete Flash"}},
    {"GH420CapsSerialAt1024",
     QSDM_FwUpdModule::UpdateRfc_GH420,
     42,
     Transport::kSerial,
     PartKind::kSingle,
     32000,
     0,
     kStandardActivation,
     1024,
     {"5. Step: Reset Bootloader...OK\n"},
     {}},
    {"JotaAccepts4000",
     QSDM_FwUpdModule::UpdateSveJotaBank,
     120,
     Transport::kTcp,
     PartKind::kJota,
     4000,
     0,
     {0x01, 0x01, 0x02, 0x01, 0x03, 0x04, 0x05},
     4000,
     {"Firmware Update of SVE.JOTA (Bank 258) to V3.4.5\n1. Step: Activate File Upload...OK\n"
      "2. Step: Upload and flash Data...OK\nReady\n"},
     {"Start the Flash Loader"}},
    {"JotaRefuses4001",
     QSDM_FwUpdModule::UpdateSveJotaBank,
     120,
     Transport::kTcp,
     PartKind::kJota,
     4001,
     FwUpdErrActivation,
     {0x01, 0x01, 0x02, 0x01, 0x03, 0x04, 0x05},
     0,
     {"Packet length (4001) is oversized\n"},
     {}},
    // The bank form of the activation: no bytes after the function.
    {"BankedActivation",
     QSDM_FwUpdModule::UpdateRfcBanks_GH412,
     45,
     Transport::kTcp,
     PartKind::kBanked,
     0,
     0,
     {},
     1024,
     {"Firmware Update of RFC (Bank 7) to V3.4.5\n"},
     {}},
};

// With this name generator a case shows as
// Procedures/ProcedureDifferenceTest.ShowsInTheFramesAndTheReport/KDR14Refuses257.
INSTANTIATE_TEST_SUITE_P(Procedures, ProcedureDifferenceTest, ::testing::ValuesIn(kDifferences),
                         [](const ::testing::TestParamInfo<Difference>& info) {
                             return std::string(info.param.name);
                         });

// --- GH420: the loader's write, the restart check and the access controller's reset --------

class Gh420Test : public FlashProcedureTest {
protected:
    // Reader type 42 over TCP, the type on which UpdateRfc_GH420 runs in every test of this group.
    void StartGh420() { Start(42, Transport::kTcp); }
    // Makes the simulator answer `count` commands with byte controlByte with status 0x84. With -1
    // the fault stays for every answer, as the never-answering test uses.
    void BusyAnswers(std::uint8_t controlByte, int count) {
        simulator_->InjectFault({controlByte, sim::FaultKind::kStatus, 0x84, count, 0});
    }
};

// 45 answers of command 0x66 carry status 0x84 before the write completes. Each gets a '+' mark,
// and the report breaks the marks every 42 onto a tab-indented line: 45 = 42 + 3 gives one full
// line and "+++" before OK.
TEST_F(Gh420Test, MarksEachUnansweredLookInLinesOf42) {
    StartGh420();
    AddPart(flash_fixture::TestImage(3000));
    BusyAnswers(0x66, 45);
    ASSERT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_GH420), 0) << Texts();
    EXPECT_NE(
        Texts().find("4. Step: Update Flash...\n\t" + std::string(42, '+') + "\n\t+++...OK\n"),
        std::string::npos)
        << Texts();
    // The marks are for the eye only.
    EXPECT_NE(Log().find("4. Step: Update Flash......OK\r\n"), std::string::npos) << Log();
}

// With status 0x84 kept on every answer to 0x66, the wait ends with FwUpdErrWaitFlash and
// runFailed set. The run stops in step 4, so no reset request follows.
TEST_F(Gh420Test, ALoaderThatNeverAnswersEndsAfterTwoMinutes) {
    StartGh420();
    AddPart(flash_fixture::TestImage(3000));
    BusyAnswers(0x66, -1);
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_GH420), FwUpdErrWaitFlash);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_NE(Texts().find("failed: RFC-Bootloader doesn't respond in the space of 2 minutes\n"),
              std::string::npos);
    EXPECT_TRUE(Requests(sim::kFunctionReset).empty());
}

TEST_F(Gh420Test, AReaderThatDoesNotRebootEndsAfterTwentySeconds) {
    StartGh420();
    AddPart(flash_fixture::TestImage(3000));
    // Every software-version answer comes back damaged.
    simulator_->InjectFault({0x65, sim::FaultKind::kCorruptChecksum, 0, -1, 0});
    // Step 5 waits for a valid answer to command 0x65; with every checksum corrupted none arrives,
    // and the procedure ends with FwUpdErrReset.
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_GH420), FwUpdErrReset);
    EXPECT_NE(
        Texts().find("5. Step: Reset Bootloader...failed: RFC doesn't reboot in the space of 20 "
                     "seconds\n"),
        std::string::npos)
        << Texts();
}

TEST_F(Gh420Test, TheTerminalModelUsesItsOwnTimeOut) {
    // hardwareType 0x40 with reader type 42 gives the name checked below; the time-out rule under
    // test depends on that name.
    auto options = Options(42, Transport::kTcp);
    options.hardwareType = 0x40;  // a GHT420
    Start(options);
    ASSERT_STREQ(module_.GetReaderName(), "RV VRX.GHT420");
    AddPart(flash_fixture::TestImage(2000));
    ASSERT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_GH420), 0) << Texts();
    // For this model the log states 5000 ms, while readerTimeoutMs, checked below, keeps the
    // loader's 500.
    EXPECT_NE(Log().find("Max. Timeout responded from reader is: 5000ms\r\n"), std::string::npos)
        << Log();
    // The loader's own answer is kept.
    EXPECT_EQ(engine_.readerTimeoutMs, 500);
}

// The 9000-byte image must be uploaded whole before the delete and reset requests, which are the
// last two requests of the run. The capture must equal the image, so it was written in order and
// in one piece.
TEST_F(Gh420Test, TheLoaderWritesOnlyWhenToldAfterTheUpload) {
    StartGh420();
    const Bytes image = flash_fixture::TestImage(9000);
    AddPart(image);
    ASSERT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_GH420), 0) << Texts();
    const auto requests = Requests();
    // At least three requests are required so that indexing size() - 2 stays in range and an
    // upload comes before the delete.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[requests.size() - 2].function, sim::kFunctionDelete);
    EXPECT_EQ(requests.back().function, sim::kFunctionReset);
    EXPECT_EQ(folder_.Read("capture/rfc.1.bin"), AsText(image));
}

TEST_F(Gh420Test, ACancelledUploadStopsWithThePackageOnItsWay) {
    StartGh420();
    AddPart(flash_fixture::TestImage(3 * 4096));
    // onPackage_ receives the number of the package being sent. Setting cancelRequested at package
    // 2 lets that package go out but stops the run before a third, so exactly two uploads are
    // recorded.
    onPackage_ = [this](int current) {
        if (current == 2) {
            engine_.cancelRequested = true;
        }
    };
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_GH420), FwUpdErrUserCanceled);
    EXPECT_EQ(Requests(sim::kFunctionUpload).size(), 2u);
    EXPECT_TRUE(Requests(sim::kFunctionDelete).empty());
    EXPECT_TRUE(Requests(sim::kFunctionReset).empty());
    // The package that was out when the user cancelled is not judged.
    EXPECT_EQ(Log().find("Upload Package 2...OK"), std::string::npos) << Log();
}

// One case of the access controller reset after GH420. partAsks sets the part's accReset,
// noResetInBetween the engine's flag, and resetsSent is the expected count of command 0x64. The
// last field is the text that must follow step 5 directly.
struct AccReset {
    const char* name;
    bool partAsks;
    bool noResetInBetween;
    int resetsSent;
    const char* shownAfterTheReset;
};

class Gh420AccResetTest : public Gh420Test, public ::testing::WithParamInterface<AccReset> {};

TEST_P(Gh420AccResetTest, FollowsThePartAndTheSequencer) {
    const AccReset& row = GetParam();
    StartGh420();
    // AddPart returns the part by reference, so its accReset flag is set before Run reads it.
    AddPart(flash_fixture::TestImage(2000)).accReset = row.partAsks;
    engine_.noResetInBetween = row.noResetInBetween;
    ASSERT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_GH420), 0) << Texts();
    // CommandCount(0x64) counts the ACC reset commands that reached the simulator: 0 without the
    // part's flag, 1 with it.
    EXPECT_EQ(simulator_->CommandCount(0x64), row.resetsSent);
    EXPECT_NE(
        Texts().find(std::string("5. Step: Reset Bootloader...OK\n") + row.shownAfterTheReset),
        std::string::npos)
        << Texts();
}

// Without the part's flag no 0x64 is sent, whatever the engine's flag. With it, step 6 follows,
// and the wait for the reader's reboot comes after it only when noResetInBetween is also true.
const AccReset kAccResets[] = {
    {"WithoutTheFlag", false, true, 0, "Ready\n"},
    {"WithTheFlag", true, false, 1, "6. Step: Reset ACC...OK\nReady\n"},
    {"WithTheFlagAndMorePartsToCome", true, true, 1,
     "6. Step: Reset ACC...OK\nWaiting for reboot of Reader...reconnected successful\nReady\n"},
};

INSTANTIATE_TEST_SUITE_P(Gh420, Gh420AccResetTest, ::testing::ValuesIn(kAccResets),
                         [](const ::testing::TestParamInfo<AccReset>& info) {
                             return std::string(info.param.name);
                         });

// One answer to 0x64 with status 0x11 fails step 6: the run returns FwUpdErrReset, sets runFailed,
// and the report shows the status byte in hex.
TEST_F(Gh420Test, ARefusedAccResetFailsTheRun) {
    StartGh420();
    AddPart(flash_fixture::TestImage(2000)).accReset = true;
    simulator_->InjectFault({0x64, sim::FaultKind::kStatus, 0x11, 1, 0});
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_GH420), FwUpdErrReset);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_NE(Texts().find("6. Step: Reset ACC...failed (status byte = 0x11)\n"), std::string::npos)
        << Texts();
}

// --- Banks ------------------------------------------------------------------------------------

class BankTest : public FlashProcedureTest {
protected:
    // Lays out a part carrying the bank number. RunBank flashes the part whose bank equals the
    // number passed to it.
    FwUpdControllerPart& AddBank(const Bytes& image, std::uint32_t bank) {
        FwUpdControllerPart& part = AddPart(image);
        part.hasBank = true;
        part.bankNumber = bank;
        return part;
    }
    // Both engine fields must be set before Run: currentPartHasBank selects the bank form, and
    // currentBank picks the part among those laid out.
    int RunBank(std::uint32_t bank) {
        engine_.currentPartHasBank = true;
        engine_.currentBank = static_cast<int>(bank);
        return Run(QSDM_FwUpdModule::UpdateRfcBanks_GH412);
    }
};

// Each call flashes only its own bank and writes its own capture file, rfc.1.bin and rfc.2.bin.
TEST_F(BankTest, EachBankIsFlashedOnceInItsOwnCall) {
    Start(45, Transport::kTcp);
    const Bytes first = flash_fixture::TestImage(2500);
    Bytes second = flash_fixture::TestImage(1800);
    // Flipping the first byte makes the two images differ, so that bank 2 receiving bank 1's
    // image, or the reverse, shows in the captures.
    second[0] ^= 0xFF;
    AddBank(first, 1);
    AddBank(second, 2);

    EXPECT_EQ(RunBank(1), 0) << Texts();
    // The reader restarts after the first call. Waiting until the simulator is online again keeps
    // the second call from starting against a reader that is still down.
    EXPECT_TRUE(flash_test::Eventually([&] { return simulator_->Online(); }));
    EXPECT_EQ(RunBank(2), 0) << Texts();
    EXPECT_EQ(folder_.Read("capture/rfc.1.bin"), AsText(first));
    EXPECT_EQ(folder_.Read("capture/rfc.2.bin"), AsText(second));
    // Both parts use AddPart's default version, hence V1.2.3 for each bank.
    EXPECT_NE(Texts().find("Firmware Update of RFC (Bank 1) to V1.2.3\n"), std::string::npos);
    EXPECT_NE(Texts().find("Firmware Update of RFC (Bank 2) to V1.2.3\n"), std::string::npos);
    // The loader's time-out with half of it again.
    EXPECT_NE(Log().find("Max. Timeout responded from reader is: 750ms\r\n"), std::string::npos);
}

// A second part for bank 1 is refused with FwUpdErrMultipleBanks. The report holds that single
// line, no 0x55 command is counted and no flash request is recorded, so the check comes before any
// exchange with the loader.
TEST_F(BankTest, TwoPartsOfOneBankAreRefusedBeforeAnythingIsSent) {
    Start(45, Transport::kTcp);
    AddBank(flash_fixture::TestImage(500), 1);
    AddBank(flash_fixture::TestImage(600), 1);
    EXPECT_EQ(RunBank(1), FwUpdErrMultipleBanks);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_EQ(Texts(), "Multiple firmware banks not supported\n");
    EXPECT_EQ(simulator_->CommandCount(0x55), 0);
    EXPECT_TRUE(Requests().empty());
}

// Asking for bank 2 when only bank 1 is laid out gives the same FwUpdErrMultipleBanks, again
// before any 0x55 command.
TEST_F(BankTest, ABankThatNoPartNamesIsRefused) {
    Start(45, Transport::kTcp);
    AddBank(flash_fixture::TestImage(500), 1);
    EXPECT_EQ(RunBank(2), FwUpdErrMultipleBanks);
    EXPECT_EQ(simulator_->CommandCount(0x55), 0);
}

// --- SVE.JOTA module banks ----------------------------------------------------------------------

class JotaTest : public FlashProcedureTest {
protected:
    // The bank goes into controllerSubType. Each number of the version string becomes one byte at
    // the end of the activation fields.
    FwUpdControllerPart& AddJota(std::uint32_t type, std::uint32_t bank, const Bytes& image,
                                 const char* version = "1.2.3") {
        FwUpdControllerPart& part = AddPart(image, version, type);
        part.controllerSubType = bank;
        return part;
    }
    // The type is both the engine's current Jota type and the type given to Run; the part laid out
    // under that type is the one flashed.
    int RunJota(std::uint32_t type) {
        engine_.currentJotaType = static_cast<int>(type);
        return Run(QSDM_FwUpdModule::UpdateSveJotaBank, type);
    }
};

// Two Jota types, each with its own bank, image and version, are flashed by two calls into
// jota.1.bin and jota.2.bin.
TEST_F(JotaTest, TwoBanksOfAFileArriveEachUnderItsBank) {
    Start(120, Transport::kTcp);
    const Bytes first = flash_fixture::TestImage(700);
    Bytes second = flash_fixture::TestImage(900);
    // Flipping byte 1 keeps the second image distinct from the first, so a mix-up would show in
    // the captures.
    second[1] ^= 0xFF;
    AddJota(kJotaBank1, 1, first);
    AddJota(kJotaBank2, 2, second, "2.0");

    EXPECT_EQ(RunJota(kJotaBank1), 0) << Texts();
    EXPECT_EQ(RunJota(kJotaBank2), 0) << Texts();
    EXPECT_EQ(folder_.Read("capture/jota.1.bin"), AsText(first));
    EXPECT_EQ(folder_.Read("capture/jota.2.bin"), AsText(second));
    const auto activations = Requests(sim::kFunctionActivate);
    ASSERT_EQ(activations.size(), 2u);
    // Bytes 1 and 2 carry the bank, high byte first: bank 1 gives 0x00 0x01, bank 2 gives 0x00
    // 0x02, and bank 258 in the table gives 0x01 0x02. The last three bytes carry the version
    // numbers.
    EXPECT_EQ(activations[0].fields, (Bytes{0x01, 0x00, 0x01, 0x01, 1, 2, 3}));
    // A version of two numbers: the third byte is 0.
    EXPECT_EQ(activations[1].fields, (Bytes{0x01, 0x00, 0x02, 0x01, 2, 0, 0}));
    // The Jota bank procedure sends no 0x55 command and no reset request in either call.
    EXPECT_EQ(simulator_->CommandCount(0x55), 0);
    EXPECT_TRUE(Requests(sim::kFunctionReset).empty());
}

// A bank or version number that does not fit the byte width of its activation field.
struct JotaOutOfRange {
    const char* name;
    std::uint32_t bank;
    const char* version;
};

class JotaOutOfRangeTest : public JotaTest, public ::testing::WithParamInterface<JotaOutOfRange> {};

// Cut into its byte, the number would name another bank or version: nothing is sent.
TEST_P(JotaOutOfRangeTest, IsRefusedBeforeSending) {
    // Both cases end in FwUpdErrActivation with runFailed set and no request recorded.
    const JotaOutOfRange& row = GetParam();
    Start(120, Transport::kTcp);
    AddJota(kJotaBank1, row.bank, flash_fixture::TestImage(300), row.version);
    EXPECT_EQ(RunJota(kJotaBank1), FwUpdErrActivation);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_TRUE(Requests().empty());
}

// 0x10000 is one past the largest 16-bit bank, and 256 is one past the largest byte for a version
// number.
const JotaOutOfRange kJotaOutOfRange[] = {
    {"BankAbove16Bits", 0x10000, "1.2.3"},
    {"VersionNumberAbove255", 1, "1.256.0"},
};

INSTANTIATE_TEST_SUITE_P(Jota, JotaOutOfRangeTest, ::testing::ValuesIn(kJotaOutOfRange),
                         [](const ::testing::TestParamInfo<JotaOutOfRange>& info) {
                             return std::string(info.param.name);
                         });

// --- Tries per package
// ----------------------------------------------------------------------------

struct PackageTries {
    // One case of lost upload answers on the KDR16 procedure, run on the given reader type.
    const char* name;
    std::uint32_t readerType;
    // How many times package 2 of the first pass gets no answer.
    int lostAnswers;
    bool repeated;  // the upload starts again from the activation
};

class PackageTriesTest : public FlashProcedureTest,
                         public ::testing::WithParamInterface<PackageTries> {};

TEST_P(PackageTriesTest, LogsEachFailedTry) {
    const PackageTries& row = GetParam();
    Start(row.readerType, Transport::kTcp);
    const Bytes image = flash_fixture::TestImage(700);
    AddPart(image);
    // Only the first pass loses answers, so an upload repeated from the activation gets every
    // answer and the run still returns 0.
    sim::FlashFault lost;
    lost.function = sim::kFunctionUpload;
    lost.kind = sim::FlashFaultKind::kNoAnswer;
    lost.pass = 1;
    lost.package = 2;
    lost.count = row.lostAnswers;
    simulator_->InjectFlashFault(lost);

    // Both rows run the KDR16 procedure; only the reader type changes how many tries a package
    // gets before the upload is repeated.
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_KDR16), 0) << Texts();
    EXPECT_EQ(folder_.Read("capture/rfc.1.bin"), AsText(image));
    EXPECT_NE(Log().find("Upload Package 2...failed 1. time (error code = "), std::string::npos)
        << Log();
    // Tries 2 up to lostAnswers must each have their own log line; with lostAnswers 1 the loop
    // does not run.
    for (int tryNumber = 2; tryNumber <= row.lostAnswers; ++tryNumber) {
        EXPECT_NE(Log().find("failed " + std::to_string(tryNumber) + ". time (error code = "),
                  std::string::npos)
            << Log();
    }
    // Only the row whose package runs out of tries shows the line announcing the second pass.
    EXPECT_EQ(Texts().find("Update will be repeated for 2. time") != std::string::npos,
              row.repeated)
        << Texts();
    // A package that failed for good is shown with its failure before the repeat, and logged.
    const std::string failure = "failed (error code = ";
    EXPECT_EQ(Texts().find("4. Step: Upload and flash Data..." + failure) != std::string::npos,
              row.repeated)
        << Texts();
    // The search for the failure line starts at the last lost try. With 140 and two lost answers,
    // the third try succeeds and no failure line follows; with 89 the failure line comes right
    // after the first.
    const auto lastTry = Log().find(std::to_string(row.lostAnswers) + ". time (error code = ");
    ASSERT_NE(lastTry, std::string::npos);
    EXPECT_EQ(Log().find("\r\n" + failure, lastTry) != std::string::npos, row.repeated) << Log();
}

// Type 140 gets through two lost answers without a repeat; type 89 gives the package up after one
// and starts again from the activation.
const PackageTries kPackageTries[] = {
    {"WrisGoTriesThreeTimes", 140, 2, false},
    {"OthersTryOnce", 89, 1, true},
};

// Cases show as Kdr16/PackageTriesTest.LogsEachFailedTry/WrisGoTriesThreeTimes and
// .../OthersTryOnce.
INSTANTIATE_TEST_SUITE_P(Kdr16, PackageTriesTest, ::testing::ValuesIn(kPackageTries),
                         [](const ::testing::TestParamInfo<PackageTries>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
