#include "datamodel/error_text_source.h"

#include <cstdint>

namespace {

bool InRange(int code, int lowest, int highest) {
    return code >= lowest && code <= highest;
}

// A band of codes far below every library range whose texts the USB library also holds.
// The sum wraps for most codes, so it is taken in unsigned 32-bit arithmetic.
bool IsUsbDriverCode(int code) {
    return static_cast<std::uint32_t>(code) + 0x1FFFFFFFu <= 0x08000FFFu;
}

}  // namespace

ErrorTextSource QsdmErrorTextSourceOf(int code) {
    if (code == 0 || InRange(code, -999, -100)) {
        return ErrorTextSource::kClassLibrary;
    }
    if (InRange(code, -1099, -1000)) {
        return ErrorTextSource::kSerialLibrary;
    }
    if (InRange(code, -1199, -1100)) {
        return ErrorTextSource::kUsbLibrary;
    }
    if (InRange(code, -1299, -1200)) {
        return ErrorTextSource::kTcpLibrary;
    }
    if (InRange(code, -4099, -4001)) {
        return ErrorTextSource::kProtocolLibrary;
    }
    if (IsUsbDriverCode(code)) {
        return ErrorTextSource::kUsbLibrary;
    }
    return ErrorTextSource::kNone;
}
