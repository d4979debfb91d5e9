// Rules 15 to 17, 19 and 20: customized firmware, model variants, the keyboard, firmware
// banks and the people counter that the file is for.
#include <algorithm>
#include <string>

#include "datamodel/hex_text.h"
#include "fwupdate/compatibility/compatibility_check.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

constexpr char kNoUpdate[] = "The firmware update is not possible.";
constexpr char kCustomizedNotPermitted[] =
    "Customized Firmware is not permitted for this Reader.\nThe firmware update is not possible.";
// The customized-firmware identifier of types 84, 86, 100, 111 and 112 holds at most this
// many bytes; its last two are compared.
constexpr int kIdentifierBytes = 16;

// Puts the detected-model line ahead of the common wrong-variant sentence and the no-update
// sentence.
std::string WrongVariantText(const char* detected) {
    return std::string(detected) +
           "You have selected a firmware file which is not proper for this variant.\n" + kNoUpdate;
}

// Text shared by both multiple-bank refusals in FirmwareBanksSupported.
std::string BankFailureText() {
    return std::string("A firmware for multiple banks is detected but\n") +
           "the reader has no support for multiple banks.\n" + kNoUpdate;
}

// Device types of page 0x61 that are people counters.
bool IsPeopleCounter(std::uint8_t deviceType) {
    return deviceType == 1 || deviceType == 2;
}

}  // namespace

// A file without an identifier passes. Types 84, 86, 100, 111 and 112 compare the last two decoded
// bytes of the file identifier with bytes 9 and 10 of page 0x04. Type 45 compares the identifier
// as text, and type 46 only needs page 0x04. Every other type refuses customized firmware
// outright.
CompatibilityCheck::Outcome CompatibilityCheck::CustomizedFirmwarePermitted() {
    if (!file_.hasFirmwareIdentifier) {
        return std::nullopt;
    }
    const std::uint8_t* functions = info_.additionalFirmwareInfo;
    switch (objectType_) {
        case 84:
        case 86:
        case 100:
        case 111:
        case 112: {
            if (!info_.WasRead(0x04)) {
                return MissingPage();
            }
            unsigned char identifier[kIdentifierBytes] = {};
            // Decodes at most 16 bytes. For example, "0A1B2C" gives a count of 3, so high is 0x1B
            // and low is 0x2C.
            const int count =
                QsdmHexStringToBytes(file_.firmwareIdentifier, identifier, kIdentifierBytes);
            // With fewer than two decoded bytes there is no pair to compare, so the refusal shows
            // only the reader's pair.
            if (count < 2) {
                return Refuse(FwUpdErrDeviceInfoRequirement,
                              FormatText("Firmware Identifier (%02X%02X) meets not required "
                                         "Firmware Identifier for Customized Firmware",
                                         functions[9], functions[10]));
            }
            const std::uint8_t high = identifier[count - 2];
            const std::uint8_t low = identifier[count - 1];
            if (high != functions[9] || low != functions[10]) {
                return Refuse(FwUpdErrDeviceInfoRequirement,
                              FormatText("Firmware Identifier (%02X%02X) meets not required "
                                         "Firmware Identifier (%02X%02X) for Customized Firmware",
                                         functions[9], functions[10], high, low));
            }
            return std::nullopt;
        }
        case 45: {
            if (!info_.WasRead(0x04)) {
                return MissingPage();
            }
            // Bit 1 of the RFC hardware type refuses customized firmware on type 45 before any
            // comparison; FirmwareBanksSupported reads the same bit as a reader without banks.
            if ((info_.rfcHardwareType & 0x02) != 0) {
                return Refuse(FwUpdErrFirmwareRequirement, kCustomizedNotPermitted);
            }
            std::string readerIdentifier;
            // The ten bytes from index 1 become hex text, and the comparison is exact text. The
            // file must therefore write its identifier in the same form this conversion produces.
            QsdmBytesToHexString(&functions[1], 10, &readerIdentifier);
            if (file_.firmwareIdentifier != readerIdentifier) {
                return Refuse(
                    FwUpdErrDeviceInfoRequirement,
                    FormatText("Firmware Identifier (%s) meets not required Firmware "
                               "Identifier (%s) for Customized Firmware",
                               readerIdentifier.c_str(), file_.firmwareIdentifier.c_str()));
            }
            return std::nullopt;
        }
        case 46:
            if (!info_.WasRead(0x04)) {
                return MissingPage();
            }
            return std::nullopt;
        default:
            return Refuse(FwUpdErrFirmwareRequirement, kCustomizedNotPermitted);
    }
}

// Once RevisionAndAssemblyListed has set listedVariant_, every item counts as present; otherwise
// the item must appear in the file's optional items.
bool CompatibilityCheck::OptionalItemPresent(const char* item) const {
    return listedVariant_ ||
           std::ranges::find(file_.optionalItems, item) != file_.optionalItems.end();
}

