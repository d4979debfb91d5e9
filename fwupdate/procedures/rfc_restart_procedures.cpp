// The RF-controller procedures of the further desktop, access and short-range readers: KDR14
// (types 82 to 87 without 86, 100 and 120), KDR13 (86, 110), KDR16 (89, 111, 113 to 115, 140),
// DoorWiseHighEnd (112), YOC (13 to 15) and GH425B (43). All six start the flash loader with
// 0x55, re-establish the connection where their ports need it, write the image through the
// loader with up to four passes, reset it and wait for the reader; they differ in the ports
// they look after, pauses, time limits, package limits and the closing read. One plan per
// procedure says how.
#include <cstdint>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/rfc_procedure_start.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace {

constexpr std::uint32_t kReaderTypeWrisGoCompact = 140;

enum class ClosingRead {
    kNone,          // "Ready" after the wait
    kShort,         // configuration block 1, "Ready" whatever it answers
    kShortCompact,  // the same through the paged read (0x8A)
    kFull,          // configuration block 1; another answer than 0 or 0x10 fails the run
};

struct RestartFamilyPlan {
    // The procedure looks for its USB device again (and so needs its ID).
    bool handlesUsb = true;
    // After the loader's start: the re-connection (none when unset), then a pause.
    bool reconnects = true;
    ReenumerationPlan reconnect;
    std::uint32_t pauseAfterStartMs = 0;
    WritePlan write;
    RestartWaitPlan wait;
    // The wait runs only on the ports that the wait plan names.
    bool waitOnPlannedPortsOnly = false;
    ClosingRead closing = ClosingRead::kShort;
};

bool WaitsOn(const RestartWaitPlan& wait, PortHandleKind kind) {
    switch (kind) {
        case PortHandleKind::kSerial:
            return wait.serial;
        case PortHandleKind::kUsb:
            return wait.usb;
        case PortHandleKind::kTcp:
            return wait.tcp;
        default:
            return false;
    }
}

void RunRestartFamily(QSDM_FwUpdModule& engine, const PartToFlash& given,
                      const RestartFamilyPlan& plan) {
    FlashSession session(engine, FLASH_TARGET_RFC);
    if (!PrepareRfcUpdate(session, given, plan.handlesUsb) || !session.StartFlashLoader()) {
        return;
    }
    if (plan.reconnects && !session.WaitForReenumeration(plan.reconnect)) {
        return;
    }
    if (plan.pauseAfterStartMs > 0 && !session.Pause(plan.pauseAfterStartMs)) {
        return;
    }
    if (!session.WriteImage(plan.write) ||
        !session.ResetBootloader("5. Step: Reset Bootloader...", kFinalFrameReplyCapacity, true,
                                 plan.write.loaderCodes)) {
        return;
    }
    const PortHandleKind port = KindOfPortHandle(session.reader().GetPortHandle());
    if (!plan.waitOnPlannedPortsOnly || WaitsOn(plan.wait, port)) {
        if (!session.WaitForReaderRestart(plan.wait)) {
            return;
        }
    }
    session.SettleOutcome();
    switch (plan.closing) {
        case ClosingRead::kNone:
            session.ReportReady();
            break;
        case ClosingRead::kShort:
            session.CheckUpdateMessage(false);
            break;
        case ClosingRead::kShortCompact:
            session.CheckUpdateMessage(false, /*compactRead=*/true);
            break;
        case ClosingRead::kFull:
            session.CheckUpdateMessage(true);
            break;
    }
}

// The package limit of every procedure here but GH425B.
constexpr int kRestartFamilyPackageLimit = 256;

