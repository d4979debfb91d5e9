// The shared steps where they refuse or decide: the frames and the reading of replies, the
// USB device ID, the part lookup, the loader start, the activation answers (length limits,
// caps, short and refused replies, a package length of 0), delete and reset refusals, the
// DK63's activation forms, the protocol log during the upload, the login and the full form of
// the closing configuration read.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "fwupdate/procedures/flash_loader_frame.h"
#include "fwupdate/procedures/flash_session.h"
#include "tests/fwupdate/flash_fixture.h"

namespace {

using flash_fixture::Bytes;
using flash_fixture::FlashProcedureTest;
using flash_fixture::Transport;

TEST(FlashLoaderFrame, LengthCountsTheCheckBytesAndFieldsFollowTheFunction) {
    struct Case {
        const char* name;
        Bytes built;
        Bytes expected;
    };
    std::vector<std::uint8_t> frame;
    auto build = [&](FlashFunction function, Bytes fields) {
        BuildFlashLoaderFrame(frame, 0x07, FLASH_TARGET_RFC, function, fields);
        return frame;
    };
    auto upload = [&](bool more, std::uint16_t number, Bytes package) {
        BuildUploadFrame(frame, 0xFF, FLASH_TARGET_BL, more, number, package);
        return frame;
    };
    const Case cases[] = {
        {"standard",
         build(FLASH_FN_ACTIVATE_UPLOAD, {0, 0, 0}),
         {0x02, 0x00, 0x0C, 0x07, 0x0F, 0x03, 0x01, 0x00, 0x00, 0x00}},
        {"short",
         build(FLASH_FN_ACTIVATE_UPLOAD, {0}),
         {0x02, 0x00, 0x0A, 0x07, 0x0F, 0x03, 0x01, 0x00}},
        {"option block",
         build(FLASH_FN_ACTIVATE_UPLOAD, {1, 3, 1, 2}),
         {0x02, 0x00, 0x0D, 0x07, 0x0F, 0x03, 0x01, 0x01, 0x03, 0x01, 0x02}},
        {"bank", build(FLASH_FN_ACTIVATE_UPLOAD, {}), {0x02, 0x00, 0x09, 0x07, 0x0F, 0x03, 0x01}},
        {"package 300 with more",
         upload(true, 300, {0xAA, 0xBB}),
         {0x02, 0x00, 0x0E, 0xFF, 0x0F, 0x04, 0x03, 0x80, 0x01, 0x2C, 0xAA, 0xBB}},
        {"last package",
         upload(false, 0, {0x11}),
         {0x02, 0x00, 0x0D, 0xFF, 0x0F, 0x04, 0x03, 0x00, 0x00, 0x00, 0x11}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.built, c.expected) << c.name;
    }
}

TEST(FlashLoaderReply, ReadsOnlyWhatWasReceived) {
    const Bytes activation = {0x02, 0x00, 0x0C, 0xFF, 0x0F, 0x00,
                              0x04, 0x00, 0x07, 0xD0, 0x12, 0x34};
    const FlashLoaderReply full(activation);
    EXPECT_EQ(full.Status(), 0);
    EXPECT_EQ(full.PacketLength(), 1024);
    EXPECT_EQ(full.TimeoutMs(), 2000);
    EXPECT_EQ(full.Dump(), "02 00 0C FF 0F 00 04 00 07 D0 12 34 ");

    const std::span<const std::uint8_t> received(activation);
    const FlashLoaderReply cut(received.first(10));
    EXPECT_EQ(cut.PacketLength(), 1024);
    EXPECT_EQ(cut.TimeoutMs(), 0);
    // The last two bytes of a frame are its check bytes, never its status.
    const FlashLoaderReply noStatus(received.first(7));
    EXPECT_FALSE(noStatus.HasStatus());
    EXPECT_FALSE(noStatus.LoaderErrorCode().has_value());
    const Bytes refusal = {0x02, 0x00, 0x09, 0xFF, 0x0F, 0x18, 0x07, 0x00, 0x00};
    EXPECT_EQ(FlashLoaderReply(refusal).LoaderErrorCode(), std::optional<std::uint8_t>(7));
    EXPECT_FALSE(FlashLoaderReply(std::span<const std::uint8_t>(refusal).first(8))
                     .LoaderErrorCode()
                     .has_value());
}

TEST(UsbDeviceId, ShortTextsAreRightAlignedAndOthersUnreadable) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"12345", 0x00012345},
        {"00012345", 0x00012345},
        {"ABCDEF01", 0xABCDEF01},
        {"1234567800000000", 0x12345678},
        {"", 0},
        {"123456789", 0},
    };
    for (const auto& [text, id] : cases) {
        EXPECT_EQ(UsbDeviceIdFromText(text), id) << text;
    }
}

