// Rules 4 and 10 to 12: the reader's controller versions against the file, the silicon
// revision of two RF controllers, and the access controller that the file is for.
#include <string>
#include <tuple>

#include "fwupdate/compatibility/compatibility_check.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/text_format.h"
#include "fwupdate/version_text.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Builds the refusal text from the detection sentence, the offered part's version text and a
// warning that names firstGoodVersion as the lowest version after which further updates stay
// possible. The parentheses are needed: without them `detected + "You have..."` would add two
// pointers, and with them the first `+` joins a const char* to a std::string.
std::string SiliconRevisionText(const char* detected, const char* firstGoodVersion,
                                const FwUpdControllerPart& part) {
    return detected +
           ("You have selected a firmware with version number " +
            std::string(part.FirmwareVersion())) +
           ".\n"
           "If you download this older firmware into the reader, then this reader will never "
           "accept any\nfurther firmware updates.\n"
           "If this should happen, you must send this reader back to your distributor.\n"
           "With firmware files greater or equal " +
           firstGoodVersion +
           ", further firmware updates are possible.\n"
           "For your security, the automatic update process is interrupted.";
}

// Refusal texts of AccessControllerFits; the first is used when bits 0xC0 of rfcHardwareType are
// set.
constexpr char kModuleWithoutAcc[] =
    "A module version without an ACC is detected.\nThe firmware update is not possible.";
constexpr char kDt5hForDt3hFile[] =
    "An ACC of type DT5H is detected, but the fimware file is for type DT3H.\n"
    "The firmware update is not possible.";
constexpr char kDt3hForDt5hFile[] =
    "An ACC of type DT3H is detected, but the fimware file is for type DT5H.\n"
    "The firmware update is not possible.";

}  // namespace

// Checks each controller type that has a minimum in the file against the reader's three version
// bytes packed by MakeFirmwareVersion, and refuses at the first one below its minimum. The minimum
// keeps its three numbers in bits 16-23, 8-15 and 0-7, as the unpacking for the text shows; for
// example 0x020A05 is printed as (2.10.5).
CompatibilityCheck::Outcome CompatibilityCheck::MinimumVersionsMet() {
    for (const auto& [controllerType, minimum] : file_.minFirmwareVersions) {
        const char* format = nullptr;
        const std::uint8_t* version = nullptr;
        // Entries for any other controller type are skipped by `continue`, so they can never
        // refuse.
        switch (controllerType) {
            case kFwControllerFpga:
                // The FPGA version in decoderInfo is valid only once page 0x03 has been read;
                // without that page the check ends with MissingPage instead of comparing unread
                // bytes.
                if (!info_.WasRead(0x03)) {
                    return MissingPage();
                }
                format = "FPGA-Firmware (%d.%d.%d) meets not required version (%d.%d.%d)";
                version = info_.decoderInfo;
                break;
            case kFwControllerRfc:
                format = "RFC-Firmware (%d.%d.%d) meets not required version (%d.%d.%d)";
                version = info_.rfcFirmwareVersion;
                break;
            case kFwControllerAcc:
                if (!info_.WasRead(0x01)) {
                    return MissingPage();
                }
                format = "ACC-Firmware (%d.%d.%d) meets not required version (%d.%d.%d)";
                version = info_.accFirmwareVersion;
                break;
            default:
                continue;
        }
        // The first three bytes of each version array are printed as the three numbers; as
        // variadic arguments the bytes are promoted to int for %d.
        if (MakeFirmwareVersion(version[0], version[1], version[2]) < minimum) {
            return Refuse(FwUpdErrFirmwareRequirement,
                          FormatText(format, version[0], version[1], version[2],
                                     static_cast<int>(minimum >> 16 & 0xFF),
                                     static_cast<int>(minimum >> 8 & 0xFF),
                                     static_cast<int>(minimum & 0xFF)));
        }
    }
    // No minimum was missed; an empty outcome lets the check go on to the next rule.
    return std::nullopt;
}

// Refuses only when the file has an FPGA part and page 0x03 is unread; a file without an FPGA part
// always passes.
CompatibilityCheck::Outcome CompatibilityCheck::FpgaVersionKnown() {
    if (HasPart(kFwControllerFpga) && !info_.WasRead(0x03)) {
        return MissingPage();
    }
    return std::nullopt;
}

