// The RF-controller procedures of the desktop readers and reader modules (and of the readers
// whose loader restarts, waits for its bootloader or takes banks), each on the ports its
// reader types use, against the simulated reader: the image that arrives is the one the part
// holds, in the package sizes, numbers and frames of the procedure, and the reader comes back
// with its new firmware.
#include <gtest/gtest.h>

#include <string>

#include "tests/fwupdate/flash_fixture.h"

namespace {

using flash_fixture::Bytes;
using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;

// One row per reader type and transport: the procedure to run, the reader type the simulator
// takes, and what the run must send.
struct FullUpdate {
    const char* name;
    FlashProcedure procedure;
    std::uint32_t readerType;
    Transport transport;
    // The size every full upload package must have; engine_.packetLength must equal it after the
    // run.
    std::size_t packageSize;
    Bytes activationFields;
    // When false, the third field of every upload is 0. When true, the uploads are numbered 1 to
    // 4.
    bool numbered;
    // Whether exactly one delete request is expected, or none.
    bool deletes;
};

// The fields the single activation request must carry.
const Bytes kStandardActivation = {0x00, 0x00, 0x00};
const Bytes kShortActivation = {0x00};

class FullUpdateTest : public FlashProcedureTest,
                       public ::testing::WithParamInterface<FullUpdate> {};

// An image of 3 * packageSize + 77 bytes forces exactly four uploads: three full packages and a
// last one of 77 bytes. For example, 1024 gives 3149 bytes, sent as 1024, 1024, 1024 and 77.
TEST_P(FullUpdateTest, WritesTheImageAndTheReaderReturnsWithItsNewFirmware) {
    const FullUpdate& row = GetParam();
    Start(row.readerType, row.transport);
    const Bytes image = flash_fixture::TestImage(3 * row.packageSize + 77);
    AddPart(image);
    // The port's Timeout must hold the same value after the run as before it.
    int timeoutBefore = 0;
    ASSERT_EQ(module_.GetPortParameter("Timeout", &timeoutBefore), 0);

    EXPECT_EQ(Run(row.procedure), 0) << Texts();
    EXPECT_FALSE(engine_.runFailed);
    // The image is checked twice: once as the simulator captured it for the RFC target, and once
    // as the file written to capture/rfc.bin in the test folder.
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
    EXPECT_EQ(folder_.Read("capture/rfc.bin"), std::string(image.begin(), image.end()));
    // After the reset the reader must answer again, reporting version 2.2.0. The shown texts are
    // printed on failure.
    EXPECT_TRUE(BackWithVersion({2, 2, 0})) << Texts();
    int timeoutAfter = 0;
    EXPECT_EQ(module_.GetPortParameter("Timeout", &timeoutAfter), 0);
    EXPECT_EQ(timeoutAfter, timeoutBefore);

    const auto activations = Requests(sim::kFunctionActivate);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0].fields, row.activationFields);
    EXPECT_EQ(Requests(sim::kFunctionDelete).size(), row.deletes ? 1u : 0u);
    const auto uploads = Requests(sim::kFunctionUpload);
    ASSERT_EQ(uploads.size(), 4u);
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        const bool last = i + 1 == uploads.size();
        EXPECT_EQ(uploads[i].packageSize, last ? 77u : row.packageSize) << i;
        const unsigned number = row.numbered ? static_cast<unsigned>(i + 1) : 0;
        // The first field is 0x80 on every package but the last and 0x00 on the last; the second
        // field is 0. For a numbered row, package 2 is {0x80, 0, 2} and package 4 is {0x00, 0, 4}.
        EXPECT_EQ(uploads[i].fields, (Bytes{static_cast<std::uint8_t>(last ? 0x00 : 0x80), 0,
                                            static_cast<std::uint8_t>(number)}))
            << i;
    }
    EXPECT_EQ(Requests(sim::kFunctionReset).size(), 1u);
    // The engine's counters must end at package four of four.
    EXPECT_EQ(engine_.packetLength, static_cast<int>(row.packageSize));
    EXPECT_EQ(engine_.totalPackages, 4);
    EXPECT_EQ(engine_.currentPackage, 4);
    EXPECT_NE(Texts().find("Ready\n"), std::string::npos);
}

