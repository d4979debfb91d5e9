// Parameters of the open connection, read from and set through its port library.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datamodel/error_codes.h"
#include "reader/port_functions.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/qsvrx.h"

namespace {

// Room for the longest text any of the three port libraries writes.
constexpr std::size_t kParameterTextSize =
    std::max({QSCOM_MAX_TEXT, QSUSB_MAX_TEXT, QSTCP_MAX_TEXT}) + 1;

// Exact, case-sensitive match of two terminated strings; neither may be null.
bool Is(const char* key, const char* name) {
    return std::strcmp(key, name) == 0;
}

}  // namespace

// Shared read path of both GetPortParameter overloads: it checks the connection, looks up the open
// port's get entry and copies the answered text into *value only when the result is 0 or more, so
// a failure leaves *value as it was. Port types without a get entry here, such as the interface
// port, answer unservedPortError, which each caller chooses.
int QSDM_VRXReaderModule::ReadPortParameter(const char* key, std::string* value,
                                            int unservedPortError) {
    if (portType_ == kPortNone) {
        return kQsdmErrNotConnected;
    }
    const int portHandle = GetPortHandle();
    if (portHandle < 0) {
        return kQsdmErrNotConnected;
    }
    using namespace port_entry;
    // All three get entries must be found, even though only the open port's one is called; a
    // missing one fails the read with kQsdmErrNullPointer before any call.
    const PortFunctions<ComGetPortPara, UsbGetDevicePara, TcpGetSocketPara> get(*this);
    if (!get.complete()) {
        return kQsdmErrNullPointer;
    }
    // Zero-filled so that the text reads as empty when a library writes nothing into it.
    std::array<char, kParameterTextSize> text{};
    int result;
    switch (portType_) {
        case kPortSerial:
            result = get.get<ComGetPortPara>()(portHandle, key, text.data());
            break;
        case kPortUsb:
            // The exclusive-access switch belongs to the library, not to a device.
            result = get.get<UsbGetDevicePara>()(Is(key, "ExclusiveAccess") ? 0 : portHandle, key,
                                                 text.data());
            break;
        case kPortTcp:
            result = get.get<TcpGetSocketPara>()(portHandle, key, text.data());
            break;
        default:
            return unservedPortError;
    }
    if (result >= 0) {
        *value = text.data();
    }
    return result;
}

int QSDM_VRXReaderModule::GetPortParameter(const char* key, std::string& value) {
    if (key == nullptr) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    // Ports without a get entry answer kQsdmErrNotSupported here, against
    // kQsdmErrDriverNotSupported in the int overload.
    return RecordLastError(ReadPortParameter(key, &value, kQsdmErrNotSupported));
}

int QSDM_VRXReaderModule::GetPortParameter(const char* key, int* value) {
    if (key == nullptr || value == nullptr) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    std::string text;
    // On success the text is parsed as a base-10 number; text that does not start with a number
    // gives 0, so "19200" gives 19200 and "abc" gives 0.
    if (const int result = ReadPortParameter(key, &text, kQsdmErrDriverNotSupported); result < 0) {
        return RecordLastError(result);
    }
    *value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    return RecordLastError(kQsdmOk);
}

// Shared write path of both SetPortParameter overloads; textForm is true for the text overload and
// false for the int one, and it decides which ports accept handle 0, how serial RTS and DTR are
// set and whether the interface port is served.
int QSDM_VRXReaderModule::WritePortParameter(const char* key, const char* value, bool textForm) {
    using namespace port_entry;
    // This key goes to the USB library with handle 0 whichever port type is open, and it needs
    // only the USB set entry.
    if (Is(key, "ExclusiveAccess")) {
        // Library-wide: it may be set before any device is opened.
        const auto setDevicePara = FindPortFunction<UsbSetDevicePara>(*this);
        return setDevicePara == nullptr ? kQsdmErrNullPointer : setDevicePara(0, key, value);
    }
    const int portHandle = portType_ == kPortNone ? 0 : GetPortHandle();
    // Numeric writes accept a handle of 0, but text writes need one above 0; a negative handle
    // fails both.
    if (portType_ == kPortNone || portHandle < 0 || (textForm && portHandle == 0)) {
        return kQsdmErrNotConnected;
    }
    switch (portType_) {
        case kPortSerial: {
            const PortFunctions<ComSetPortPara, ComDoPortCmd> com(*this);
            // Both serial entries must be found, whichever one the key then uses.
            if (!com.complete()) {
                return kQsdmErrNullPointer;
            }
            // In text form the RTS and DTR keys are sent as port commands; in numeric form they go
            // to the parameter setter like any other key.
            if (textForm && (Is(key, "SetRTS") || Is(key, "SetDTR"))) {
                return com.get<ComDoPortCmd>()(portHandle, key, value);
            }
            return com.get<ComSetPortPara>()(portHandle, key, value);
        }
        case kPortUsb: {
            const auto setDevicePara = FindPortFunction<UsbSetDevicePara>(*this);
            return setDevicePara == nullptr ? kQsdmErrNullPointer
                                            : setDevicePara(portHandle, key, value);
        }
        case kPortTcp: {
            const auto setSocketPara = FindPortFunction<TcpSetSocketPara>(*this);
            return setSocketPara == nullptr ? kQsdmErrNullPointer
                                            : setSocketPara(portHandle, key, value);
        }
        case kPortInterface:
            // Only text writes reach the reader's own port-interface setter, which is addressed by
            // the reader handle, not the port handle.
            if (textForm) {
                return QSVRX_PI_SetPortPara(GetReaderHandle(), key, value);
            }
            return kQsdmErrNotSupported;
        case kPortNone:
            break;
    }
    return kQsdmErrNotSupported;
}

int QSDM_VRXReaderModule::SetPortParameter(const char* key, const char* value) {
    if (key == nullptr || value == nullptr) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    // Port names carry no prefix here; callers that set one lose nothing.
    if (Is(key, "PortPrefix")) {
        return kQsdmOk;
    }
    return RecordLastError(WritePortParameter(key, value, /*textForm=*/true));
}

int QSDM_VRXReaderModule::SetPortParameter(const char* key, int value) {
    if (key == nullptr) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    // Room for any 32-bit int: -2147483648 takes 11 characters plus the terminator, and -42
    // becomes "-42".
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return RecordLastError(WritePortParameter(key, text, /*textForm=*/false));
}
