// The RF-controller procedures of the desktop readers and reader modules: DKW63 (types 54 and
// 77), DKW71 (55), DW07 (50 to 52), KE61 (20) and DoorWise (102, 103). All five start the
// flash loader with 0x55, re-establish the connection where the port needs it, write the image
// through the loader and wait for the reader to come back; they differ in the ports they
// re-connect, their pauses and limits, the activation and upload frames and the restart rule.
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/rfc_procedure_start.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_records.h"

namespace {

constexpr std::uint32_t kReaderTypeDk63 = 77;
// The port time-out DoorWise readers need while their loader starts.
constexpr int kDoorWiseLoaderStartTimeoutMs = 31000;

// The activation request of DKW63 and DK63: the standard form, except that a DK63 names its
// revision and assembly when either is set. A DK63 on RF-controller firmware 2.9 learns its
// revision afresh from the hardware type that it reports now.
bool Dk63ActivationFields(FlashSession& session, std::vector<std::uint8_t>& fields) {
    QSDM_FwUpdModule& engine = session.engine();
    if (session.reader().GetReaderType() != kReaderTypeDk63) {
        return true;
    }
    ReaderInfo& info = engine.readerInfo;
    if (info.rfcFirmwareVersion[0] == 2 && info.rfcFirmwareVersion[1] == 9) {
        const ReaderInfo* fresh = session.reader().ReadCompleteReaderInfo(kFrameAdvanced);
        if (fresh == nullptr) {
            session.Fail(FwUpdErrActivation);
            return false;
        }
        constexpr std::uint8_t kHardwareRevisionBit = 0x08;
        info.readerRevision = (fresh->rfcHardwareType & kHardwareRevisionBit) != 0 ? 0 : 1;
    }
    if (info.readerRevision != 0 || info.readerAssembly != 0) {
        fields = {0x01, 0x03, info.readerRevision, info.readerAssembly};
    }
    return true;
}

// What DKW63 and DKW71 share; they differ in the pause after the re-connection, the
// activation request and the pauses around a restart and the reboot.
struct DesktopPlan {
    std::uint32_t pauseAfterReconnectMs;
    ActivationRules activation;
    std::uint32_t pauseBeforeRepeatMs;
    std::uint32_t rebootPauseMs;
};

void RunDesktopProcedure(QSDM_FwUpdModule& engine, const PartToFlash& given,
                         const DesktopPlan& desktop) {
    FlashSession session(engine, FLASH_TARGET_RFC);
    if (!PrepareRfcUpdate(session, given) || !session.StartFlashLoader()) {
        return;
    }
    if (!session.WaitForReenumeration({.counted = false, .tcp = true, .pauseMs = 1000}) ||
        !session.Pause(desktop.pauseAfterReconnectMs)) {
        return;
    }
    WritePlan plan;
    plan.activation = desktop.activation;
    plan.pauseBeforeRepeatMs = desktop.pauseBeforeRepeatMs;
    if (!session.WriteImage(plan) || !session.ResetBootloader()) {
        return;
    }
    if (!session.WaitForReaderRestart({.initialPauseMs = desktop.rebootPauseMs})) {
        return;
    }
    session.SettleOutcome();
    session.CheckUpdateMessage(false);
}

// KE61 and DoorWise: the loader start keeps a TCP/IP socket; they differ in the package rules,
// the delete step and the serial wait after the reset.
struct ModulePlan {
    WritePlan write;
    bool serialReconnect;
    int loaderStartTimeoutMs;  // 0: the port's own
};

void RunModuleProcedure(QSDM_FwUpdModule& engine, const PartToFlash& given,
                        const ModulePlan& module) {
    FlashSession session(engine, FLASH_TARGET_RFC);
    if (!PrepareRfcUpdate(session, given)) {
        return;
    }
    if (module.loaderStartTimeoutMs > 0) {
        session.SetPortTimeout(module.loaderStartTimeoutMs);
    }
    if (!session.StartFlashLoader()) {
        return;
    }
    if (!session.WaitForReenumeration({.counted = false, .tcp = false, .pauseMs = 1000}) ||
        !session.WriteImage(module.write) || !session.ResetBootloader()) {
        return;
    }
    const RestartWaitPlan wait{.serial = true,
                               .usb = true,
                               .tcp = false,
                               .initialPauseMs = 1000,
                               .limitSeconds = 20,
                               .usbPauseFirst = true,
                               .serialReconnect = module.serialReconnect};
    if (!session.WaitForReaderRestart(wait)) {
        return;
    }
    session.SettleOutcome();
    session.ReportReady();
}

}  // namespace

void QSDM_FwUpdModule::UpdateRfc_DKW63(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    const PartToFlash given{part, image, flags};
    DesktopPlan plan{.pauseAfterReconnectMs = 5000,
                     .activation = {},
                     .pauseBeforeRepeatMs = 5000,
                     .rebootPauseMs = 5000};
    plan.activation.fields = Dk63ActivationFields;
    plan.activation.statusWithText = true;
    RunDesktopProcedure(engine, given, plan);
}

void QSDM_FwUpdModule::UpdateRfc_DKW71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    const PartToFlash given{part, image, flags};
    DesktopPlan plan{.pauseAfterReconnectMs = 0,
                     .activation = {},
                     .pauseBeforeRepeatMs = 0,
                     .rebootPauseMs = 10000};
    plan.activation.fields = ShortActivationFields;
    RunDesktopProcedure(engine, given, plan);
}

void QSDM_FwUpdModule::UpdateRfc_DW07(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                      std::span<const std::uint8_t> image,
                                      const FlashFlags& flags) {
    const PartToFlash given{part, image, flags};
    FlashSession session(engine, FLASH_TARGET_RFC);
    if (!PrepareRfcUpdate(session, given) || !session.StartFlashLoader()) {
        return;
    }
    constexpr ReenumerationPlan kCountedUsb{.counted = true, .limitSeconds = 20};
    if (!session.WaitForReenumeration(kCountedUsb) || !session.Pause(1000)) {
        return;
    }
    WritePlan plan;
    plan.activation.serialCap = 256;
    plan.numberedPackages = true;
    plan.triesPerPackage = 3;
    plan.tryLog = TryLog::kEachTry;
    if (!session.WriteImage(plan) || !session.ResetBootloader()) {
        return;
    }
    // The reader is looked for only on USB; serial lines and TCP/IP sockets stay as they are.
    if (!session.WaitForReenumeration(kCountedUsb) || !session.Pause(1000)) {
        return;
    }
    session.SettleOutcome();
    session.CheckUpdateMessage(false);
}

void QSDM_FwUpdModule::UpdateRfc_KE61(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                      std::span<const std::uint8_t> image,
                                      const FlashFlags& flags) {
    const PartToFlash given{part, image, flags};
    ModulePlan plan{.write = {}, .serialReconnect = true, .loaderStartTimeoutMs = 0};
    plan.write.activation.maxPacketLength = 256;
    RunModuleProcedure(engine, given, plan);
}

void QSDM_FwUpdModule::UpdateRfc_DoorWise(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                          std::span<const std::uint8_t> image,
                                          const FlashFlags& flags) {
    const PartToFlash given{part, image, flags};
    ModulePlan plan{.write = {},
                    .serialReconnect = false,
                    .loaderStartTimeoutMs = kDoorWiseLoaderStartTimeoutMs};
    plan.write.activation.serialCap = 256;
    plan.write.deleteHeader = nullptr;
    plan.write.numberedPackages = true;
    plan.write.restartUpload = false;
    RunModuleProcedure(engine, given, plan);
}