// The test name is the row name joined to the transport name. Each name and transport pair appears
// once in kFullUpdates, so the names stay unique.
std::string RowName(const ::testing::TestParamInfo<FullUpdate>& info) {
    return std::string(info.param.name) + "_" + flash_fixture::TransportName(info.param.transport);
}

// Note the DK63 row, which runs the DKW63 procedure as type 77 and expects four activation fields.
// The DW07 rows use a different reader type per transport, and its serial row uses 256-byte
// packages.
const FullUpdate kFullUpdates[] = {
    {"DKW63", QSDM_FwUpdModule::UpdateRfc_DKW63, 54, Transport::kTcp, 1024, kStandardActivation,
     false, true},
    {"DKW63", QSDM_FwUpdModule::UpdateRfc_DKW63, 54, Transport::kSerial, 1024, kStandardActivation,
     false, true},
    {"DKW63", QSDM_FwUpdModule::UpdateRfc_DKW63, 54, Transport::kUsb, 1024, kStandardActivation,
     false, true},
    // The simulated reader reports revision 1: a DK63 names it, a DKW63 never does.
    {"DK63",
     QSDM_FwUpdModule::UpdateRfc_DKW63,
     77,
     Transport::kTcp,
     1024,
     {0x01, 0x03, 0x01, 0x00},
     false,
     true},
    {"DKW71", QSDM_FwUpdModule::UpdateRfc_DKW71, 55, Transport::kTcp, 1024, {0x00}, false, true},
    {"DKW71", QSDM_FwUpdModule::UpdateRfc_DKW71, 55, Transport::kSerial, 1024, {0x00}, false, true},
    {"DKW71", QSDM_FwUpdModule::UpdateRfc_DKW71, 55, Transport::kUsb, 1024, {0x00}, false, true},
    {"DW07", QSDM_FwUpdModule::UpdateRfc_DW07, 50, Transport::kTcp, 1024, kStandardActivation, true,
     true},
    {"DW07", QSDM_FwUpdModule::UpdateRfc_DW07, 51, Transport::kSerial, 256, kStandardActivation,
     true, true},
    {"DW07", QSDM_FwUpdModule::UpdateRfc_DW07, 52, Transport::kUsb, 1024, kStandardActivation, true,
     true},
    {"KE61", QSDM_FwUpdModule::UpdateRfc_KE61, 20, Transport::kTcp, 256, kStandardActivation, false,
     true},
    {"KE61", QSDM_FwUpdModule::UpdateRfc_KE61, 20, Transport::kSerial, 256, kStandardActivation,
     false, true},
    {"KE61", QSDM_FwUpdModule::UpdateRfc_KE61, 20, Transport::kUsb, 256, kStandardActivation, false,
     true},
    {"DoorWise", QSDM_FwUpdModule::UpdateRfc_DoorWise, 102, Transport::kTcp, 1024,
     kStandardActivation, true, false},
    {"DoorWise", QSDM_FwUpdModule::UpdateRfc_DoorWise, 103, Transport::kSerial, 256,
     kStandardActivation, true, false},
    {"DoorWise", QSDM_FwUpdModule::UpdateRfc_DoorWise, 102, Transport::kUsb, 1024,
     kStandardActivation, true, false},
};

INSTANTIATE_TEST_SUITE_P(DesktopAndModuleReaders, FullUpdateTest, ::testing::ValuesIn(kFullUpdates),
                         RowName);

