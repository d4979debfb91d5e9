// The reader's own bootloader: KDR18 (types 84, 100), KDR16 and its kin, GH425-B, DKW71 and
// GH412 with its kin. The bootloader's loader is reached without command 0x55 over the open
// connection; the image goes in a single pass (a failed package ends the run), and only the
// final reset makes the reader restart. They differ in the announcement, the activation, the
// package limits, the upload's judgement, the reset and the wait for the reader.
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/rfc_procedure_start.h"
#include "fwupdate/text_format.h"
#include "fwupdate/version_text.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_records.h"

namespace {

constexpr std::uint32_t kReaderTypeDk63 = 77;
constexpr std::uint8_t kReadConfigurationBlock = 0x80;
// 0x80 answers this while the bootloader itself runs.
constexpr int kBootloaderRunning = 0x80;
constexpr char kReadBlockMode[] = "03 10 01 02 01 00 00";
constexpr std::uint8_t kConfigurationBlock1InRam = 1;

struct BootloaderPlan {
    bool readUsbDeviceId = true;
    WritePlan write;
    int resetReplyCapacity = kFinalFrameReplyCapacity;
    bool resetLoaderCodes = true;
    RestartWaitPlan wait;
};

// The single pass of the bootloader and keyboard loaders; neither touches readerRestartPending.
WritePlan BootloaderWritePlan(int maxPacketLength) {
    WritePlan plan;
    plan.activationHeader = "1. Step: Activate File Upload...";
    plan.deleteHeader = "2. Step: Delete Flash...";
    plan.uploadHeader = "3. Step: Upload and flash Data...";
    plan.activation.maxPacketLength = maxPacketLength;
    plan.restartUpload = false;
    plan.abandonWithMessage = false;
    plan.clearsRestartFlag = false;
    return plan;
}

// "Firmware Update of BL from V%d.%d to V%d.%d".
void AnnounceBootloaderUpdate(FlashSession& session, const FwUpdControllerPart& part) {
    const auto& current = session.engine().readerInfo.bootFirmwareVersion;
    const VersionNumbers offered = ParseVersionText(part.FirmwareVersion());
    session.Line(FormatText("Firmware Update of BL from V%d.%d to V%d.%d", current[0], current[1],
                            static_cast<int>(offered.major), static_cast<int>(offered.minor)));
}

// A reader whose bootloader answers instead of its firmware has nothing to gain from the
// update: true when that is so ("Bootloader is running."), which ends the procedure with
// nothing changed.
bool BootloaderIsRunning(FlashSession& session) {
    QSDM_VRXReaderModule& reader = session.reader();
    reader.SetDataById(kReadBlockMode, kConfigurationBlock1InRam);
    if (reader.ExecuteCommand(kReadConfigurationBlock) != kBootloaderRunning) {
        return false;
    }
    session.Line("Bootloader is running.");
    return true;
}

void RunBootloaderProcedure(QSDM_FwUpdModule& engine, const PartToFlash& given,
                            const BootloaderPlan& plan, bool checkRunning) {
    FlashSession session(engine, FLASH_TARGET_BL);
    if (!session.TakeSinglePart(given.part, given.image, given.flags.hasBank)) {
        return;
    }
    session.Begin(plan.readUsbDeviceId);
    if (checkRunning) {
        const std::string version(given.part.FirmwareVersion());
        session.Line(FormatText("Start Bootloader V%s", version.c_str()));
        if (BootloaderIsRunning(session)) {
            return;
        }
    } else {
        AnnounceBootloaderUpdate(session, given.part);
    }
    if (!session.RefuseEmptyImage() || !session.WriteImage(plan.write) ||
        !session.ResetBootloader("4. Step: Reset Bootloader...", plan.resetReplyCapacity, true,
                                 plan.resetLoaderCodes) ||
        !session.WaitForReaderRestart(plan.wait)) {
        return;
    }
    session.SettleOutcome();
    session.ReportReady();
}

// GH412 and its kin: a DK63 names its revision and assembly when either is set.
bool Gh412ActivationFields(FlashSession& session, std::vector<std::uint8_t>& fields) {
    const ReaderInfo& info = session.engine().readerInfo;
    if (session.reader().GetReaderType() == kReaderTypeDk63 &&
        (info.readerRevision != 0 || info.readerAssembly != 0)) {
        fields = {0x01, 0x03, info.readerRevision, info.readerAssembly};
    }
    return true;
}

}  // namespace