TEST_F(FlashProcedureTest, PartLookupRefusesBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        int parts;
        bool banked;
        int error;
        const char* text;
    };
    const Case cases[] = {
        {"no part", 0, false, FwUpdErrWrongControllerType, "No Controller info in map\n"},
        {"two parts", 2, false, FwUpdErrMultipleBanks, "Multiple firmware banks not supported\n"},
        {"banked part", 1, true, FwUpdErrMultipleBanks, "Multiple firmware banks not supported\n"},
    };
    Start(55, Transport::kTcp);
    for (const Case& c : cases) {
        engine_.Parts().clear();
        calls_.clear();
        for (int i = 0; i < c.parts; ++i) {
            AddPart(flash_fixture::TestImage(100));
        }
        engine_.currentPartHasBank = c.banked;
        engine_.runFailed = false;
        EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DKW71), c.error) << c.name;
        EXPECT_TRUE(engine_.runFailed) << c.name;
        EXPECT_EQ(Texts(), c.text) << c.name;
    }
    EXPECT_EQ(simulator_->CommandCount(0x55), 0);
}

// A step that refuses ends the procedure with its code; what the page shows last, and the
// port time-out back at its value before the run.
struct Refusal {
    const char* name;
    FlashProcedure procedure;
    std::uint32_t readerType;
    Transport transport;
    std::function<void(sim::SimOptions&)> options;
    std::function<void(sim::Simulator&)> inject;
    int error;
    const char* lastShown;
    std::size_t deletes;
};

class RefusalTest : public FlashProcedureTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, EndsTheProcedureWithItsCode) {
    const Refusal& row = GetParam();
    auto options = Options(row.readerType, row.transport);
    if (row.options) {
        row.options(options);
    }
    Start(options);
    if (row.inject) {
        row.inject(*simulator_);
    }
    AddPart(flash_fixture::TestImage(3000));
    int timeoutBefore = 0;
    ASSERT_EQ(module_.GetPortParameter("Timeout", &timeoutBefore), 0);

    EXPECT_EQ(Run(row.procedure), row.error);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_TRUE(Texts().ends_with(row.lastShown)) << Texts();
    EXPECT_EQ(Requests(sim::kFunctionDelete).size(), row.deletes);
    EXPECT_EQ(Texts().find("Ready"), std::string::npos);
    int timeoutAfter = 0;
    EXPECT_EQ(module_.GetPortParameter("Timeout", &timeoutAfter), 0);
    EXPECT_EQ(timeoutAfter, timeoutBefore);
}

void PacketLength(sim::SimOptions& options, int length) {
    options.packetLength = length;
}

// Every flash-loader frame answered in the form of an activation answer (12 bytes): `status`,
// package length `packetLength` and a time-out of 500 ms.
void AnswerActivation(sim::Simulator& simulator, std::uint8_t status, int packetLength) {
    simulator.WithReader([=](sim::SimulatedReader& reader) {
        reader.SetHandler(sim::kFlashControlByte, [=](const sim::Command&) {
            const Bytes data = {static_cast<std::uint8_t>(packetLength >> 8),
                                static_cast<std::uint8_t>(packetLength), 0x01, 0xF4};
            return sim::Reply{status, data, false};
        });
    });
}

void FlashFault(sim::Simulator& simulator, int function, sim::FlashFaultKind kind, int value) {
    simulator.InjectFlashFault({function, kind, value});
}

