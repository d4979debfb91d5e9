/*
 * Turns a firmware update result code into its message. kTexts holds one text per code from -400
 * down to -428, looked up by the code's distance below -400. FirmwareUpdateErrorText writes the
 * text and the code into the caller's buffer, bounded by kFwUpdErrorTextCapacity. Codes from -449
 * to -429 get a generic unknown-code message; any other code gets only the error result.
 */
#include <array>
#include <cstdio>
#include <string_view>

#include "datamodel/error_codes.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Indexed by -400 - code.
constexpr std::array<std::string_view, kFwUpdFirstErrorCode - kFwUpdLastErrorCode + 1> kTexts = {
    "Checksum error",
    "Wrong controller type",
    "Unsupported controller type",
    "File corruption",
    "Received package length is too large",
    "Start of background update thread failed",
    "Missing parts of reader info",
    "The reader firmware meets not the update requirements",
    "The readers device info meets not the update requirements",
    "The readers RFC Silicon revision meets not the update requirements",
    "Error in activation of update process",
    "Error while upload of firmware file",
    "Error while delete of flash",
    "Error while flash of target",
    "Error while waiting for end of delete flash process",
    "Error while waiting for end of flash process",
    "Reset of target failed",
    "User canceled update process",
    "Selected port type is not supported",
    "Reconnect of target failed",
    "New enumeration of target failed",
    "Firmware file not found",
    "Missing parts in firmware file",
    "Missing partition number",
    "Partition number is present twice",
    "Multiple firmware bank not supported",
    "Illegal change of firmware version",
    "firmware file is not supported. One or more required criteria checks failed",
    "Selected update file requires a newer Update Tool version",
};

}  // namespace

int FirmwareUpdateErrorText(char* text, int code) {
    if (text == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (code == 0) {
        std::snprintf(text, kFwUpdErrorTextCapacity, "OK");
        return kQsdmOk;
    }
    // The range test keeps the index within 0 to 28; for example -405 gives index -400 - (-405) =
    // 5, "Start of background update thread failed".
    if (code <= kFwUpdFirstErrorCode && code >= kFwUpdLastErrorCode) {
        const std::string_view message = kTexts[kFwUpdFirstErrorCode - code];
        // %.*s with an explicit length prints the string_view, which need not be null-terminated;
        // snprintf cuts the output at the capacity and still terminates it.
        std::snprintf(text, kFwUpdErrorTextCapacity, "Error %d in Firmware Update Service: %.*s",
                      code, static_cast<int>(message.size()), message.data());
        return kQsdmOk;
    }
    // Reserved codes still get a message, but the result reports them as unknown; for example -430
    // prints its value and its two's-complement hex 0xFFFFFE52.
    if (code < kFwUpdLastErrorCode && code >= kFwUpdLastReservedCode) {
        std::snprintf(text, kFwUpdErrorTextCapacity,
                      "Error %d in Firmware Update Service: Unknown error code (%d | 0x%08X)", code,
                      code, static_cast<unsigned int>(code));
        return kQsdmErrUnknownErrorCode;
    }
    // Codes outside the service's range, positive ones included, leave the buffer untouched.
    return kQsdmErrUnknownErrorCode;
}
