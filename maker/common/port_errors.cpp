/*
 * Turns an error code of the serial, USB or TCP/IP port library into text in the caller's buffer.
 * PortErrorText subtracts the code from the library's base to get the shared offset. OffsetText
 * maps that offset to a reason, and the result is formatted with the library's name. A code whose
 * offset has no reason is reported as unknown.
 */
#include "maker/common/port_errors.h"

#include <string>

#include "maker/common/text.h"
#include "reader/qs_port_errors.h"

namespace maker {
namespace {

// Gives the reason for one offset shared by all port libraries, or null for any other offset,
// which the caller then reports as unknown.
const char* OffsetText(int offset) {
    switch (offset) {
        case QS_PORT_ERR_UNKNOWN_HANDLE:
            return "unknown handle";
        case QS_PORT_ERR_NULL_POINTER:
            return "a pointer argument is null";
        case QS_PORT_ERR_UNKNOWN_PARAMETER:
            return "unknown parameter";
        case QS_PORT_ERR_PARAMETER_VALUE:
            return "parameter value out of range";
        case QS_PORT_ERR_NOT_SUPPORTED:
            return "function not supported";
        case QS_PORT_ERR_OPEN:
            return "the port cannot be opened";
        case QS_PORT_ERR_ALREADY_OPEN:
            return "the port is already open";
        case QS_PORT_ERR_TIMEOUT:
            return "time-out: no answer from the reader";
        case QS_PORT_ERR_WRITE:
            return "sending failed";
        case QS_PORT_ERR_READ:
            return "receiving failed";
        case QS_PORT_ERR_ANSWER_TOO_LONG:
            return "the answer is longer than the buffer";
        case QS_PORT_ERR_FRAME_LENGTH:
            return "the answer announces an impossible frame length";
        case QS_PORT_ERR_CLOSED_BY_PEER:
            return "the connection was closed by the other side";
        case QS_PORT_ERR_LOG_FILE:
            return "the log file cannot be opened";
        case QS_PORT_ERR_BUFFER_LENGTH:
            return "buffer length out of range";
        case QS_PORT_ERR_NOT_PRESENT:
            return "the port or device is not present";
        case QS_PORT_ERR_LINE_SETTINGS:
            return "the line settings cannot be applied";
        case QS_PORT_ERR_HOST_NAME:
            return "the host name cannot be resolved";
        case QS_PORT_ERR_CONNECT_TIMEOUT:
            return "time-out while connecting";
        case QS_PORT_ERR_NO_FREE_HANDLE:
            return "no free handle";
        case QS_PORT_ERR_UNKNOWN_COMMAND:
            return "unknown command";
        case QS_PORT_ERR_SCAN_INDEX:
            return "no scan list entry with this index";
        case QS_PORT_ERR_UNKNOWN_EVENT_HANDLER:
            return "no such event handler";
        case QS_PORT_ERR_DEVICE_IN_USE:
            return "the device is in use by another program";
        case QS_PORT_ERR_UNKNOWN_INTERFACE:
            return "unknown interface name";
        case QS_PORT_ERR_OUTPUT_NOT_DRAINED:
            return "the output did not drain in time and was discarded";
        case QS_PORT_ERR_WRITE_TIMEOUT:
            return "time-out while sending: the other side takes no more bytes";
        case QS_PORT_ERR_CLOSED_DURING_CALL:
            return "the port was closed while the call waited";
        case QS_PORT_ERR_OUT_OF_STEP:
            return "the line is out of step after a send cut a control sequence short; open the "
                   "port again";
        default:
            return nullptr;
    }
}

}  // namespace

int PortErrorText(const PortLibrary& library, int code, char* text, std::size_t capacity) {
    if (text == nullptr) {
        return PortError(library, QS_PORT_ERR_NULL_POINTER);
    }
    // Zero is the success result of every library, so it gets "OK" without the library's name or
    // any lookup.
    if (code == 0) {
        CopyText(text, capacity, "OK");
        return 0;
    }
    // Codes run downward from the base, so the offset is base minus code: with base -1100, code
    // -1108 gives offset 8. A code of another library, such as -1008 here, gives -92, which
    // matches no case.
    const char* reason = OffsetText(library.base - code);
    if (reason == nullptr) {
        // Shows the code in decimal and as its 32-bit pattern: for QSCOM, code -1 reads "QSCOM:
        // unknown error code (-1 | 0xFFFFFFFF)".
        CopyText(text, capacity,
                 Format("%s: unknown error code (%d | 0x%08X)", library.name, code,
                        static_cast<unsigned>(code)));
        // The text is already written when this error returns, so the caller has both the failure
        // and the text naming the unknown code.
        return PortError(library, QS_PORT_ERR_PARAMETER_VALUE);
    }
    // A known code reads, for example, "QSUSB: error -1108: " followed by its reason.
    CopyText(text, capacity, Format("%s: error %d: %s", library.name, code, reason));
    return 0;
}

}  // namespace maker