// Only the first RF-controller part is judged, by the numbers parsed from its version text.
CompatibilityCheck::Outcome CompatibilityCheck::SiliconRevisionAccepted() {
    if (!HasPart(kFwControllerRfc)) {
        return std::nullopt;
    }
    const FwUpdControllerPart& part = FirstPart(kFwControllerRfc);
    const VersionNumbers offered = ParseVersionText(part.FirmwareVersion());
    // For object type 93, page 0x10 must have been read; a nonzero value in bits 0x18 of its byte
    // 9 marks revision G. Only major 0 below minor 9 revision 3 is refused: 0.9.2 is refused,
    // while 0.9.3, 0.10.0 and 1.0.0 pass.
    if (objectType_ == 93) {
        if (!info_.WasRead(0x10)) {
            return MissingPage();
        }
        const bool revisionG = (info_.additionalHardwareInfo[9] & 0x18) != 0;
        if (revisionG && offered.major == 0 &&
            (offered.minor < 9 || (offered.minor == 9 && offered.revision < 3))) {
            return Refuse(
                FwUpdErrSiliconRevision,
                SiliconRevisionText("A reader RV VRX.GHW420 with silicon revision G or higher is "
                                    "detectet.\n\n",
                                    "0.09.03", part));
        }
    } else if (objectType_ == 75) {
        // For object type 75, the revision bits come from rfcHardwareType without a page check.
        // Any version below 1.9 is refused, for example 0.x or 1.8.x, while 1.9.0 passes; the
        // revision number plays no part.
        const bool revisionG = (info_.rfcHardwareType & 0x18) != 0;
        if (revisionG && (offered.major < 1 || (offered.major == 1 && offered.minor < 9))) {
            return Refuse(
                FwUpdErrSiliconRevision,
                SiliconRevisionText("A reader RV VRX.DK71 with silicon revision G or higher is "
                                    "detectet.\n",
                                    "1.09.00", part));
        }
    }
    return std::nullopt;
}

// Without an ACC part this check always passes. Object types 42, 92 and 93 match the file's
// sub-type to the module type, 44 and 94 test the version change of every ACC part, and any other
// type passes.
CompatibilityCheck::Outcome CompatibilityCheck::AccessControllerFits() {
    if (!HasPart(kFwControllerAcc)) {
        return std::nullopt;
    }
    switch (objectType_) {
        case 42:
        case 92:
        case 93: {
            if ((info_.rfcHardwareType & 0xC0) != 0) {
                return Refuse(FwUpdErrWrongControllerType, kModuleWithoutAcc);
            }
            // Module type byte 3 is trusted only after page 0x01 has been read. When that page is
            // unread, sub-types 1 and 2 both pass, and module values other than 0 and 1 pass as
            // well.
            const bool moduleKnown = info_.WasRead(0x01);
            const std::uint8_t moduleType = info_.accFirmwareVersion[3];
            switch (FirstPart(kFwControllerAcc).controllerSubType) {
                case 1:  // a file for DT3H
                    if (moduleKnown && moduleType == 1) {
                        return Refuse(FwUpdErrWrongControllerType, kDt5hForDt3hFile);
                    }
                    return std::nullopt;
                case 2:  // a file for DT5H
                    if (moduleKnown && moduleType == 0) {
                        return Refuse(FwUpdErrWrongControllerType, kDt3hForDt5hFile);
                    }
                    return std::nullopt;
                // A file whose ACC sub-type is neither 1 nor 2 is refused with the standard text
                // of the code.
                default:
                    return Standard(FwUpdErrWrongControllerType);
            }
        }
        case 44:
        case 94: {
            // The page is demanded here because IsVersionChangeAllowed returns false without it,
            // which would report an illegal version change instead of the missing page.
            if (!info_.WasRead(0x01)) {
                return MissingPage();
            }
            // Every ACC part of the file is tested, not only the first one, and the first part
            // that may not change refuses.
            const auto [first, last] = holder_.Parts().equal_range(kFwControllerAcc);
            for (auto part = first; part != last; ++part) {
                if (!QSDM_FwUpdModule::IsVersionChangeAllowed(*part->second, info_)) {
                    return Standard(FwUpdErrIllegalVersionChange);
                }
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

bool QSDM_FwUpdModule::IsVersionChangeAllowed(const FwUpdControllerPart& part,
                                              const ReaderInfo& info) {
    const VersionNumbers offered = ParseVersionText(part.FirmwareVersion());
    // A version that cannot be known allows no change across 3.0.0.
    if (offered.count < 3 || !info.WasRead(0x01)) {
        return false;
    }
    // The tuples compare lexicographically by major, then minor, then revision.
    const auto file = std::tuple(offered.major, offered.minor, offered.revision);
    constexpr auto kLastOfTheOldLine = std::tuple(3u, 0u, 0u);
    // A reader whose ACC major byte is below 3 accepts any file below major 3 or exactly 3.0.0; a
    // reader at 3 or above accepts only files above 3.0.0. For example, reader 2.5 takes 3.0.0 but
    // not 3.0.1, and reader 3.1 takes 3.0.1 but not 3.0.0.
    if (info.accFirmwareVersion[0] < 3) {
        return offered.major < 3 || file == kLastOfTheOldLine;
    }
    return file > kLastOfTheOldLine;
}
