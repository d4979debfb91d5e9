// The access-controller procedures. The access controller's loader is reached without
// starting the reader's flash loader; it takes the image as the file holds it in one pass,
// writes its flash when told to (and reports while it writes), and reboots the reader when it
// is reset. The RF field is switched off for the update and left off: the reader switches it
// on again as it starts.
//
// UpdateAcc serves every reader type but the GH425-A family (44, 94), whose procedures reset
// the controller only where the part asks for it, log in again after the reboot and, for a
// part with partitions, write partition by partition.
#include <cstdint>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/loader_write_plans.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_records.h"

namespace {

constexpr std::uint32_t kPauseAfterUploadMs = 500;

constexpr std::uint8_t kRfField = 0x6A;
constexpr char kRfFieldState[] = "03 10 01 01 01 00 00";
constexpr std::uint8_t kRfFieldOff = 0;

void AnnounceAccUpdate(FlashSession& session, const FwUpdControllerPart& part, bool twoDigits) {
    const auto& version = session.engine().readerInfo.accFirmwareVersion;
    const std::string offered(part.FirmwareVersion());
    session.Line(FormatText(twoDigits ? "Firmware Update of ACC from V%02d.%02d.%02d to V%s"
                                      : "Firmware Update of ACC from V%d.%d.%d to V%s",
                            version[0], version[1], version[2], offered.c_str()));
}

void SwitchRfFieldOff(QSDM_VRXReaderModule& reader) {
    reader.SetDataById(kRfFieldState, kRfFieldOff);
    reader.ExecuteCommand(kRfField);
}

// Upload, pause and flash write of the session's image; false when the procedure ends (the
// outcome is set, the port time-out restored). A user who cancels while the loader finishes
// its write still keeps the controller from its reset.
bool WriteAndFlash(FlashSession& session, const WritePlan& plan, const char* flashHeader) {
    if (!session.RefuseEmptyImage() || !session.WriteImage(plan) ||
        !session.Pause(kPauseAfterUploadMs)) {
        return false;
    }
    if (session.PollUpdateFlash(flashHeader) != FlashWriteOutcome::kWritten) {
        session.RestoreSavedTimeout();
        return false;
    }
    return session.GoOnUnlessCancelled();
}

bool ResetAcc(FlashSession& session) {
    return session.ResetBootloader("4. Step: Reset ACC...", kFrameReplyCapacity, true, false);
}

// Reset, wait for the reboot with the login, and the close of the GH425-A family.
void FinishGh425A(FlashSession& session, const FwUpdControllerPart& part, int rebootSeconds,
                  bool announceLimit) {
    if (part.accReset) {
        if (!ResetAcc(session)) {
            return;
        }
        const RestartWaitPlan wait{.initialPauseMs = 10000,
                                   .limitSeconds = rebootSeconds,
                                   .restoreAuthentication = true,
                                   .announceLimit = announceLimit};
        if (!session.WaitForReaderRestart(wait)) {
            return;
        }
    }
    session.SettleOutcome();
    session.ReportReady();
}

}  // namespace

void QSDM_FwUpdModule::UpdateAcc(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                 std::span<const std::uint8_t> image, const FlashFlags& flags) {
    FlashSession session(engine, FLASH_TARGET_ACC);
    if (!session.TakeSinglePart(part, image, flags.hasBank)) {
        return;
    }
    session.Begin(/*readUsbDeviceId=*/false);
    AnnounceAccUpdate(session, part, false);
    SwitchRfFieldOff(session.reader());
    const WritePlan plan =
        LoaderWritePlan("1. Step: Activate File Upload...", nullptr, "2. Step: Upload Data...");
    if (!WriteAndFlash(session, plan, "3. Step: Update Flash...") || !ResetAcc(session)) {
        return;
    }
    session.RestoreSavedTimeout();
    if (flags.noResetInBetween) {
        // The USB device stays open through the reboot; the reader is probed on it.
        const RestartWaitPlan wait{
            .initialPauseMs = 5000, .limitSeconds = kLoaderRebootSeconds, .usbProbe = true};
        if (!session.WaitForReaderRestart(wait)) {
            return;
        }
    }
    // The wait leaves a serial port's time-out at the one it probed with.
    if (!engine.runFailed) {
        engine.SetLastError(0);
    }
    session.ReportReady();
}

void QSDM_FwUpdModule::UpdateAcc_GH425A(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                        std::span<const std::uint8_t> image,
                                        const FlashFlags& flags) {
    FlashSession session(engine, FLASH_TARGET_ACC);
    if (!session.TakeSinglePart(part, image, flags.hasBank)) {
        return;
    }
    session.Begin();
    AnnounceAccUpdate(session, part, true);
    SwitchRfFieldOff(session.reader());
    const WritePlan plan =
        LoaderWritePlan("1. Step: Activate File Upload...", nullptr, "2. Step: Upload Data...");
    if (!WriteAndFlash(session, plan, "3. Step: Update Flash...")) {
        return;
    }
    FinishGh425A(session, part, kLoaderRebootSeconds, false);
}

void QSDM_FwUpdModule::UpdateAccPartitions_GH425A(QSDM_FwUpdModule& engine,
                                                  FwUpdControllerPart& part,
                                                  std::span<const std::uint8_t> /*image*/,
                                                  const FlashFlags& flags) {
    FlashSession session(engine, FLASH_TARGET_ACC);
    // With several parts the sequencer hands over the one of its current bank.
    const FwUpdControllerPart* chosen = &part;
    const auto parts = engine.Parts().equal_range(kFwControllerAcc);
    if (parts.first == parts.second) {
        session.Line("No Controller info in map");
        session.Fail(FwUpdErrWrongControllerType);
        return;
    }
    if (std::next(parts.first) != parts.second || flags.hasBank) {
        chosen = nullptr;
        for (auto entry = parts.first; entry != parts.second; ++entry) {
            if (entry->second->bankNumber == flags.bank) {
                chosen = entry->second.get();
                break;
            }
        }
        if (chosen == nullptr) {
            session.Line("No Controller info in map");
            session.Fail(FwUpdErrWrongControllerType);
            return;
        }
    }
    session.TakePart(*chosen, {});
    session.Begin();
    AnnounceAccUpdate(session, *chosen, true);
    const int rebootSeconds = AccRebootSeconds(*chosen);
    SwitchRfFieldOff(session.reader());
    const WritePlan plan =
        LoaderWritePlan("\t1. Step: Activate File Upload...", nullptr, "\t2. Step: Upload Data...");
    for (const auto& [number, partition] : chosen->partitionData) {
        session.Line(FormatText("Activate File Upload for Partition %u", number));
        session.TakePart(*chosen, partition);
        if (!WriteAndFlash(session, plan, "\t3. Step: Update Flash...")) {
            return;
        }
    }
    FinishGh425A(session, *chosen, rebootSeconds, true);
}
