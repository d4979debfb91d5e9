/*
 * Maps a firmware part's controller type and the reader's type to the step that flashes it: which
 * flash procedure, how its image is decoded, and which reset rule applies. SelectFlashStep hands
 * each controller type to a helper that switches on the reader type. DispatchFacts changes the
 * choice only for certain RFC, ACC and bootloader cases. A controller that a reader type lacks
 * gets a default-built step, a part that no reader takes is skipped, and an unknown controller
 * type is unsupported unless it is an SveJota bank.
 */
#include "fwupdate/sequencer/flash_dispatch.h"

#include "xml/fw_update_records.h"

namespace {

using enum FlashProcedureId;

// Every flash step built here starts with its last field false; BootloaderStep sets
// onlyWhenBootloaderNeeded for types 55 and 64 only.
constexpr FlashStep Flash(FlashProcedureId procedure, ImageDecoding decoding,
                          ResetRule rule = ResetRule::kStandard) {
    return {FlashStepKind::kFlash, procedure, decoding, rule, false};
}

// A part for a controller that the reader type does not have.
constexpr FlashStep NotFitted() {
    // A value-initialised step, used where the reader type has no such controller.
    return {};
}

// A part that no reader type takes.
constexpr FlashStep NeverFlashed() {
    // The procedure is left empty, since a skipped step never runs one.
    return {FlashStepKind::kSkip, {}, ImageDecoding::kNone, ResetRule::kStandard, false};
}

// FPGA images are never decoded; types 44 and 94 flash their FPGA through the combined RFC-FPGA
// procedure.
FlashStep FpgaStep(std::uint32_t readerType) {
    switch (readerType) {
        case 42:
        case 55:
        case 93:
            return Flash(kUpdateFpga_GH420, ImageDecoding::kNone);
        case 43:
        case 91:
        case 101:
        case 351:
        case 607:
        case 863:
            return Flash(kUpdateFpga_GH425B, ImageDecoding::kNone);
        case 44:
        case 94:
            return Flash(kUpdateRfcFpga_GH425A, ImageDecoding::kNone);
        default:
            return NotFitted();
    }
}

// Any reader type not listed falls through to the bootloader-terminal procedure with the image
// undecoded and the clear reset rule.
FlashStep RfcStep(std::uint32_t readerType, const DispatchFacts& facts) {
    switch (readerType) {
        case 13:
        case 14:
        case 15:
            return Flash(kUpdateRfc_YOC, ImageDecoding::kS3);
        case 20:
            return Flash(kUpdateRfc_KE61, ImageDecoding::kS2);
        case 42:
        case 93:
            return Flash(kUpdateRfc_GH420, ImageDecoding::kS2, ResetRule::kClear);
        case 43:
            return Flash(kUpdateRfc_GH425B, ImageDecoding::kS2);
        case 45:
        case 46:
            return Flash(kUpdateRfcBanks_GH412, ImageDecoding::kS3ByBank);
        case 50:
        case 51:
        case 52:
            return Flash(kUpdateRfc_DW07, ImageDecoding::kS2);
        case 54:
        case 77:
            return Flash(kUpdateRfc_DKW63, ImageDecoding::kS3);
        case 55:
            return Flash(kUpdateRfc_DKW71, ImageDecoding::kS2);
        case 62:
        case 63:
            return Flash(kUpdateRfc_TBJ63, ImageDecoding::kS2);
        case 64:
            return Flash(kUpdateRfc_TBJ71, ImageDecoding::kS3);
        case 82:
        case 83:
        case 84:
        case 85:
        case 87:
        case 100:
        case 120:
            return Flash(kUpdateRfc_KDR14, ImageDecoding::kS2);
        case 86:
        case 110:
            return Flash(kUpdateRfc_KDR13, ImageDecoding::kS3);
        case 89:
        case 111:
        case 113:
        case 114:
        case 115:
        case 140:
            return Flash(kUpdateRfc_KDR16, ImageDecoding::kS3);
        case 91:
        case 101:
        case 130:
        case 131:
            // For these types, a set bit 7 of the RFC hardware type sends the image to the bank
            // procedure undecoded; otherwise it is split by bank as S3.
            return Flash(kUpdateRfcBanks_GH412, facts.rfcHardwareTypeBit7
                                                    ? ImageDecoding::kNone
                                                    : ImageDecoding::kS3ByBank);
        case 92:
            // Type 92 with a page read from the bootloader gets the same step as type 42; without
            // one, the bootloader-terminal procedure is used. Both decode S2 and use the clear
            // reset rule.
            return facts.bootloaderPageRead
                       ? Flash(kUpdateRfc_GH420, ImageDecoding::kS2, ResetRule::kClear)
                       : Flash(kUpdateRfcViaBootloaderTerminal, ImageDecoding::kS2,
                               ResetRule::kClear);
        case 102:
        case 103:
            return Flash(kUpdateRfc_DoorWise, ImageDecoding::kNone);
        case 112:
            return Flash(kUpdateRfc_DoorWiseHighEnd, ImageDecoding::kS3);
        case 351:
        case 607:
        case 863:
            return Flash(kUpdateRfcBanks_GH412, ImageDecoding::kNone);
        default:
            return Flash(kUpdateRfcViaBootloaderTerminal, ImageDecoding::kNone, ResetRule::kClear);
    }
}

// Only types 44 and 94 choose by facts and use the access reset rule; for example a type 44 part
// with partitions gets kUpdateAccPartitions_GH425A, while every other type gets kUpdateAcc with
// the standard rule.
FlashStep AccStep(std::uint32_t readerType, const DispatchFacts& facts) {
    if (readerType == 44 || readerType == 94) {
        return Flash(facts.partHasPartitions ? kUpdateAccPartitions_GH425A : kUpdateAcc_GH425A,
                     ImageDecoding::kNone, ResetRule::kAccess);
    }
    return Flash(kUpdateAcc, ImageDecoding::kNone);
}

FlashStep BootloaderStep(std::uint32_t readerType) {
    // Only used by the two cases that must set onlyWhenBootloaderNeeded after building the step.
    FlashStep step;
    switch (readerType) {
        case 43:
            return Flash(kUpdateBl_GH425B, ImageDecoding::kS2);
        case 45:
        case 46:
        case 54:
        case 77:
        case 91:
        case 101:
        case 351:
        case 607:
        case 863:
            return Flash(kUpdateBl_GH412, ImageDecoding::kS3);
        case 55:
            step = Flash(kUpdateBl_DKW71, ImageDecoding::kS2);
            step.onlyWhenBootloaderNeeded = true;
            return step;
        case 64:
            step = Flash(kUpdateBl_TBJ71, ImageDecoding::kS3);
            step.onlyWhenBootloaderNeeded = true;
            return step;
        case 84:
        case 100:
            return Flash(kUpdateBl_KDR18, ImageDecoding::kS2);
        case 89:
        case 111:
        case 112:
        case 113:
        case 114:
        case 115:
        case 140:
            return Flash(kUpdateBl_KDR16, ImageDecoding::kS3);
        default:
            return NotFitted();
    }
}

// Each device controller is fitted on the listed reader types only; any other pairing, such as a
// keyboard part for type 43, yields NotFitted.
FlashStep DeviceStep(std::uint32_t controllerType, std::uint32_t readerType) {
    switch (controllerType) {
        case kFwControllerKeyboard:
            if (readerType == 84 || readerType == 100) {
                return Flash(kUpdateKeyboard_KDR18, ImageDecoding::kIntelHex);
            }
            break;
        case kFwControllerHbn:
            if (readerType == 42 || readerType == 44) {
                return Flash(kUpdateHbn_GH420, ImageDecoding::kS3);
            }
            if (readerType == 43) {
                return Flash(kUpdateHbn_GH425B, ImageDecoding::kS3);
            }
            break;
        case kFwControllerWlan:
            if (readerType == 64) {
                return Flash(kUpdateWlanModule_TBJ71, ImageDecoding::kNone);
            }
            break;
        case kFwControllerLed:
            if (readerType == 43) {
                return Flash(kUpdateLedController_GH425B, ImageDecoding::kS3);
            }
            break;
        case kFwControllerHwn:
            if (readerType == 130 || readerType == 131) {
                return Flash(kUpdateHwnController_YOCU45, ImageDecoding::kS3);
            }
            break;
        default:
            break;
    }
    return NotFitted();
}

}  // namespace

