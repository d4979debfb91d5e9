/*
 * Routes one exchange with a reader to the serial, USB or TCP port library that a port handle
 * belongs to, chosen by the kind bits of the handle. PortTransceive sends and waits for the answer
 * in the caller's buffer, offering its whole size as room; PortTransmit only sends. A handle of
 * zero or below means no port, and kind bits that match no library give an error instead of a
 * call.
 */
#include "maker/qsvrx/port_link.h"

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "reader/qsvrx.h"

namespace maker::qsvrx {
namespace {

enum class PortKind { kNone, kSerial, kUsb, kTcp, kUnknown };

PortKind KindOf(int handle) {
    // Zero and negative handles name no port, so they reach no port library.
    if (handle <= 0) {
        return PortKind::kNone;
    }
    const unsigned bits = static_cast<unsigned>(handle) & QS_HANDLE_KIND_MASK;
    // Kind bits of zero mark a serial handle; USB and TCP handles carry their own bits, and any
    // other combination is unknown.
    if (bits == 0) {
        return PortKind::kSerial;
    }
    if (bits == QS_HANDLE_USB_BIT) {
        return PortKind::kUsb;
    }
    return bits == QS_HANDLE_TCP_BIT ? PortKind::kTcp : PortKind::kUnknown;
}

int Length(std::span<const std::uint8_t> bytes) {
    return static_cast<int>(bytes.size());
}

}  // namespace

int PortTransceive(int portHandle, std::span<const std::uint8_t> send,
                   std::span<std::uint8_t> answer) {
    const int room = static_cast<int>(answer.size());
    switch (KindOf(portHandle)) {
        case PortKind::kNone:
            return QSVRX_ERR_NO_PORT;
        case PortKind::kSerial:
            return QSCOM_Transceive(portHandle, send.data(), Length(send), answer.data(), room);
        case PortKind::kUsb:
            return QSUSB_Transceive(portHandle, QSUSB_INTERFACE_FRAMES, 0, send.data(),
                                    Length(send), answer.data(), room);
        case PortKind::kTcp:
            return QSTCP_Transceive(portHandle, send.data(), Length(send), answer.data(), room);
        default:
            return QSVRX_ERR_UNKNOWN_PORT_KIND;
    }
}

int PortTransmit(int portHandle, std::span<const std::uint8_t> send) {
    switch (KindOf(portHandle)) {
        case PortKind::kNone:
            return QSVRX_ERR_NO_PORT;
        case PortKind::kSerial:
            return QSCOM_Transmit(portHandle, send.data(), Length(send));
        case PortKind::kUsb:
            return QSUSB_Transmit(portHandle, QSUSB_INTERFACE_FRAMES, send.data(), Length(send));
        case PortKind::kTcp:
            return QSTCP_Transmit(portHandle, send.data(), Length(send));
        default:
            return QSVRX_ERR_UNKNOWN_PORT_KIND;
    }
}

}  // namespace maker::qsvrx
