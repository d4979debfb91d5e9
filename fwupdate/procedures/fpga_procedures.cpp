// The FPGA procedures of the long-range readers. The FPGA's target memory is reached over the
// open connection without starting the reader's flash loader; the image is uploaded as the
// file holds it into an erased target memory in one pass, and the reset of the target memory
// loads it. Where the part asks for it, the RF controller is restarted afterwards.
//
// On the GH420 and GHW420 (types 42, 93) the reader's "AirInterface.TimeLimit" is lowered for
// the upload and set back on every way out, and a reader whose configuration was reset is
// restarted before the update.
#include <cstdint>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/procedures/air_interface_time_limit.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/loader_write_plans.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace {

// The DKW71 on TCP/IP needs this long before it takes a command after the reset.
constexpr std::uint32_t kDkw71SettleMs = 5000;
constexpr std::uint32_t kDkw71Type = 55;

struct FpgaVariant {
    bool timeLimitTypes;
    bool settleOnTcp;
    bool readerInfoPoll;
};

bool IsTimeLimitType(std::uint32_t readerType) {
    return readerType == 42 || readerType == 93;
}

void RunFpgaUpdate(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                   std::span<const std::uint8_t> image, const FlashFlags& flags,
                   const FpgaVariant& variant) {
    FlashSession session(engine, FLASH_TARGET_FPGA);
    if (!session.TakeSinglePart(part, image, flags.hasBank)) {
        return;
    }
    session.Begin(/*readUsbDeviceId=*/false);
    const auto& version = engine.readerInfo.decoderInfo;
    const std::string offered(part.FirmwareVersion());
    session.Line(FormatText("Firmware Update of FPGA from V%d.%d.%d to V%s", version[0], version[1],
                            version[2], offered.c_str()));
    if (!session.RefuseEmptyImage()) {
        return;
    }
    QSDM_VRXReaderModule& reader = session.reader();
    const bool timeLimitType = variant.timeLimitTypes && IsTimeLimitType(reader.GetReaderType());
    if (timeLimitType && !session.ResetCpuBeforeUpdate()) {
        return;
    }
    // Set back when the procedure ends, however it ends.
    AirInterfaceTimeLimit timeLimit(reader);
    WritePlan plan = TargetMemoryWritePlan();
    if (timeLimitType) {
        plan.afterActivation = [&] { timeLimit.Lower(engine.readerTimeoutMs); };
    }
    if (!session.WriteImage(plan) ||
        !session.ResetBootloader("4. Step: Reset target memory...", kFrameReplyCapacity,
                                 /*sayOk=*/false, /*loaderCodes=*/false)) {
        return;
    }
    if (variant.settleOnTcp && reader.GetReaderType() == kDkw71Type &&
        KindOfPortHandle(reader.GetPortHandle()) == PortHandleKind::kTcp &&
        !session.Pause(kDkw71SettleMs)) {
        return;
    }
    session.Line("OK");
    if (part.rfcReset && !session.ResetRfc(variant.readerInfoPoll)) {
        return;
    }
    timeLimit.Restore();
    session.SettleOutcome();
    session.ReportReady();
}

}  // namespace

void QSDM_FwUpdModule::UpdateFpga_GH420(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                        std::span<const std::uint8_t> image,
                                        const FlashFlags& flags) {
    RunFpgaUpdate(engine, part, image, flags,
                  {.timeLimitTypes = true, .settleOnTcp = true, .readerInfoPoll = false});
}

void QSDM_FwUpdModule::UpdateFpga_GH425B(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                         std::span<const std::uint8_t> image,
                                         const FlashFlags& flags) {
    RunFpgaUpdate(engine, part, image, flags,
                  {.timeLimitTypes = false, .settleOnTcp = false, .readerInfoPoll = true});
}