// Example: an RFC part for type 92 with no bootloader page read returns the bootloader-terminal
// procedure, S2 decoding and the clear rule.
FlashStep SelectFlashStep(std::uint32_t controllerType, std::uint32_t readerType,
                          const DispatchFacts& facts) {
    switch (controllerType) {
        case kFwControllerFpga:
            return FpgaStep(readerType);
        case kFwControllerRfc:
            return RfcStep(readerType, facts);
        case kFwControllerAcc:
            return AccStep(readerType, facts);
        case kFwControllerBootloader:
            return BootloaderStep(readerType);
        case kFwControllerScr:
            return NeverFlashed();
        case kFwControllerKeyboard:
        case kFwControllerHbn:
        case kFwControllerWlan:
        case kFwControllerLed:
        case kFwControllerHwn:
            return DeviceStep(controllerType, readerType);
        default:
            break;
    }
    // Controller types that no case covers are checked against the SveJota bank range before being
    // called unsupported.
    if (IsSveJotaBank(controllerType)) {
        return Flash(kUpdateSveJotaBank, ImageDecoding::kS3);
    }
    // Marks the controller type itself as unknown, as opposed to NotFitted, which covers a known
    // controller that the reader lacks.
    return {FlashStepKind::kUnsupported, {}, ImageDecoding::kNone, ResetRule::kStandard, false};
}