void QSDM_FwUpdModule::UpdateBl_KDR18(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                      std::span<const std::uint8_t> image,
                                      const FlashFlags& flags) {
    BootloaderPlan plan;
    plan.readUsbDeviceId = false;
    plan.write = BootloaderWritePlan(256);
    // The reader keeps its serial line and USB device over the restart: it is asked once a
    // second whether it answers again.
    plan.wait = {.serial = true,
                 .usb = false,
                 .tcp = true,
                 .initialPauseMs = 1000,
                 .limitSeconds = 20,
                 .usbProbe = true};
    RunBootloaderProcedure(engine, {part, image, flags}, plan, true);
}

void QSDM_FwUpdModule::UpdateBl_KDR16(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                      std::span<const std::uint8_t> image,
                                      const FlashFlags& flags) {
    BootloaderPlan plan;
    plan.write = BootloaderWritePlan(256);
    plan.wait = {.initialPauseMs = 2000,
                 .limitSeconds = 60,
                 .usbPauseFirst = true,
                 .restoreAuthentication = true};
    RunBootloaderProcedure(engine, {part, image, flags}, plan, false);
}

void QSDM_FwUpdModule::UpdateBl_GH425B(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    BootloaderPlan plan;
    plan.write = BootloaderWritePlan(32000);
    plan.resetReplyCapacity = kFrameReplyCapacity;
    plan.resetLoaderCodes = false;
    plan.write.activation.serialCap = 1024;
    plan.write.cancelAfterSend = true;
    plan.write.tryLog = TryLog::kFirstTryAndLine;
    plan.write.firstTryNumber = 0;
    plan.write.loaderCodes = false;
    plan.wait = {.initialPauseMs = 10000, .limitSeconds = 60};
    RunBootloaderProcedure(engine, {part, image, flags}, plan, false);
}

void QSDM_FwUpdModule::UpdateBl_DKW71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                      std::span<const std::uint8_t> image,
                                      const FlashFlags& flags) {
    BootloaderPlan plan;
    plan.write = BootloaderWritePlan(4000);
    plan.write.activation.fields = ShortActivationFields;
    plan.wait = {.initialPauseMs = 5000, .limitSeconds = 60};
    RunBootloaderProcedure(engine, {part, image, flags}, plan, false);
}

void QSDM_FwUpdModule::UpdateBl_GH412(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                      std::span<const std::uint8_t> image,
                                      const FlashFlags& flags) {
    BootloaderPlan plan;
    plan.write = BootloaderWritePlan(4000);
    plan.write.activation.fields = Gh412ActivationFields;
    plan.write.activation.statusWithText = true;
    plan.wait = {.initialPauseMs = 5000, .limitSeconds = 60};
    RunBootloaderProcedure(engine, {part, image, flags}, plan, false);
}

void QSDM_FwUpdModule::UpdateKeyboard_KDR18(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                            std::span<const std::uint8_t> image,
                                            const FlashFlags& flags) {
    FlashSession session(engine, FLASH_TARGET_KB);
    if (!session.TakeSinglePart(part, image, flags.hasBank)) {
        return;
    }
    session.Begin(false);
    const auto& info = engine.readerInfo.keyboardControllerInfo;
    const VersionNumbers offered = ParseVersionText(part.FirmwareVersion());
    session.Line(FormatText("Firmware Update of Keyboard Controller from V%d.%d to V%d.%d", info[2],
                            info[3], static_cast<int>(offered.major),
                            static_cast<int>(offered.minor)));
    WritePlan plan = BootloaderWritePlan(256);
    plan.cancelAfterSend = true;
    plan.tryLog = TryLog::kFirstTryAndLine;
    plan.loaderCodeName = "keyboard controller";
    plan.logUploadOk = false;
    if (!session.RefuseEmptyImage() || !session.WriteImage(plan) ||
        !session.ResetBootloader("4. Step: Reset keyboard controller...")) {
        return;
    }
    session.SettleOutcome();
    session.ReportReady();
}
