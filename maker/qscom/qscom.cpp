// Entry points of the serial-port library (reader/qscom.h).
#include "reader/qscom.h"

#include <mutex>

#include "maker/common/event_handlers.h"
#include "maker/common/handle_table.h"
#include "maker/common/port_errors.h"
#include "maker/common/ports_left_open.h"
#include "maker/common/text.h"
#include "maker/qscom/port_map.h"
#include "maker/qscom/serial_port.h"
#include "platform/never_destroyed.h"

namespace {

using maker::qscom::SerialPort;

// The name and error base that RecordPortResult and PortErrorText use for this library.
constexpr maker::PortLibrary kLibrary{"QSCOM", QSCOM_ERROR_BASE};

maker::HandleTable<SerialPort>& Ports() {
    static platform::NeverDestroyed<maker::HandleTable<SerialPort>> table(0);
    return table.Get();
}

maker::EventHandlers& Handlers() {
    static platform::NeverDestroyed<maker::EventHandlers> handlers;
    static const maker::HandlersSilencedAtExit silencedAtExit(handlers.Get());
    return handlers.Get();
}

// Closes, as the program ends, what it left open.
const maker::PortsLeftOpen<SerialPort> portsLeftOpen(Ports);

// Opening a port is one step for the whole library, so that two threads cannot open the same
// port twice.
std::mutex& OpenMutex() {
    static platform::NeverDestroyed<std::mutex> mutex;
    return mutex.Get();
}

// Kept per thread, so one thread's failure never overwrites another thread's last error.
// QSCOM_GetLastError reads it.
thread_local int lastError = 0;

// Every value the entry points return goes through RecordPortResult with this thread's lastError.
int Result(int value) {
    return maker::RecordPortResult(kLibrary, lastError, value);
}

// Offsets are positive; the code returned is their negative, as DetectPort also returns.
int Fail(int offset) {
    return Result(-offset);
}

// The port number of a decimal text, or 0.
int PortNumberOf(const char* port) {
    if (port == nullptr) {
        return 0;
    }
    // ParseDecimal rejects trailing text and numbers out of range, so "3" and " 3 " give 3, while
    // "COM3" and "0" give 0.
    const auto number = maker::ParseDecimal(port, QSCOM_FIRST_PORT, QSCOM_LAST_PORT);
    return number ? static_cast<int>(*number) : 0;
}

int HandleOfNumber(int number) {
    // Searches the open ports for this number; only a result above 0 is taken as an open handle.
    return Ports().FindIf([number](const SerialPort& p) { return p.number() == number; });
}

int AfterTransfer(int handle, SerialPort& port, int result) {
    // Only a failed transfer asks the port about a loss, and only then are handlers told
    // QS_EVENT_LOST.
    if (result < 0 && port.TakeLoss()) {
        Handlers().Notify(handle, QS_EVENT_LOST);
    }
    return Result(result);
}

}  // namespace