const Refusal kRefusals[] = {
    {"StartRefused", QSDM_FwUpdModule::UpdateRfc_DoorWise, 102, Transport::kTcp, nullptr,
     [](sim::Simulator& s) {
         s.InjectFault({0x55, sim::FaultKind::kStatus, 0x82});
     },
     FwUpdErrActivation, "1. Step: Start the Flash Loader in the Reader...failed\n", 0},
    {"DKW63_Oversized", QSDM_FwUpdModule::UpdateRfc_DKW63, 54, Transport::kTcp,
     [](sim::SimOptions& o) { PacketLength(o, 4001); }, nullptr, FwUpdErrActivation,
     "2. Step: Activate File Upload...OK\nPacket length (4001) is oversized\n", 0},
    {"KE61_Oversized", QSDM_FwUpdModule::UpdateRfc_KE61, 20, Transport::kSerial,
     [](sim::SimOptions& o) { PacketLength(o, 257); }, nullptr, FwUpdErrActivation,
     "Packet length (257) is oversized\n", 0},
    {"ZeroPacketLength", QSDM_FwUpdModule::UpdateRfc_DW07, 50, Transport::kTcp, nullptr,
     [](sim::Simulator& s) { AnswerActivation(s, sim::kStatusOk, 0); }, FwUpdErrActivation,
     "2. Step: Activate File Upload...OK\nPacket length (0) is invalid\n", 0},
    {"ShortActivationReply", QSDM_FwUpdModule::UpdateRfc_KE61, 20, Transport::kUsb, nullptr,
     [](sim::Simulator& s) {
         FlashFault(s, sim::kFunctionActivate, sim::FlashFaultKind::kShortReply, 11);
     },
     FwUpdErrActivation, "2. Step: Activate File Upload...failed: too less chars received (11)\n",
     0},
    // A refusal of fewer than 12 bytes is a short reply before its status is looked at.
    {"ActivationStatusAlone", QSDM_FwUpdModule::UpdateRfc_DKW63, 54, Transport::kUsb, nullptr,
     [](sim::Simulator& s) {
         FlashFault(s, sim::kFunctionActivate, sim::FlashFaultKind::kStatus, 0x81);
     },
     FwUpdErrActivation, "2. Step: Activate File Upload...failed: too less chars received (8)\n",
     0},
    {"DKW71_ActivationStatus", QSDM_FwUpdModule::UpdateRfc_DKW71, 55, Transport::kTcp, nullptr,
     [](sim::Simulator& s) { AnswerActivation(s, 0x81, 1024); }, FwUpdErrActivation,
     "2. Step: Activate File Upload...failed (status byte = 0x81)\n", 0},
    {"DeleteRefused", QSDM_FwUpdModule::UpdateRfc_DW07, 51, Transport::kUsb, nullptr,
     [](sim::Simulator& s) {
         FlashFault(s, sim::kFunctionDelete, sim::FlashFaultKind::kStatus, 0x84);
     },
     FwUpdErrDeleteFlash, "3. Step: Delete Flash...failed (status byte = 0x84)\n", 1},
    {"ResetRefused", QSDM_FwUpdModule::UpdateRfc_DKW63, 77, Transport::kSerial, nullptr,
     [](sim::Simulator& s) {
         FlashFault(s, sim::kFunctionReset, sim::FlashFaultKind::kLoaderError, 8);
     },
     FwUpdErrReset,
     "5. Step: Reset Bootloader...failed (status byte = 0x18, bootloader error code = 8)\n", 1},
    {"ResetShortReply", QSDM_FwUpdModule::UpdateRfc_DoorWise, 103, Transport::kTcp, nullptr,
     [](sim::Simulator& s) {
         FlashFault(s, sim::kFunctionReset, sim::FlashFaultKind::kShortReply, 7);
     },
     FwUpdErrReset, "5. Step: Reset Bootloader...failed: too less chars received (7)\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Steps, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

// Where the upload frames carry the package number in two bytes, an image that needs more
// than 65535 packages at the package length the upload would use is refused at the activation,
// before the flash is deleted or a package sent; the port time-out is back. One that needs
// 65535 goes on to the delete (refused here, so that no test sends 65535 packages), and so
// does a longer one where the packages go unnumbered.
struct NumberingLimit {
    const char* name;
    FlashProcedure procedure;
    std::uint32_t readerType;
    Transport transport;
    int packetLength;  // what the loader announces
    std::size_t imageSize;
    const char* refusal;  // the activation's failure; null: the image is taken
};

class NumberingLimitTest : public FlashProcedureTest,
                           public ::testing::WithParamInterface<NumberingLimit> {};

TEST_P(NumberingLimitTest, IsJudgedBeforeTheFlashIsDeleted) {
    const NumberingLimit& row = GetParam();
    auto options = Options(row.readerType, row.transport);
    options.packetLength = row.packetLength;
    Start(options);
    simulator_->InjectFlashFault({sim::kFunctionDelete, sim::FlashFaultKind::kStatus, 0x84});
    AddPart(flash_fixture::TestImage(row.imageSize));
    int timeoutBefore = 0;
    ASSERT_EQ(module_.GetPortParameter("Timeout", &timeoutBefore), 0);

    const int result = Run(row.procedure);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_TRUE(Requests(sim::kFunctionUpload).empty());
    int timeoutAfter = 0;
    EXPECT_EQ(module_.GetPortParameter("Timeout", &timeoutAfter), 0);
    EXPECT_EQ(timeoutAfter, timeoutBefore);
    if (row.refusal == nullptr) {
        EXPECT_EQ(result, FwUpdErrDeleteFlash) << Texts();
        EXPECT_EQ(Requests(sim::kFunctionDelete).size(), 1u);
        return;
    }
    EXPECT_EQ(result, FwUpdErrActivation);
    EXPECT_TRUE(Requests(sim::kFunctionDelete).empty());
    EXPECT_TRUE(
        Texts().ends_with(std::string("2. Step: Activate File Upload...") + row.refusal + "\n"))
        << Texts();
    EXPECT_NE(Log().find(std::string(row.refusal) + "\r\n"), std::string::npos) << Log();
}

const NumberingLimit kNumberingLimits[] = {
    {"DW07_Beyond", QSDM_FwUpdModule::UpdateRfc_DW07, 50, Transport::kTcp, 1, 65536,
     "failed: the image of 65536 bytes needs 65536 packages at a package length of 1, but "
     "package numbers end at 65535"},
    {"DW07_AtTheEnd", QSDM_FwUpdModule::UpdateRfc_DW07, 50, Transport::kTcp, 1, 65535, nullptr},
    // The serial cap lowers the package length first: 1024 would carry the image.
    {"DW07_SerialCap", QSDM_FwUpdModule::UpdateRfc_DW07, 51, Transport::kSerial, 1024,
     256u * 65535 + 1,
     "failed: the image of 16776961 bytes needs 65536 packages at a package length of 256, but "
     "package numbers end at 65535"},
    {"DW07_SerialCapAtTheEnd", QSDM_FwUpdModule::UpdateRfc_DW07, 51, Transport::kSerial, 1024,
     256u * 65535, nullptr},
    {"DoorWise", QSDM_FwUpdModule::UpdateRfc_DoorWise, 102, Transport::kSerial, 2, 2u * 65535 + 1,
     "failed: the image of 131071 bytes needs 65536 packages at a package length of 2, but "
     "package numbers end at 65535"},
    {"Banks", QSDM_FwUpdModule::UpdateRfcBanks_GH412, 45, Transport::kUsb, 1, 70000,
     "failed: the image of 70000 bytes needs 70000 packages at a package length of 1, but "
     "package numbers end at 65535"},
    {"WrisGo", QSDM_FwUpdModule::UpdateRfc_KDR16, 140, Transport::kTcp, 3, 3u * 65535 + 1,
     "failed: the image of 196606 bytes needs 65536 packages at a package length of 3, but "
     "package numbers end at 65535"},
    // Unnumbered packages: no limit of their own.
    {"DKW71_Unnumbered", QSDM_FwUpdModule::UpdateRfc_DKW71, 55, Transport::kTcp, 1, 65536, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Activation, NumberingLimitTest, ::testing::ValuesIn(kNumberingLimits),
                         [](const ::testing::TestParamInfo<NumberingLimit>& info) {
                             return std::string(info.param.name);
                         });

// A repeated pass whose activation answers a shorter package length is refused the same way,
// and the port time-out that the first pass's activation set is put back.
TEST_F(FlashProcedureTest, NumberingLimitOnARepeatedPassRestoresThePortTimeout) {
    Start(50, Transport::kTcp);
    int timeoutBefore = 0;
    ASSERT_EQ(module_.GetPortParameter("Timeout", &timeoutBefore), 0);
    constexpr int kLoaderTimeoutMs = 777;
    ASSERT_NE(timeoutBefore, kLoaderTimeoutMs);
    // Counted on the simulator's thread.
    auto activations = std::make_shared<std::atomic<int>>(0);
    auto deletes = std::make_shared<std::atomic<int>>(0);
    simulator_->WithReader([=](sim::SimulatedReader& reader) {
        reader.SetHandler(sim::kFlashControlByte, [=](const sim::Command& command) {
            switch (command.data.size() >= 2 ? command.data[1] : 0) {
                case sim::kFunctionActivate: {
                    // 1024 bytes a package on the first pass, 1 on the next.
                    const int length = ++*activations == 1 ? 1024 : 1;
                    return sim::Reply{
                        sim::kStatusOk,
                        {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length),
                         static_cast<std::uint8_t>(kLoaderTimeoutMs >> 8),
                         static_cast<std::uint8_t>(kLoaderTimeoutMs)},
                        false};
                }
                case sim::kFunctionDelete:
                    ++*deletes;
                    return sim::StatusReply(sim::kStatusOk);
                default:
                    // The first package fails: the upload starts again from the activation.
                    return sim::StatusReply(0x84);
            }
        });
    });
    AddPart(flash_fixture::TestImage(65536));

    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DW07), FwUpdErrActivation);
    EXPECT_EQ(*activations, 2);
    EXPECT_EQ(*deletes, 1);
    EXPECT_TRUE(
        Texts().ends_with("Update will be repeated for 2. time\n"
                          "2. Step: Activate File Upload...failed: the image of 65536 "
                          "bytes needs 65536 packages at a package length of 1, but "
                          "package numbers end at 65535\n"))
        << Texts();
    int timeoutAfter = 0;
    EXPECT_EQ(module_.GetPortParameter("Timeout", &timeoutAfter), 0);
    EXPECT_EQ(timeoutAfter, timeoutBefore);
}

