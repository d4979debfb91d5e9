// The procedure for one bank of an SVE.JOTA module, flashed through the reader's own loader on
// the RF-controller target: an activation that names the bank and the new version, and the
// upload. The loader needs no start, no delete, no reset and no wait for the reader.
#include <cstdint>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/text_format.h"
#include "fwupdate/version_text.h"
#include "xml/fw_update_error_codes.h"

namespace {

constexpr std::uint32_t kLargestBank = 0xFFFF;
constexpr std::uint32_t kLargestVersionNumber = 0xFF;

// The activation's bytes after the function: 01, the bank (high byte first), 01 and the three
// version numbers. False when the bank or a version number does not fit its field.
bool JotaActivationFields(std::uint32_t bank, std::string_view version,
                          std::vector<std::uint8_t>& fields) {
    const VersionNumbers numbers = ParseVersionText(version);
    const std::uint32_t parts[] = {numbers.count >= 1 ? numbers.major : 0,
                                   numbers.count >= 2 ? numbers.minor : 0,
                                   numbers.count >= 3 ? numbers.revision : 0};
    if (bank > kLargestBank) {
        return false;
    }
    fields = {0x01, static_cast<std::uint8_t>(bank >> 8), static_cast<std::uint8_t>(bank & 0xFF),
              0x01};
    for (const std::uint32_t part : parts) {
        if (part > kLargestVersionNumber) {
            return false;
        }
        fields.push_back(static_cast<std::uint8_t>(part));
    }
    return true;
}

}  // namespace

void QSDM_FwUpdModule::UpdateSveJotaBank(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                         std::span<const std::uint8_t> image,
                                         const FlashFlags& flags) {
    FlashSession session(engine, FLASH_TARGET_RFC);
    if (!session.TakeSinglePart(part, image, flags.hasBank)) {
        return;
    }
    session.Begin(/*readUsbDeviceId=*/false);
    const std::string version(part.FirmwareVersion());
    session.Line(FormatText("Firmware Update of SVE.JOTA (Bank %d) to V%s",
                            static_cast<int>(part.controllerSubType), version.c_str()));

    WritePlan plan = SinglePassWritePlan("2. Step: Upload and flash Data...");
    plan.activationHeader = "1. Step: Activate File Upload...";
    plan.activation.fields = [&part, &version](FlashSession& active,
                                               std::vector<std::uint8_t>& fields) {
        if (JotaActivationFields(part.controllerSubType, version, fields)) {
            return true;
        }
        // Cut into its byte, the number would name another bank or version.
        active.Line(FormatText("failed: bank %u or version %s does not fit the request",
                               part.controllerSubType, version.c_str()));
        active.Fail(FwUpdErrActivation);
        return false;
    };
    plan.logUploadOk = false;
    if (!session.WriteImage(plan)) {
        return;
    }
    session.SettleOutcome();
    session.ReportReady();
}
