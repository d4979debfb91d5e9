/*
 * Classifies controller type codes of firmware parts and stores a part's firmware-version text in
 * its fixed, zero-terminated field. IsFwControllerType accepts the named codes 1 to 10 and every
 * module bank code in the table.
 */
#include "xml/fw_update_records.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "datamodel/error_codes.h"

namespace {

constexpr std::array<std::uint32_t, 18> kSveJotaBanks = {
    0x60001, 0x60002, 0x60003, 0x60011, 0x60020, 0x60021, 0x60031, 0x60032, 0x60033,
    0x60041, 0x60042, 0x60043, 0x60061, 0x60062, 0x60063, 0x60071, 0x60072, 0x60073};

}  // namespace

bool IsSveJotaBank(std::uint32_t code) {
    return std::find(kSveJotaBanks.begin(), kSveJotaBanks.end(), code) != kSveJotaBanks.end();
}

bool IsFwControllerType(std::uint32_t code) {
    return (code >= kFwControllerFpga && code <= kFwControllerHwn) || IsSveJotaBank(code);
}

int FwUpdControllerPart::SetFirmwareVersion(std::string_view text) {
    // The text must leave room for the terminator: with a capacity of 64, 63 characters fit and 64
    // are refused.
    if (text.size() >= kFirmwareVersionCapacity) {
        return kQsdmErrStringLength;
    }
    std::fill(std::begin(firmwareVersion), std::end(firmwareVersion), '\0');
    std::copy(text.begin(), text.end(), firmwareVersion);
    return kQsdmOk;
}

std::string_view FwUpdControllerPart::FirmwareVersion() const {
    // strnlen caps the scan at the field's size, even when no terminator is present.
    return std::string_view(firmwareVersion, strnlen(firmwareVersion, kFirmwareVersionCapacity));
}
