/*
 * Carries raw bytes between the update and a reader's bootloader terminal over the port the reader
 * object held at construction, choosing the serial-port library or the engine's USB calls by the
 * port kind fixed then. Serial receives and exchanges go through RawSerial, which turns "UseVORN"
 * off around the transfer and can lend a time-out for that call only, while SetTimeout changes the
 * lasting one. Any other port kind gets an unknown-handle error and nothing is sent.
 */
#include "fwupdate/procedures/terminal_port.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fwupdate/fwupd_module.h"
#include "platform/clock.h"
#include "reader/qs_port_errors.h"
#include "reader/qscom.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace {

// The shortest real port time-out that a fast program clock leaves.
constexpr int kShortestScaledTimeoutMs = 1000;

}  // namespace

// The handle and its kind are read once here; a later change of the reader object's port is not
// seen by this object.
TerminalPort::TerminalPort(QSDM_FwUpdModule& engine)
    : engine_(engine),
      handle_(engine.readerObject->GetPortHandle()),
      kind_(KindOfPortHandle(handle_)) {}

int TerminalPort::PortTimeoutMs(int programMs) {
    const double speed = platform::Clock::Speed();
    if (speed <= 1.0) {
        return programMs;
    }
    // At speed 4, 10000 ms becomes 2500, 2000 becomes 1000 (the floor, not 500), and 600 stays 600
    // because the floor never exceeds the asked length.
    const int scaled = static_cast<int>(std::ceil(programMs / speed));
    return std::max(scaled, std::min(programMs, kShortestScaledTimeoutMs));
}

template <typename Transfer>
int TerminalPort::RawSerial(int timeoutMs, Transfer transfer) {
    char previous[QSCOM_MAX_TEXT] = {};
    // The time-out is lent only when the old one could be read and so can be put back; if that
    // read fails, the transfer runs on the port's current time-out.
    const bool ownTimeout = timeoutMs > 0 && QSCOM_GetPortPara(handle_, "Timeout", previous) == 0;
    if (ownTimeout) {
        QSCOM_SetPortPara(handle_, "Timeout", std::to_string(PortTimeoutMs(timeoutMs)).c_str());
    }
    QSCOM_SetPortPara(handle_, "UseVORN", "0");
    const int result = transfer();
    // Set to "1" whatever the transfer returned; the earlier value is not read, so the port always
    // ends with "1".
    QSCOM_SetPortPara(handle_, "UseVORN", "1");
    if (ownTimeout) {
        // Terminated in case the library filled the whole buffer before it is written back.
        previous[sizeof previous - 1] = '\0';
        QSCOM_SetPortPara(handle_, "Timeout", previous);
    }
    return result;
}

int TerminalPort::Transceive(std::span<const std::uint8_t> data, std::span<std::uint8_t> answer,
                             int timeoutMs) {
    const int count = static_cast<int>(data.size());
    const int room = static_cast<int>(answer.size());
    switch (kind_) {
        case PortHandleKind::kSerial:
            return RawSerial(timeoutMs, [&] {
                return QSCOM_Transceive(handle_, data.data(), count, answer.data(), room);
            });
        case PortHandleKind::kUsb:
            // On USB the timeoutMs argument is not used; the device's lasting "Timeout" from
            // SetTimeout applies.
            return engine_.UsbTransceive(handle_, data.data(), count, answer.data(), room);
        default:
            return QSCOM_ERROR_BASE - QS_PORT_ERR_UNKNOWN_HANDLE;
    }
}

int TerminalPort::Transmit(std::span<const std::uint8_t> data) {
    const int count = static_cast<int>(data.size());
    switch (kind_) {
        case PortHandleKind::kSerial:
            return QSCOM_Transmit(handle_, data.data(), count);
        case PortHandleKind::kUsb:
            return engine_.UsbTransmit(handle_, data.data(), count);
        default:
            return QSCOM_ERROR_BASE - QS_PORT_ERR_UNKNOWN_HANDLE;
    }
}

int TerminalPort::Transmit(const std::string& text) {
    return Transmit({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

int TerminalPort::Receive(std::span<std::uint8_t> buffer, int timeoutMs) {
    const int room = static_cast<int>(buffer.size());
    switch (kind_) {
        case PortHandleKind::kSerial:
            return RawSerial(timeoutMs,
                             [&] { return QSCOM_Receive(handle_, buffer.data(), room); });
        case PortHandleKind::kUsb:
            return engine_.UsbReceive(handle_, buffer.data(), room);
        default:
            return QSCOM_ERROR_BASE - QS_PORT_ERR_UNKNOWN_HANDLE;
    }
}

void TerminalPort::SetTimeout(int timeoutMs) {
    const std::string text = std::to_string(PortTimeoutMs(timeoutMs));
    if (serial()) {
        QSCOM_SetPortPara(handle_, "Timeout", text.c_str());
    } else if (usb()) {
        engine_.UsbSetDeviceParameter(handle_, "Timeout", text.c_str());
    }
}

std::string TerminalPort::SerialParameter(const char* key) const {
    char value[QSCOM_MAX_TEXT] = {};
    // Empty on USB or a failed read, and SetSerialParameter skips an empty value, so restoring a
    // parameter that could not be read does nothing.
    if (!serial() || QSCOM_GetPortPara(handle_, key, value) != 0) {
        return {};
    }
    return std::string(value, strnlen(value, sizeof value));
}

void TerminalPort::SetSerialParameter(const char* key, const std::string& value) {
    if (serial() && !value.empty()) {
        QSCOM_SetPortPara(handle_, key, value.c_str());
    }
}

std::string TerminalText(std::span<const std::uint8_t> bytes) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
        // Printable ASCII, tabs and line ends pass as they are; bytes 0x43 0x06 give "C\x06".
        if ((byte >= 0x20 && byte < 0x7F) || byte == '\r' || byte == '\n' || byte == '\t') {
            text.push_back(static_cast<char>(byte));
        } else {
            text += "\\x";
            text.push_back(kHexDigits[byte >> 4]);
            text.push_back(kHexDigits[byte & 0x0F]);
        }
    }
    return text;
}
