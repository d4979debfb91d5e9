/*
 * Turns numeric outcomes into readable text. ErrorText names this library's own error codes and
 * StatusText the reader's status bytes. ResultText chooses among them and the error texts of the
 * QSCOM, QSUSB and QSTCP libraries, going by the sign and range of the number.
 */
#include "maker/qsvrx/texts.h"

#include "maker/common/text.h"
#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "reader/qsvrx.h"

namespace maker::qsvrx {

// A code with no case gives an empty string, which ResultText replaces with "unknown error code".
std::string ErrorText(int code) {
    switch (code) {
        case QSVRX_ERR_UNKNOWN_HANDLE:
            return "QSVRX: unknown reader handle";
        case QSVRX_ERR_NO_PORT:
            return "QSVRX: no port attached to the reader object";
        case QSVRX_ERR_UNKNOWN_PARAMETER:
            return "QSVRX: unknown parameter";
        case QSVRX_ERR_PARAMETER_VALUE:
            return "QSVRX: parameter value out of range";
        case QSVRX_ERR_NULL_POINTER:
            return "QSVRX: a pointer argument is null";
        case QSVRX_ERR_REQUEST_LENGTH:
            return "QSVRX: the request length is out of range";
        case QSVRX_ERR_UNKNOWN_PORT_KIND:
            return "QSVRX: the port handle is of no known kind";
        case QSVRX_ERR_NOT_SUPPORTED:
            return "QSVRX: function not supported";
        case QSVRX_ERR_NO_MEMORY:
            return "QSVRX: no free reader handle or thread";
        case QSVRX_ERR_CHECKSUM:
            return "QSVRX: check sum error in the answer";
        case QSVRX_ERR_FRAME_LENGTH:
            return "QSVRX: the answer frame is too short or inconsistent";
        case QSVRX_ERR_WRONG_CONTROL_BYTE:
            return "QSVRX: the answer is for another command";
        case QSVRX_ERR_ANSWER_TOO_LONG:
            return "QSVRX: the answer is longer than its buffer";
        case QSVRX_ERR_ANSWER_LAYOUT:
            return "QSVRX: the answer data do not have their layout";
        case QSVRX_ERR_LOG_FILE:
            return "QSVRX: the log file cannot be opened";
        case QSVRX_ERR_READ_ONLY_PARAMETER:
            return "QSVRX: the parameter can only be read";
        case QSVRX_ERR_BUFFER_TOO_SMALL:
            return "QSVRX: the buffer is too small";
        case QSVRX_ERR_TASK_RUNNING:
            return "QSVRX: the reader object already runs a task";
        case QSVRX_ERR_NO_TASK:
            return "QSVRX: the reader object runs no task";
        case QSVRX_ERR_LISTEN:
            return "QSVRX: the notification port cannot be opened";
        case QSVRX_ERR_IN_TASK_CALLBACK:
            return "QSVRX: not allowed inside a task callback of the same reader";
        default:
            return {};
    }
}

// A byte without a case still gets a text showing its hex value; for example, 0x42 gives "unknown
// status 0x42".
std::string StatusText(std::uint8_t status) {
    switch (status) {
        case 0x00:
            return "OK";
        case 0x01:
            return "no transponder in the reader's field";
        case 0x02:
            return "transponder data are false";
        case 0x03:
            return "write error on the transponder";
        case 0x04:
            return "address error on the transponder";
        case 0x05:
            return "wrong transponder type";
        case 0x08:
            return "transponder authentication failed";
        case 0x0E:
            return "general transponder error";
        case 0x10:
            return "EEPROM failure of the reader";
        case 0x11:
            return "parameter out of range";
        case 0x13:
            return "login failed";
        case 0x14:
            return "read protected";
        case 0x15:
            return "write protected";
        case 0x16:
            return "firmware activation required";
        case 0x17:
            return "wrong firmware for this reader";
        case 0x18:
            return "unknown command or flash loader error";
        case 0x19:
            return "the reader requires authentication";
        case 0x80:
            return "the reader requires the advanced protocol frame";
        case 0x81:
            return "the request has a wrong length";
        case 0x82:
            return "command not available";
        case 0x83:
            return "RF communication error";
        case 0x84:
            return "RF warning";
        case 0x85:
            return "not all transponders answered";
        case 0x86:
            return "a device on the reader's bus does not answer";
        case 0x90:
            return "no valid data";
        case 0x93:
            return "data buffer overflow";
        case 0x94:
            return "more data follow";
        case 0x95:
            return "transponder error";
        case 0x97:
            return "smart-card error";
        case 0xF1:
            return "hardware warning";
        default:
            return Format("unknown status 0x%02X", status);
    }
}

std::string ResultText(int result) {
    // A non-negative result is a reader status, and only its low byte is shown; for example, 0x19
    // gives "status 0x19: the reader requires authentication".
    if (result >= 0) {
        return Format("status 0x%02X: %s", result & 0xFF,
                      StatusText(static_cast<std::uint8_t>(result)).c_str());
    }
    // Zero-filled, so the buffer holds an empty terminated string before anything writes into it.
    char text[QSCOM_MAX_TEXT] = {};
    // Each block of one hundred negative codes belongs to one library: -1000 to -1099 go to QSCOM,
    // -1100 to -1199 to QSUSB, and -1200 to -1299 to QSTCP. For example, -1208 falls in the third
    // block and is described by QSTCP_GetErrorText.
    if (result <= -1000 && result > -1100) {
        QSCOM_GetErrorText(result, text);
    } else if (result <= -1100 && result > -1200) {
        QSUSB_GetErrorText(result, text);
    } else if (result <= -1200 && result > -1300) {
        QSTCP_GetErrorText(result, text);
    } else {
        // Everything else goes through ErrorText, including this library's -4099 to -4001 and
        // codes of no range at all. The text is copied with the buffer's size as its bound.
        const std::string own = ErrorText(result);
        CopyText(text, sizeof text, own.empty() ? "unknown error code" : own);
    }
    // Every negative result ends up as "error <code>: <text>", with the code in decimal.
    return Format("error %d: %s", result, text);
}

}  // namespace maker::qsvrx