TEST_F(FlashProcedureTest, Dkw63RefusedActivationNamesTheReaderStatus) {
    Start(54, Transport::kTcp);
    AnswerActivation(*simulator_, 0x81, 1024);
    AddPart(flash_fixture::TestImage(3000));
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DKW63), FwUpdErrActivation);
    const std::string expected = std::string(
                                     "2. Step: Activate File Upload...failed (status byte = "
                                     "0x81 - ") +
                                 module_.StatusTextOf(0x81) + ")\n";
    EXPECT_TRUE(Texts().ends_with(expected)) << Texts();
}

TEST_F(FlashProcedureTest, ShortReplyIsLoggedWithTheBytesReceived) {
    Start(20, Transport::kTcp);
    simulator_->InjectFlashFault({sim::kFunctionDelete, sim::FlashFaultKind::kShortReply, 7});
    AddPart(flash_fixture::TestImage(300));
    EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_KE61), FwUpdErrDeleteFlash);
    EXPECT_TRUE(
        Log().ends_with("3. Step: Delete Flash...failed: too less chars received (7) - << 02 00 "
                        "07 00 0F F2 52 \r\n"))
        << Log();
}

// A DK63 on RF-controller firmware 2.9 reads its hardware type afresh before each activation
// and takes its revision from it; the option block goes out when revision or assembly is set.
TEST_F(FlashProcedureTest, Dk63OnFirmware29TakesItsRevisionFromTheHardwareType) {
    struct Case {
        std::uint8_t hardwareType;
        std::uint8_t revision;
        Bytes fields;
    };
    const Case cases[] = {
        {0x00, 1, {0x01, 0x03, 0x01, 0x00}},
        {0x08, 0, {0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hardwareType);
        auto options = Options(77, Transport::kTcp);
        options.firmware = {2, 9, 0};
        options.hardwareType = c.hardwareType;
        Start(options);
        engine_.Parts().clear();
        AddPart(flash_fixture::TestImage(600));
        EXPECT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DKW63), 0) << Texts();
        EXPECT_EQ(engine_.readerInfo.readerRevision, c.revision);
        const auto activations = Requests(sim::kFunctionActivate);
        ASSERT_EQ(activations.size(), 1u);
        EXPECT_EQ(activations[0].fields, c.fields);
        module_.Disconnect();
        simulator_.reset();
    }
}

