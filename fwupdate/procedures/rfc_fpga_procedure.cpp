// The combined procedure of the GH425-A family (types 44, 94), whose FPGA part carries the
// firmware of the RF controller and of the FPGA in one image: uploaded into the FPGA's target
// memory, written into the flash by the loader (which reports while it writes), then the
// target memory is reset - also after a failed or cancelled write, so that the loader never
// stays half-way - and the reader reboots, is logged in again and read.
#include <cstdint>
#include <iterator>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/loader_write_plans.h"
#include "fwupdate/text_format.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_records.h"

namespace {

constexpr std::uint32_t kPauseAfterUploadMs = 500;

// The reboot wait after the file's access-controller part; the usual one unless there is
// exactly one.
int RebootSeconds(QSDM_FwUpdModule& engine) {
    const auto [first, last] = engine.Parts().equal_range(kFwControllerAcc);
    if (first == last || std::next(first) != last) {
        return kLoaderRebootSeconds;
    }
    return AccRebootSeconds(*first->second);
}

}  // namespace

void QSDM_FwUpdModule::UpdateRfcFpga_GH425A(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                            std::span<const std::uint8_t> image,
                                            const FlashFlags& flags) {
    const int rebootSeconds = RebootSeconds(engine);
    FlashSession session(engine, FLASH_TARGET_FPGA);
    if (!session.TakeSinglePart(part, image, flags.hasBank)) {
        return;
    }
    session.Begin();
    const auto& version = engine.readerInfo.rfcFirmwareVersion;
    const std::string offered(part.FirmwareVersion());
    session.Line(FormatText("Firmware Update of RFC/FPGA from V%02d.%02d.%02d to V%s", version[0],
                            version[1], version[2], offered.c_str()));
    if (!session.RefuseEmptyImage()) {
        return;
    }
    const WritePlan plan = TargetMemoryWritePlan();
    if (!session.WriteImage(plan) || !session.Pause(kPauseAfterUploadMs)) {
        return;
    }
    const FlashWriteOutcome written = session.PollUpdateFlash("4. Step: Update Flash...");
    if (!session.ResetBootloader("5. Step: Reset target memory...", kFrameReplyCapacity,
                                 /*sayOk=*/true, /*loaderCodes=*/false)) {
        return;
    }
    if (written == FlashWriteOutcome::kCancelled) {
        // The loader is out of its write; the run itself stays cancelled.
        engine.SetLastError(FwUpdErrUserCanceled);
        return;
    }
    const RestartWaitPlan wait{.initialPauseMs = 5000,
                               .limitSeconds = rebootSeconds,
                               .restoreAuthentication = true,
                               .announceLimit = true};
    if (!session.WaitForReaderRestart(wait)) {
        return;
    }
    session.SettleOutcome();
    session.CheckUpdateMessage(false);
}
