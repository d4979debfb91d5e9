// Rule 14: the CPU of the reader's RF controller (page 0x12) against the CPU data of the
// file's RF-controller part.
#include <string>

#include "datamodel/qsdm_base.h"
#include "fwupdate/compatibility/big_endian.h"
#include "fwupdate/compatibility/compatibility_check.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/text_format.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Flash sizes of reader types 84 and 100 whose page 0x12 was not read, by page 0x10 byte 9.
constexpr std::uint32_t kLargeFlashKb = 512;
constexpr std::uint32_t kSmallFlashKb = 256;

// CPU manufacturers whose chip type is compared too.
bool ComparesChipType(std::uint32_t manufacturer) {
    // Compared after the count offset is added, so with offset 1 a raw manufacturer byte of 2 or 3
    // selects the chip-type comparison.
    return manufacturer == 3 || manufacturer == 4;
}

}  // namespace

// Returns std::nullopt when this rule has nothing to object to, including when the file has no
// RF-controller part. Otherwise the case for reportedType_ decides three things: whether the CPU
// data is compared at all, which count offset applies, and whether a file without CPU info is
// itself refused.
CompatibilityCheck::Outcome CompatibilityCheck::CpuDataMatches() {
    if (!HasPart(kFwControllerRfc)) {
        return std::nullopt;
    }
    const FwUpdControllerPart& part = FirstPart(kFwControllerRfc);
    const std::uint32_t version = RfcVersion();
    switch (reportedType_) {
        case 82:
        case 83:
            // Types 82 and 83 are checked only from RFC firmware 1.10.0 on, and only when the part
            // carries optional info.
            if (version < MakeFirmwareVersion(1, 10, 0) || !part.hasOptionalInfo) {
                return std::nullopt;
            }
            // Older firmware counts manufacturer and chip type from 0.
            return CompareCpuData(part, version <= MakeFirmwareVersion(1, 12, 0) ? 1 : 0, false);
        case 85:
            if (version < MakeFirmwareVersion(1, 2, 0)) {
                return std::nullopt;
            }
            // From 1.3.0 on the file must carry both optional info and a flash size to check. On
            // 1.2.x, a file without optional info passes, and one with it is compared with offset
            // 1.
            if (version >= MakeFirmwareVersion(1, 3, 0) &&
                !(part.hasOptionalInfo && part.verifyFlashSize)) {
                return Refuse(FwUpdErrFirmwareRequirement,
                              "Firmware file has no cpu info, which is required for "
                              "RV VRX.KDR15.xx ");
            }
            if (!part.hasOptionalInfo) {
                return std::nullopt;
            }
            return CompareCpuData(part, version < MakeFirmwareVersion(1, 3, 0) ? 1 : 0, false);
        case 84:
        case 100: {
            // Types 84 and 100 always need CPU info with a flash size. With page 0x12 the full
            // comparison runs and the flash size is forced; without it only the flash size is
            // checked, taken from page 0x10.
            if (!(part.hasOptionalInfo && part.verifyFlashSize)) {
                return Refuse(FwUpdErrFirmwareRequirement,
                              "Firmware file has no cpu info, which is required for "
                              "RV VRX.KDR18.xx or RV VRX.PYL18.xx ");
            }
            if (info_.WasRead(0x12)) {
                return CompareCpuData(part, 0, true);
            }
            if (!info_.WasRead(0x10)) {
                return MissingPage();
            }
            // Bit 0 of byte 9 picks the size: a byte of 0x03 gives 512 kB, and 0x02 gives 256 kB.
            const std::uint32_t flashSize =
                (info_.additionalHardwareInfo[9] & 0x01) != 0 ? kLargeFlashKb : kSmallFlashKb;
            if (part.flashSize != flashSize) {
                return Refuse(FwUpdErrDeviceInfoRequirement,
                              FormatText("CPU Flashsize (%u kB) from Reader meets not required "
                                         "Flashsize (%d kB)",
                                         flashSize, static_cast<int>(part.flashSize)));
            }
            return std::nullopt;
        }
        case 91:
        case 101:
        case 351:
        case 607:
        case 863:
            // These types refuse a file without CPU info, while the default case simply skips the
            // rule.
            if (!part.hasOptionalInfo) {
                return Refuse(FwUpdErrFirmwareRequirement,
                              std::string("Firmware file has no cpu info, which is required for ") +
                                  QSDM_Base::ReaderTypeName(static_cast<int>(reportedType_)));
            }
            return CompareCpuData(part, 0, false);
        default:
            if (!part.hasOptionalInfo) {
                return std::nullopt;
            }
            return CompareCpuData(part, 0, false);
    }
}

// Reads the reader's CPU record from page 0x12: byte 0 is the manufacturer, bytes 1-2 the chip
// type, byte 3 the revision and bytes 4-7 the flash size, with multi-byte values big-endian.
// countOneHigher is added to manufacturer and chip type before comparing. alwaysCompareFlashSize
// forces the flash comparison even when the part does not ask for it. The first mismatch, in the
// order manufacturer, chip type, revision, flash size, is the refusal.
CompatibilityCheck::Outcome CompatibilityCheck::CompareCpuData(const FwUpdControllerPart& part,
                                                               int countOneHigher,
                                                               bool alwaysCompareFlashSize) {
    if (!info_.WasRead(0x12)) {
        return MissingPage();
    }
    const std::uint32_t manufacturer = info_.rfcCpuInfo[0] + countOneHigher;
    const std::uint32_t chipType = BigEndianValue(&info_.rfcCpuInfo[1], 2) + countOneHigher;
    const std::uint32_t revision = info_.rfcCpuInfo[3];
    // Bytes 00 00 02 00 give 512.
    const std::uint32_t flashSize = BigEndianValue(&info_.rfcCpuInfo[4], 4);
    if (manufacturer != part.manufacturerId) {
        return Refuse(
            FwUpdErrDeviceInfoRequirement,
            FormatText("CPU Manufacturer (%d) from Reader meets not required "
                       "Manufacturer (%d)",
                       static_cast<int>(manufacturer), static_cast<int>(part.manufacturerId)));
    }
    if (ComparesChipType(manufacturer) && chipType != part.chipTypeId) {
        return Refuse(FwUpdErrDeviceInfoRequirement,
                      FormatText("CPU Chip-Type (%d) from Reader meets not required Chip-Type "
                                 "(%d)",
                                 static_cast<int>(chipType), static_cast<int>(part.chipTypeId)));
    }
    // For example, revision 3 passes only if bit 2 (0x04) of revisionCode is set; revision 0 or
    // anything above 32 never passes.
    if (part.verifyRevisionCode) {
        // Bit r - 1 of the revision code stands for revision r; there is no revision 0.
        const bool listed =
            revision != 0 && revision <= 32 && (part.revisionCode >> (revision - 1) & 1) != 0;
        if (!listed) {
            return Refuse(FwUpdErrDeviceInfoRequirement,
                          FormatText("CPU Revision (%d) from Reader meets not required Revisions",
                                     static_cast<int>(revision)));
        }
    }
    if ((part.verifyFlashSize || alwaysCompareFlashSize) && flashSize != part.flashSize) {
        return Refuse(FwUpdErrDeviceInfoRequirement,
                      FormatText("CPU Flashsize (%d kB) from Reader meets not required Flashsize "
                                 "(%d kB)",
                                 static_cast<int>(flashSize), static_cast<int>(part.flashSize)));
    }
    return std::nullopt;
}