TEST_F(FlashProcedureTest, ProtocolLogIsOffDuringTheUploadOnly) {
    Start(54, Transport::kTcp);
    AddPart(flash_fixture::TestImage(3000));
    engine_.SetReaderParameter("LOGPROT", "1");
    std::vector<std::string> duringUpload;
    onPackage_ = [&](int) {
        std::string value;
        engine_.GetReaderParameter("LOGPROT", value);
        duringUpload.push_back(value);
    };
    ASSERT_EQ(Run(QSDM_FwUpdModule::UpdateRfc_DKW63), 0);
    EXPECT_EQ(duringUpload, (std::vector<std::string>{"0", "0", "0"}));
    std::string after;
    engine_.GetReaderParameter("LOGPROT", after);
    EXPECT_EQ(after, "1");
}

// The steps that these procedures do not use, on a session of their own.
TEST_F(FlashProcedureTest, LoginAfterTheRestartUsesTheSettingsKey) {
    const Bytes key(16, 0x5A);
    auto options = Options(54, Transport::kTcp);
    options.loginKey = key;
    Start(options, /*identify=*/false);
    engine_.settings.authUsed = true;
    engine_.settings.authKeyType = 1;
    FlashSession session(engine_, FLASH_TARGET_RFC);
    session.Begin();
    engine_.SetLastError(-999);
    // Once sent, the key no longer stays in the reader object's request fields.
    const auto keyField = [&] {
        std::string digits;
        EXPECT_EQ(module_.GetDataById("03 10 50 03 32 00 00", &digits), 0);
        return digits;
    };
    const std::string wiped(64, '0');

    // A wrong key: the procedure would end with runFailed, the last error unchanged.
    engine_.settings.authKey = std::string(32, '1');
    EXPECT_FALSE(session.RestoreAuthentication());
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_EQ(engine_.GetLastError(), -999);
    EXPECT_TRUE(Texts().starts_with("failed (error code = 19 - ")) << Texts();
    EXPECT_FALSE(simulator_->LoggedIn());
    EXPECT_EQ(keyField(), wiped);

    engine_.settings.authKey.clear();
    for (std::size_t i = 0; i < key.size(); ++i) {
        engine_.settings.authKey += "5A";
    }
    EXPECT_TRUE(session.RestoreAuthentication());
    EXPECT_TRUE(simulator_->LoggedIn());
    EXPECT_EQ(keyField(), wiped);

    engine_.settings.authUsed = false;
    EXPECT_TRUE(session.RestoreAuthentication());
}

