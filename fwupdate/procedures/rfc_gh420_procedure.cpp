// The RF-controller procedure of the long-range readers GH420 (type 42), GHW420 (93) and, when
// it updates through its flash loader, GHW410 (92). Their loader takes the whole image first
// and writes its flash only when told to afterwards (the delete function, sent after the
// upload); the reader is silent while it writes. The upload is never repeated, packages may be
// large, and after the reset the procedure checks that the reader runs again and, where the
// part asks for it, resets the access controller too.
#include <cstdint>
#include <cstring>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/rfc_procedure_start.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace {

constexpr int kPackageLimit = 32000;
constexpr int kSerialPackageCap = 1024;
// The models whose loader answers a time-out too short for its own frames.
constexpr int kTerminalModelTimeoutMs = 5000;

bool IsTerminalModel(const char* modelName) {
    return modelName != nullptr && (std::strcmp(modelName, "RV VRX.GHTW420") == 0 ||
                                    std::strcmp(modelName, "RV VRX.GHT420") == 0);
}

bool ResetsAccessController(std::uint32_t readerType) {
    return readerType == 42 || readerType == 92 || readerType == 93;
}

}  // namespace

void QSDM_FwUpdModule::UpdateRfc_GH420(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    FlashSession session(engine, FLASH_TARGET_RFC);
    engine.readerRestartPending = false;
    if (!PrepareRfcUpdate(session, {part, image, flags}, /*readUsbDeviceId=*/false) ||
        !session.StartFlashLoader() || !session.Pause(2000)) {
        return;
    }

    QSDM_VRXReaderModule& reader = session.reader();
    WritePlan plan = SinglePassWritePlan("3. Step: Upload Data...");
    plan.activation.maxPacketLength = kPackageLimit;
    plan.activation.serialCap = kSerialPackageCap;
    // The model name of the connected variant (the type name alone never names it).
    if (IsTerminalModel(reader.GetReaderName())) {
        plan.activation.portTimeoutOverrideMs = kTerminalModelTimeoutMs;
    }
    if (!session.WriteImage(plan) || !session.UpdateFlashAndWait() ||
        !session.ResetBootloader("5. Step: Reset Bootloader...", kFinalFrameReplyCapacity,
                                 /*sayOk=*/false) ||
        !session.CheckRestart()) {
        return;
    }
    if (ResetsAccessController(reader.GetReaderType()) && part.accReset) {
        if (!session.ResetAccessController()) {
            return;
        }
        if (flags.noResetInBetween) {
            // A USB device is left alone; the reader comes back on it by itself.
            const RestartWaitPlan wait{.serial = true,
                                       .usb = false,
                                       .tcp = true,
                                       .initialPauseMs = 10000,
                                       .limitSeconds = 90};
            if (!session.WaitForReaderRestart(wait)) {
                return;
            }
        }
    }
    session.SettleOutcome();
    session.CheckUpdateMessage(false);
}