// The procedures that restart through the loader, the one with the bootloader wait (whose
// single delete comes after the upload) and the banked one, unbanked here.
const FullUpdate kRestartFamilyUpdates[] = {
    {"KDR14", QSDM_FwUpdModule::UpdateRfc_KDR14, 83, Transport::kTcp, 256, kStandardActivation,
     false, true},
    {"KDR14", QSDM_FwUpdModule::UpdateRfc_KDR14, 83, Transport::kSerial, 256, kStandardActivation,
     false, true},
    {"KDR14", QSDM_FwUpdModule::UpdateRfc_KDR14, 84, Transport::kUsb, 256, kStandardActivation,
     false, true},
    {"KDR13", QSDM_FwUpdModule::UpdateRfc_KDR13, 86, Transport::kTcp, 256, kStandardActivation,
     false, true},
    {"KDR13", QSDM_FwUpdModule::UpdateRfc_KDR13, 110, Transport::kSerial, 256, kStandardActivation,
     false, true},
    {"KDR13", QSDM_FwUpdModule::UpdateRfc_KDR13, 86, Transport::kUsb, 256, kStandardActivation,
     false, true},
    {"KDR16", QSDM_FwUpdModule::UpdateRfc_KDR16, 89, Transport::kTcp, 256, kStandardActivation,
     false, true},
    {"KDR16", QSDM_FwUpdModule::UpdateRfc_KDR16, 111, Transport::kSerial, 256, kStandardActivation,
     false, true},
    {"KDR16", QSDM_FwUpdModule::UpdateRfc_KDR16, 115, Transport::kUsb, 256, kStandardActivation,
     false, true},
    {"WrisGo", QSDM_FwUpdModule::UpdateRfc_KDR16, 140, Transport::kTcp, 256, kStandardActivation,
     true, true},
    {"DoorWiseHighEnd", QSDM_FwUpdModule::UpdateRfc_DoorWiseHighEnd, 112, Transport::kTcp, 256,
     kStandardActivation, false, true},
    {"DoorWiseHighEnd", QSDM_FwUpdModule::UpdateRfc_DoorWiseHighEnd, 112, Transport::kSerial, 256,
     kStandardActivation, false, true},
    {"DoorWiseHighEnd", QSDM_FwUpdModule::UpdateRfc_DoorWiseHighEnd, 112, Transport::kUsb, 256,
     kStandardActivation, false, true},
    {"YOC", QSDM_FwUpdModule::UpdateRfc_YOC, 13, Transport::kTcp, 256, kStandardActivation, false,
     true},
    {"YOC", QSDM_FwUpdModule::UpdateRfc_YOC, 15, Transport::kSerial, 256, kStandardActivation,
     false, true},
    {"YOC", QSDM_FwUpdModule::UpdateRfc_YOC, 14, Transport::kUsb, 256, kStandardActivation, false,
     true},
    {"GH425B", QSDM_FwUpdModule::UpdateRfc_GH425B, 43, Transport::kTcp, 512, kShortActivation,
     false, true},
    {"GH425B", QSDM_FwUpdModule::UpdateRfc_GH425B, 43, Transport::kSerial, 512, kShortActivation,
     false, true},
    {"GH425B", QSDM_FwUpdModule::UpdateRfc_GH425B, 43, Transport::kUsb, 512, kShortActivation,
     false, true},
    {"GH420", QSDM_FwUpdModule::UpdateRfc_GH420, 42, Transport::kTcp, 4096, kStandardActivation,
     false, true},
    {"GH420", QSDM_FwUpdModule::UpdateRfc_GH420, 93, Transport::kSerial, 1024, kStandardActivation,
     false, true},
    {"GH420", QSDM_FwUpdModule::UpdateRfc_GH420, 42, Transport::kUsb, 4096, kStandardActivation,
     false, true},
    // The simulated reader reports revision 1 and, below type 256, assembly 0. The packages
    // are numbered.
    {"Banks",
     QSDM_FwUpdModule::UpdateRfcBanks_GH412,
     45,
     Transport::kTcp,
     1024,
     {0x01, 0x03, 0x01, 0x00},
     true,
     true},
    {"Banks",
     QSDM_FwUpdModule::UpdateRfcBanks_GH412,
     46,
     Transport::kSerial,
     1024,
     {0x01, 0x03, 0x01, 0x00},
     true,
     true},
    {"Banks",
     QSDM_FwUpdModule::UpdateRfcBanks_GH412,
     101,
     Transport::kUsb,
     1024,
     {0x01, 0x03, 0x01, 0x00},
     true,
     true},
};