TEST_F(FlashProcedureTest, FullCheckOfTheUpdateMessageMakesAnUnexpectedStatusTheOutcome) {
    struct Case {
        std::uint8_t status;
        bool passes;
        bool restartPending;
        int lastError;
        const char* logged;
    };
    const Case cases[] = {
        {0x00, true, false, 0, " Check of update message..."},
        {0x10, true, true, 0, " Check of update message..."},
        {0x11, false, false, 0x11, " Check of update message...failed with return value 0x11\r\n"},
    };
    Start(54, Transport::kTcp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        if (c.status != 0) {
            simulator_->InjectFault({0x80, sim::FaultKind::kStatus, c.status});
        }
        folder_.Write("update.log", "");
        calls_.clear();
        engine_.SetLastError(0);
        engine_.runFailed = false;
        engine_.readerRestartPending = false;
        FlashSession session(engine_, FLASH_TARGET_RFC);
        EXPECT_EQ(session.CheckUpdateMessage(true), c.passes);
        EXPECT_EQ(engine_.readerRestartPending, c.restartPending);
        EXPECT_EQ(engine_.GetLastError(), c.lastError);
        EXPECT_EQ(engine_.runFailed, !c.passes);
        EXPECT_EQ(Log(), c.logged);
        EXPECT_EQ(Texts(), c.passes ? "Ready\n" : "");
    }
}

}  // namespace
