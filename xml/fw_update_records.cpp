#include "xml/fw_update_records.h"

#include <algorithm>
#include <cstring>

#include "datamodel/error_codes.h"

int FwUpdControllerPart::SetFirmwareVersion(std::string_view text) {
    if (text.size() >= kFirmwareVersionCapacity) {
        return kQsdmErrStringLength;
    }
    std::fill(std::begin(firmwareVersion), std::end(firmwareVersion), '\0');
    std::copy(text.begin(), text.end(), firmwareVersion);
    return kQsdmOk;
}

std::string_view FwUpdControllerPart::FirmwareVersion() const {
    return std::string_view(firmwareVersion, strnlen(firmwareVersion, kFirmwareVersionCapacity));
}