// These names also include the reader type, as in "KDR16_111_" followed by the transport name.
// Several procedures here take a different type on each transport.
INSTANTIATE_TEST_SUITE_P(RestartBanksAndBootloaderWait, FullUpdateTest,
                         ::testing::ValuesIn(kRestartFamilyUpdates),
                         [](const ::testing::TestParamInfo<FullUpdate>& info) {
                             return std::string(info.param.name) + "_" +
                                    std::to_string(info.param.readerType) + "_" +
                                    flash_fixture::TransportName(info.param.transport);
                         });

}  // namespace

// What a run shows: each step header with its outcome on one line of the Update page and of
// the update log; the log also holds the loader's answer and every package.
struct RunReport {
    // Each RunReport row gives a procedure, a reader type and a transport. Its shown field is the
    // full text that Texts() must return after the run.
    const char* name;
    FlashProcedure procedure;
    std::uint32_t readerType;
    Transport transport;
    const char* shown;
};

class RunReportTest : public FlashProcedureTest, public ::testing::WithParamInterface<RunReport> {};

// The shown text must match exactly. The other callbacks, taken in order, must be one START that
// carries the package total, followed by PROGRESS for each package from 1 to total.
TEST_P(RunReportTest, ShowsEveryStepWithItsOutcome) {
    const RunReport& row = GetParam();
    Start(row.readerType, row.transport);
    AddPart(flash_fixture::TestImage(1500));
    ASSERT_EQ(Run(row.procedure), 0);
    EXPECT_EQ(Texts(), row.shown);

    std::vector<fixture::CallbackCall> progress;
    for (const fixture::CallbackCall& call : calls_) {
        if (call.kind != FWUPD_CB_TEXT) {
            progress.push_back(call);
        }
    }
    // The total is read from the engine, so the check holds whatever package size the row's reader
    // uses. A 1500-byte image needs at least two packages.
    const int total = engine_.totalPackages;
    ASSERT_GE(total, 2);
    ASSERT_EQ(progress.size(), static_cast<std::size_t>(total) + 1);
    EXPECT_EQ(progress[0], (fixture::CallbackCall{0, FWUPD_CB_START, 0, total, false, ""}));
    for (int package = 1; package <= total; ++package) {
        EXPECT_EQ(progress[package],
                  (fixture::CallbackCall{0, FWUPD_CB_PROGRESS, package, total, false, ""}));
    }
}