// Checks model variants for types 80, 82, 83 and 20, and every other type passes. Types 80 and 20
// refuse a file without optional items before looking at the reader.
CompatibilityCheck::Outcome CompatibilityCheck::ModelVariantMatches() {
    switch (objectType_) {
        case 80: {
            if (!file_.hasOptionalItems) {
                return Standard(FwUpdErrFirmwareRequirement);
            }
            // Bit 6 (0x40) of the RFC hardware type marks the B model; without it the file must
            // list MODEL=C.
            const bool variantB = (info_.rfcHardwareType & 0x40) != 0;
            if (!OptionalItemPresent(variantB ? "MODEL=B" : "MODEL=C")) {
                return Refuse(FwUpdErrDeviceInfoRequirement,
                              WrongVariantText(variantB ? "An RV KDR.P07-B is detected.\n"
                                                        : "An RV KDR.P07-C is detected.\n"));
            }
            return std::nullopt;
        }
        case 82:
        case 83: {
            // listedVariant_ alone makes the file count as SAM firmware, even without a SAM item.
            const bool samFirmware =
                listedVariant_ || (file_.hasOptionalItems && OptionalItemPresent("SAM"));
            // Bit 0 marks a reader with SAM; a mismatch in either direction is refused.
            const bool readerHasSam = (info_.rfcHardwareType & 0x01) != 0;
            if (samFirmware && !readerHasSam) {
                return Refuse(FwUpdErrDeviceInfoRequirement,
                              std::string("A studio-mini reader without SAM is detected.\n") +
                                  "You have selected a firmware with SAM support.\n" + kNoUpdate);
            }
            if (!samFirmware && readerHasSam) {
                return Refuse(FwUpdErrDeviceInfoRequirement,
                              std::string("A studio-mini reader with SAM is detected.\n") +
                                  "You have selected a firmware without SAM support.\n" +
                                  kNoUpdate);
            }
            return std::nullopt;
        }
        case 20: {
            if (!file_.hasOptionalItems) {
                return Standard(FwUpdErrFirmwareRequirement);
            }
            if (!info_.WasRead(0x04)) {
                return MissingPage();
            }
            const std::uint8_t variant = info_.additionalFirmwareInfo[1];
            // Bit 0 of page 0x04 byte 1 marks the KEB model, which needs only the KEB item.
            // Otherwise bit 1 selects KEU over KE, and both give the same refusal text.
            if ((variant & 0x01) != 0) {
                if (!OptionalItemPresent("KEB")) {
                    return Refuse(FwUpdErrDeviceInfoRequirement,
                                  WrongVariantText("An RV KEB61.20-U is detected.\n"));
                }
                return std::nullopt;
            }
            const bool uVariant = (variant & 0x02) != 0;
            if (!OptionalItemPresent(uVariant ? "KEU" : "KE")) {
                return Refuse(FwUpdErrDeviceInfoRequirement,
                              WrongVariantText("An RV KE61.20-U is detected.\n"));
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Only types 84 and 100 with a keyboard part are checked. An unread page 0x06 counts as no
// keyboard and is refused rather than reported as a missing page.
CompatibilityCheck::Outcome CompatibilityCheck::KeyboardFitted() {
    if ((objectType_ != 84 && objectType_ != 100) || !HasPart(kFwControllerKeyboard)) {
        return std::nullopt;
    }
    if (!info_.WasRead(0x06) || (info_.keyboardControllerInfo[0] & 0x01) == 0) {
        return Refuse(FwUpdErrDeviceInfoRequirement,
                      std::string("A studio-mini reader without keyboard is detected.\n") +
                          "You have selected a firmware with keyboard support.\n" + kNoUpdate);
    }
    return std::nullopt;
}

// Walks every part in holder_ order and returns the first refusal. For types 45 and 46 the RFC
// part's bank flag must agree with the reader. Bit 1 of the RFC hardware type set means no banks,
// so a banked RFC part is then refused, and an unbanked one is refused when the bit is clear.
// Every other part, and the RFC part on other types, must have no bank.
CompatibilityCheck::Outcome CompatibilityCheck::FirmwareBanksSupported() {
    const bool bankReader = objectType_ == 45 || objectType_ == 46;
    const bool readerWithoutBanks = (info_.rfcHardwareType & 0x02) != 0;
    for (const auto& [controllerType, part] : holder_.Parts()) {
        if (bankReader && controllerType == kFwControllerRfc) {
            if (part->hasBank && readerWithoutBanks) {
                return Refuse(FwUpdErrMultipleBanks, BankFailureText());
            }
            if (!part->hasBank && !readerWithoutBanks) {
                return Refuse(FwUpdErrFirmwareRequirement,
                              std::string("A firmware without bank definition is detected\n") +
                                  "but bank definition is nessesary for the kalmetz reader.\n" +
                                  kNoUpdate);
            }
            continue;
        }
        if (part->hasBank) {
            return Refuse(FwUpdErrMultipleBanks, BankFailureText());
        }
    }
    return std::nullopt;
}

// Applies only when the file has an HBN part, and only types 42, 43 and 44 may take one. The
// peripheral list must then contain a people counter; an unread page 0x61 or a list without one is
// refused.
CompatibilityCheck::Outcome CompatibilityCheck::PeopleCounterConnected() {
    if (!HasPart(kFwControllerHbn)) {
        return std::nullopt;
    }
    if (reportedType_ != 42 && reportedType_ != 43 && reportedType_ != 44) {
        return RefuseWithResult(FwUpdErrFirmwareRequirement, FwUpdErrDeviceInfoRequirement,
                                "A Reader without support for RV YOC.HBN is detected.\n"
                                "The firmware update is not possible.");
    }
    // The device list is the reader object's own, as its last reading left it.
    const ReaderInfo& readerRecord = reader_.GetReaderInfo();
    if (readerRecord.WasRead(0x61)) {
        const std::uint8_t* list = readerRecord.peripheralDeviceList;
        // Byte 0 holds the count, capped at kMaxPeripheralDevices. Entries are two bytes each with
        // the device type first, so with a count of 2 the types are at bytes 1 and 3.
        const int count = std::min<int>(list[0], ReaderInfo::kMaxPeripheralDevices);
        for (int device = 0; device < count; ++device) {
            if (IsPeopleCounter(list[1 + 2 * device])) {
                return std::nullopt;
            }
        }
    }
    return RefuseWithResult(FwUpdErrFirmwareRequirement, FwUpdErrDeviceInfoRequirement,
                            "A Reader without RV YOC.HBN is detected.\n"
                            "Please connect your RV YOC.HBN and try again.");
}