// KDR16 and DoorWiseHighEnd: a TCP/IP socket reconnects after the start, and the activation
// waits up to 10 s for its answer.
RestartFamilyPlan ReconnectingPlan(std::uint32_t rebootPauseMs) {
    RestartFamilyPlan plan;
    plan.reconnect = {.counted = false, .tcp = true, .pauseMs = 2000, .limitSeconds = 30};
    plan.write.activation.maxPacketLength = kRestartFamilyPackageLimit;
    plan.write.activation.replyTimeoutMs = 10000;
    plan.wait = {
        .initialPauseMs = rebootPauseMs, .limitSeconds = 60, .restoreAuthentication = true};
    return plan;
}

}  // namespace

void QSDM_FwUpdModule::UpdateRfc_KDR14(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    RestartFamilyPlan plan;
    plan.reconnect = {.counted = true, .limitSeconds = 20};
    plan.pauseAfterStartMs = 2000;
    plan.write.activation.maxPacketLength = kRestartFamilyPackageLimit;
    plan.wait = {.initialPauseMs = 1000,
                 .limitSeconds = 20,
                 .restoreAuthentication = true,
                 .pauseBeforeLoginMs = 2000};
    plan.closing = ClosingRead::kFull;
    RunRestartFamily(engine, {part, image, flags}, plan);
}

void QSDM_FwUpdModule::UpdateRfc_KDR13(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    RestartFamilyPlan plan;
    // A TCP/IP socket stays open through the whole update.
    plan.reconnect = {.counted = false, .tcp = false, .pauseMs = 1000, .limitSeconds = 30};
    plan.write.activation.maxPacketLength = kRestartFamilyPackageLimit;
    plan.wait = {.tcp = false, .initialPauseMs = 1000, .limitSeconds = 20};
    RunRestartFamily(engine, {part, image, flags}, plan);
}

void QSDM_FwUpdModule::UpdateRfc_KDR16(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    const bool wrisGo = engine.readerObject->GetReaderType() == kReaderTypeWrisGoCompact;
    RestartFamilyPlan plan = ReconnectingPlan(wrisGo ? 8000 : 2000);
    plan.write.tryLog = TryLog::kEachTryAndLine;
    if (wrisGo) {
        plan.write.numberedPackages = true;
        plan.write.triesPerPackage = 3;
        plan.closing = ClosingRead::kShortCompact;
    }
    RunRestartFamily(engine, {part, image, flags}, plan);
}

void QSDM_FwUpdModule::UpdateRfc_DoorWiseHighEnd(QSDM_FwUpdModule& engine,
                                                 FwUpdControllerPart& part,
                                                 std::span<const std::uint8_t> image,
                                                 const FlashFlags& flags) {
    RunRestartFamily(engine, {part, image, flags}, ReconnectingPlan(2000));
}

void QSDM_FwUpdModule::UpdateRfc_YOC(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                     std::span<const std::uint8_t> image, const FlashFlags& flags) {
    RestartFamilyPlan plan;
    // These readers keep every connection through the update: only a serial line is probed
    // after the reset.
    plan.handlesUsb = false;
    plan.reconnects = false;
    plan.pauseAfterStartMs = 1000;
    plan.write.activation.maxPacketLength = kRestartFamilyPackageLimit;
    plan.write.loaderCodes = false;
    plan.wait = {.usb = false, .tcp = false, .initialPauseMs = 0, .limitSeconds = 20};
    plan.waitOnPlannedPortsOnly = true;
    plan.closing = ClosingRead::kNone;
    RunRestartFamily(engine, {part, image, flags}, plan);
}

void QSDM_FwUpdModule::UpdateRfc_GH425B(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                        std::span<const std::uint8_t> image,
                                        const FlashFlags& flags) {
    constexpr int kPackageLimit = 528;
    RestartFamilyPlan plan;
    plan.reconnect = {.counted = false, .tcp = true, .pauseMs = 5000, .limitSeconds = 30};
    plan.write.activation.fields = ShortActivationFields;
    plan.write.activation.maxPacketLength = kPackageLimit;
    plan.write.activation.serialCap = kPackageLimit;
    plan.wait = {.initialPauseMs = 10000, .limitSeconds = 60};
    RunRestartFamily(engine, {part, image, flags}, plan);
}
