// Rules 5 to 9: the reader's device data (page 0x80) and RF regulation against the file.
#include "fwupdate/compatibility/big_endian.h"
#include "fwupdate/compatibility/compatibility_check.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/text_format.h"
#include "xml/fw_update_error_codes.h"

namespace {

// A reader function bit of reader types 44 and 94 that no file asks for.
constexpr std::uint32_t kIgnoredReaderFunction = 0x2000;

// Names a regulation code for messages: 1 is EU, 2 is FCC, and anything else, including 0 and 3,
// prints as "?".
const char* RegulationText(std::uint32_t regulation) {
    switch (regulation) {
        case 1:
            return "EU";
        case 2:
            return "FCC";
        default:
            return "?";
    }
}

}  // namespace

// Compares page 0x80 bytes 0-3 with the file's device ID; the message shows each value in both hex
// and decimal.
CompatibilityCheck::Outcome CompatibilityCheck::DeviceIdMatches() {
    return DeviceValueMatches(file_.hasDeviceId, 0, 4, file_.deviceId,
                              [](std::uint32_t reader, std::uint32_t file) {
                                  return FormatText(
                                      "Device-ID (%08X / %u) of Reader meets not required "
                                      "Device-ID (%08X / %u)",
                                      reader, reader, file, file);
                              });
}

// Compares page 0x80 bytes 4-7 with the file's customer ID.
CompatibilityCheck::Outcome CompatibilityCheck::CustomerIdMatches() {
    return DeviceValueMatches(file_.hasCustomerId, 4, 4, file_.customerId,
                              [](std::uint32_t reader, std::uint32_t file) {
                                  return FormatText(
                                      "Customer-ID (%08X) of Reader meets not required "
                                      "Customer-ID (%08X)",
                                      reader, file);
                              });
}

CompatibilityCheck::Outcome CompatibilityCheck::ReaderFunctionsMatch() {
    if (!file_.hasReaderFunctions) {
        return std::nullopt;
    }
    if (!info_.WasRead(0x80)) {
        return MissingPage();
    }
    // The bit is cleared in file_ itself, so the file's value stays masked afterwards. A file that
    // asked only for 0x2000 ends with 0 and passes.
    if (objectType_ == 44 || objectType_ == 94) {
        file_.readerFunctions &= ~kIgnoredReaderFunction;
    }
    // Bytes 12-13 of page 0x80, big-endian; after masking, a file value of 0 means no requirement.
    const std::uint32_t functions = BigEndianValue(&info_.deviceInfo[12], 2);
    if (file_.readerFunctions != 0 && file_.readerFunctions != functions) {
        return Refuse(FwUpdErrDeviceInfoRequirement,
                      FormatText("Reader-Function (%04X) of Reader meets not required "
                                 "Reader-Function (%04X)",
                                 functions, file_.readerFunctions));
    }
    return std::nullopt;
}

CompatibilityCheck::Outcome CompatibilityCheck::TransponderDriverMatches() {
    // Compares page 0x80 bytes 10-11 with the file's transponder driver.
    return DeviceValueMatches(file_.hasTransponderDriver, 10, 2, file_.transponderDriver,
                              [](std::uint32_t reader, std::uint32_t file) {
                                  return FormatText(
                                      "Support of Transponder-Driver (%04X) of Reader meets not "
                                      "required Transponder-Driver (%04X)",
                                      reader, file);
                              });
}

// Shared body of the page 0x80 rules. It skips when the file has no such field and reports a
// missing page when 0x80 was not read. Otherwise it reads size bytes big-endian from offset and
// refuses on any difference; for example, bytes 12 34 56 78 at offset 0 give 0x12345678. describe
// receives the reader's value first, then the file's.
CompatibilityCheck::Outcome CompatibilityCheck::DeviceValueMatches(
    bool required, std::size_t offset, std::size_t size, std::uint32_t wanted,
    std::string (*describe)(std::uint32_t reader, std::uint32_t file)) {
    if (!required) {
        return std::nullopt;
    }
    if (!info_.WasRead(0x80)) {
        return MissingPage();
    }
    const std::uint32_t value = BigEndianValue(&info_.deviceInfo[offset], size);
    if (value != wanted) {
        return Refuse(FwUpdErrDeviceInfoRequirement, describe(value, wanted));
    }
    return std::nullopt;
}

CompatibilityCheck::Outcome CompatibilityCheck::RfRegulationMatches() {
    std::uint32_t regulation = 0;
    if (objectType_ == 92 || objectType_ == 93) {
        // A file whose single part is the ACC or FPGA controller skips the rule for types 92 and
        // 93.
        if (IsSinglePart(kFwControllerAcc) || IsSinglePart(kFwControllerFpga)) {
            return std::nullopt;
        }
        if (!info_.frequencyValid) {
            return MissingPage();
        }
        // The low two bits of byte 6 give the code, so 0 or 3 can occur, and neither equals EU or
        // FCC in the messages.
        regulation = info_.additionalHardwareInfo[6] & 0x03;
    } else if (objectType_ == 55) {
        if (IsSinglePart(kFwControllerFpga) || IsSinglePart(kFwControllerBootloader)) {
            return std::nullopt;
        }
        const std::uint8_t* rfc = info_.rfcFirmwareVersion;
        // An RFC firmware version of FF.FF.FF skips the rule.
        if (rfc[0] == 0xFF && rfc[1] == 0xFF && rfc[2] == 0xFF) {
            return std::nullopt;
        }
        // The regulation comes from page 0x10; an unread page does not say EU.
        if (!info_.WasRead(0x80) || !info_.WasRead(0x10)) {
            return MissingPage();
        }
        // Bit 0 of byte 1 maps 0 to 1 (EU) and 1 to 2 (FCC).
        regulation = (info_.additionalHardwareInfo[1] & 0x01) + 1u;
    } else {
        return std::nullopt;
    }
    // A file without a region is refused even though the reader's regulation was read. Types other
    // than 55, 92 and 93 never reach this point.
    if (file_.hasRegion && regulation == file_.region) {
        return std::nullopt;
    }
    return Refuse(FwUpdErrDeviceInfoRequirement,
                  FormatText("The %s-Reader meets not required RF-Regulation (%s)",
                             RegulationText(regulation),
                             file_.hasRegion ? RegulationText(file_.region) : "?"));
}