// The rows compare the whole shown text. Only the wait lines and the step numbers differ between
// readers and transports: over TCP DKW63 waits for reconnection, while over USB the readers wait
// for new enumeration.
const RunReport kRunReports[] = {
    {"DKW63", QSDM_FwUpdModule::UpdateRfc_DKW63, 54, Transport::kTcp,
     "Firmware Update of RFC from V2.1.0 to V1.2.3\n"
     "1. Step: Start the Flash Loader in the Reader...OK\n"
     "Waiting for reconnection to Reader...OK\n"
     "2. Step: Activate File Upload...OK\n"
     "3. Step: Delete Flash...OK\n"
     "4. Step: Upload and flash Data...OK\n"
     "5. Step: Reset Bootloader...OK\n"
     "Waiting for reboot of Reader...reconnected successful\n"
     "Ready\n"},
    {"DKW71", QSDM_FwUpdModule::UpdateRfc_DKW71, 55, Transport::kUsb,
     "Firmware Update of RFC from V2.1.0 to V1.2.3\n"
     "1. Step: Start the Flash Loader in the Reader...OK\n"
     "Waiting for new enumeration of Reader...OK\n"
     "2. Step: Activate File Upload...OK\n"
     "3. Step: Delete Flash...OK\n"
     "4. Step: Upload and flash Data...OK\n"
     "5. Step: Reset Bootloader...OK\n"
     "Waiting for reboot of Reader...reconnected successful\n"
     "Ready\n"},
    // On a serial line DW07 waits for nothing after the reset.
    {"DW07", QSDM_FwUpdModule::UpdateRfc_DW07, 50, Transport::kSerial,
     "Firmware Update of RFC from V2.1.0 to V1.2.3\n"
     "1. Step: Start the Flash Loader in the Reader...OK\n"
     "2. Step: Activate File Upload...OK\n"
     "3. Step: Delete Flash...OK\n"
     "4. Step: Upload and flash Data...OK\n"
     "5. Step: Reset Bootloader...OK\n"
     "Ready\n"},
    {"DW07", QSDM_FwUpdModule::UpdateRfc_DW07, 50, Transport::kUsb,
     "Firmware Update of RFC from V2.1.0 to V1.2.3\n"
     "1. Step: Start the Flash Loader in the Reader...OK\n"
     "Waiting for new enumeration of Reader...OK\n"
     "2. Step: Activate File Upload...OK\n"
     "3. Step: Delete Flash...OK\n"
     "4. Step: Upload and flash Data...OK\n"
     "5. Step: Reset Bootloader...OK\n"
     "Waiting for new enumeration of Reader...OK\n"
     "Ready\n"},
    // KE61 keeps its socket: no reconnection, and "reconnected successful" after the pause.
    {"KE61", QSDM_FwUpdModule::UpdateRfc_KE61, 20, Transport::kTcp,
     "Firmware Update of RFC from V2.1.0 to V1.2.3\n"
     "1. Step: Start the Flash Loader in the Reader...OK\n"
     "2. Step: Activate File Upload...OK\n"
     "3. Step: Delete Flash...OK\n"
     "4. Step: Upload and flash Data...OK\n"
     "5. Step: Reset Bootloader...OK\n"
     "Waiting for reboot of Reader...reconnected successful\n"
     "Ready\n"},
    // DoorWise deletes nothing: its steps are 1, 2, 4 and 5.
    {"DoorWise", QSDM_FwUpdModule::UpdateRfc_DoorWise, 102, Transport::kSerial,
     "Firmware Update of RFC from V2.1.0 to V1.2.3\n"
     "1. Step: Start the Flash Loader in the Reader...OK\n"
     "2. Step: Activate File Upload...OK\n"
     "4. Step: Upload and flash Data...OK\n"
     "5. Step: Reset Bootloader...OK\n"
     "Waiting for reboot of Reader...reconnected successful\n"
     "Ready\n"},
};

// DW07 appears twice, on different transports, so name and transport together keep the test names
// unique.
INSTANTIATE_TEST_SUITE_P(Procedures, RunReportTest, ::testing::ValuesIn(kRunReports),
                         [](const ::testing::TestParamInfo<RunReport>& info) {
                             return std::string(info.param.name) + "_" +
                                    flash_fixture::TransportName(info.param.transport);
                         });

// Over TCP with 1024-byte packages, 2100 bytes travel as 1024, 1024 and 52, which gives three
// package lines.
TEST_F(FlashProcedureTest, UpdateLogHoldsTheLoaderAnswerAndEachPackage) {
    Start(54, Transport::kTcp);
    AddPart(flash_fixture::TestImage(2100));
    ASSERT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DKW63), 0);
    // The log ends lines with CRLF. It adds the loader's answer after step 2. It also puts the
    // upload step header on its own line, followed by one line per package and a closing OK.
    EXPECT_EQ(Log(),
              "Firmware Update of RFC from V2.1.0 to V1.2.3\r\n"
              "1. Step: Start the Flash Loader in the Reader...OK\r\n"
              "Waiting for reconnection to Reader...OK\r\n"
              "2. Step: Activate File Upload...OK\r\n"
              "Packet length responded from reader is: 1024\r\n"
              "Max. Timeout responded from reader is: 500ms\r\n"
              "3. Step: Delete Flash...OK\r\n"
              "4. Step: Upload and flash Data...\r\n"
              "Upload Package 1...OK\r\n"
              "Upload Package 2...OK\r\n"
              "Upload Package 3...OK\r\n"
              "OK\r\n"
              "5. Step: Reset Bootloader...OK\r\n"
              "Waiting for reboot of Reader...reconnected successful\r\n");
}
