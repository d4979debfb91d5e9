// The RF-controller procedures of the desktop readers and reader modules, each on the ports its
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

struct FullUpdate {
    const char* name;
    void (*procedure)(QSDM_FwUpdModule&);
    std::uint32_t readerType;
    Transport transport;
    std::size_t packageSize;
    Bytes activationFields;
    bool numbered;
    bool deletes;
};

const Bytes kStandardActivation = {0x00, 0x00, 0x00};

class FullUpdateTest : public FlashProcedureTest,
                       public ::testing::WithParamInterface<FullUpdate> {};

TEST_P(FullUpdateTest, WritesTheImageAndTheReaderReturnsWithItsNewFirmware) {
    const FullUpdate& row = GetParam();
    Start(row.readerType, row.transport);
    const Bytes image = flash_fixture::TestImage(3 * row.packageSize + 77);
    AddPart(image);

    EXPECT_EQ(Run(row.procedure), 0) << Texts();
    EXPECT_FALSE(engine_.runFailed);
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
    EXPECT_EQ(folder_.Read("capture/rfc.bin"), std::string(image.begin(), image.end()));
    EXPECT_TRUE(BackWithVersion({2, 2, 0})) << Texts();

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
        EXPECT_EQ(uploads[i].fields, (Bytes{static_cast<std::uint8_t>(last ? 0x00 : 0x80), 0,
                                            static_cast<std::uint8_t>(number)}))
            << i;
    }
    EXPECT_EQ(Requests(sim::kFunctionReset).size(), 1u);
    EXPECT_EQ(engine_.packetLength, static_cast<int>(row.packageSize));
    EXPECT_EQ(engine_.totalPackages, 4);
    EXPECT_EQ(engine_.currentPackage, 4);
    EXPECT_NE(Texts().find("Ready\n"), std::string::npos);
}

std::string RowName(const ::testing::TestParamInfo<FullUpdate>& info) {
    return std::string(info.param.name) + "_" + flash_fixture::TransportName(info.param.transport);
}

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

}  // namespace