extern "C" {

void QSCOM_GetDLLVersion(char* version) {
    maker::CopyText(version, QSCOM_MAX_TEXT, maker::qscom::kVersion);
}

int QSCOM_GetErrorText(int errorCode, char* text) {
    return maker::PortErrorText(kLibrary, errorCode, text, QSCOM_MAX_TEXT);
}

int QSCOM_GetLastError(void) {
    return lastError;
}

int QSCOM_DetectPort(int portNumber) {
    if (portNumber < QSCOM_FIRST_PORT || portNumber > QSCOM_LAST_PORT) {
        return Fail(QS_PORT_ERR_PARAMETER_VALUE);
    }
    // A port this library holds open counts as present without a probe, which would open the
    // device a second time.
    if (HandleOfNumber(portNumber) > 0) {
        return 0;
    }
    return Result(maker::qscom::DetectPort(portNumber));
}

int QSCOM_AddEventHandler(int portHandle, const QS_EVENT_INIT* init) {
    return Result(Handlers().Add(portHandle, init));
}

int QSCOM_DelEventHandler(int portHandle, const QS_EVENT_INIT* init) {
    return Result(Handlers().Remove(portHandle, init));
}

int QSCOM_OpenPort(const char* port) {
    if (port == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    const int number = PortNumberOf(port);
    if (number == 0) {
        return Fail(QS_PORT_ERR_PARAMETER_VALUE);
    }
    // The lock is held from the check to the Add, so two threads cannot both find the number free.
    std::lock_guard lock(OpenMutex());
    if (HandleOfNumber(number) > 0) {
        return Fail(QS_PORT_ERR_ALREADY_OPEN);
    }
    const std::string path = maker::qscom::PortPath(number);
    int error = 0;
    // On failure, OpenSerialLine leaves its negative error code in `error`.
    auto line = maker::qscom::OpenSerialLine(path, &error);
    if (!line) {
        return Result(error);
    }
    const int handle = Ports().Add(std::make_shared<SerialPort>(number, path, std::move(line)));
    if (handle == 0) {
        return Fail(QS_PORT_ERR_NO_FREE_HANDLE);
    }
    // Handlers learn of the open only once the handle is in the table.
    Handlers().Notify(handle, QS_EVENT_OPENED);
    return handle;
}

int QSCOM_ClosePort(int portHandle) {
    // Removing the port first makes later lookups of this handle fail while Close runs; calls
    // already under way keep their own shared pointer.
    auto port = Ports().Remove(portHandle);
    if (!port) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    port->Close();
    // This call's reference is dropped before handlers hear of the close.
    port.reset();
    // The handle passed is the one just removed; it no longer finds the port.
    Handlers().Notify(portHandle, QS_EVENT_CLOSED);
    return 0;
}

int QSCOM_GetPortList(int previousHandle) {
    return Ports().Next(previousHandle);
}

int QSCOM_GetPortHnd(const char* port) {
    if (port == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    const int number = PortNumberOf(port);
    // When no port has this number open, HandleOfNumber's result is returned without being
    // recorded as an error.
    return number == 0 ? Fail(QS_PORT_ERR_PARAMETER_VALUE) : HandleOfNumber(number);
}

int QSCOM_GetPortPara(int portHandle, const char* key, char* value) {
    if (key == nullptr || value == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    auto port = Ports().Find(portHandle);
    if (!port) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    std::string text;
    const int result = port->GetParameter(key, &text);
    if (result == 0) {
        // The value is copied only on success, cut to QSCOM_MAX_TEXT with its terminating zero.
        maker::CopyText(value, QSCOM_MAX_TEXT, text);
    }
    return Result(result);
}

int QSCOM_SetPortPara(int portHandle, const char* key, const char* value) {
    if (key == nullptr || value == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    auto port = Ports().Find(portHandle);
    if (!port) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    bool outputDiscarded = false;
    // outputDiscarded reports that the change threw away output that did not drain in time.
    const int result = port->SetParameter(key, value, &outputDiscarded);
    if (outputDiscarded) {
        // The change was made, so the call succeeds; the output that it cut short is this
        // thread's last error.
        Fail(QS_PORT_ERR_OUTPUT_NOT_DRAINED);
    }
    return Result(result);
}

int QSCOM_DoPortCmd(int portHandle, const char* command, const char* value) {
    if (command == nullptr || value == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    auto port = Ports().Find(portHandle);
    // A null value is rejected even for commands that take none.
    return port ? Result(port->DoCommand(command, value)) : Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
}

int QSCOM_Transceive(int portHandle, const unsigned char* send, int sendLength,
                     unsigned char* answer, int answerRoom) {
    if (send == nullptr || answer == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    // Lengths of zero or below are rejected before the casts to size_t, which would turn a
    // negative length into a huge one.
    if (sendLength <= 0 || answerRoom <= 0) {
        return Fail(QS_PORT_ERR_BUFFER_LENGTH);
    }
    auto port = Ports().Find(portHandle);
    if (!port) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    const int result = port->Transceive({send, static_cast<std::size_t>(sendLength)},
                                        {answer, static_cast<std::size_t>(answerRoom)});
    // AfterTransfer records the result and reports a loss of the line.
    return AfterTransfer(portHandle, *port, result);
}

int QSCOM_Transmit(int portHandle, const unsigned char* data, int length) {
    if (data == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    if (length <= 0) {
        return Fail(QS_PORT_ERR_BUFFER_LENGTH);
    }
    auto port = Ports().Find(portHandle);
    if (!port) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    // The return value is the result of Transmit, passed through AfterTransfer like every
    // transfer.
    return AfterTransfer(portHandle, *port,
                         port->Transmit({data, static_cast<std::size_t>(length)}));
}

int QSCOM_Receive(int portHandle, unsigned char* buffer, int room) {
    if (buffer == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    if (room <= 0) {
        return Fail(QS_PORT_ERR_BUFFER_LENGTH);
    }
    auto port = Ports().Find(portHandle);
    if (!port) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    // The count Receive gives is returned as it is after AfterTransfer records it.
    return AfterTransfer(portHandle, *port,
                         port->Receive({buffer, static_cast<std::size_t>(room)}));
}

}  // extern "C"
