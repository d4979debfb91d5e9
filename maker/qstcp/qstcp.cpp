// Entry points of the TCP/IP library (reader/qstcp.h).
#include "reader/qstcp.h"

#include <cstring>

#include "maker/common/event_handlers.h"
#include "maker/common/handle_table.h"
#include "maker/common/port_errors.h"
#include "maker/common/ports_left_open.h"
#include "maker/common/sockets.h"
#include "maker/common/text.h"
#include "maker/qstcp/tcp_connection.h"
#include "platform/never_destroyed.h"

namespace {

using maker::qstcp::TcpConnection;

// Passed to RecordPortResult and PortErrorText, which turn the shared QS_PORT_ERR_... offsets into
// and out of this library's codes.
constexpr maker::PortLibrary kLibrary{"QSTCP", QSTCP_ERROR_BASE};
constexpr int kMaxTimeoutMs = 99999;

// Built on first use and never destroyed, so the table is still there for portsLeftOpen and for
// calls made while the program ends.
maker::HandleTable<TcpConnection>& Connections() {
    static platform::NeverDestroyed<maker::HandleTable<TcpConnection>> table(QS_HANDLE_TCP_BIT);
    return table.Get();
}

maker::EventHandlers& Handlers() {
    static platform::NeverDestroyed<maker::EventHandlers> handlers;
    // The silencer is built on the first call, right after the handlers it is given, and lives as
    // long as they do.
    static const maker::HandlersSilencedAtExit silencedAtExit(handlers.Get());
    return handlers.Get();
}

// Closes, as the program ends, what it left open.
const maker::PortsLeftOpen<TcpConnection> portsLeftOpen(Connections);

// One value per thread, so QSTCP_GetLastError reports the last result of the calling thread's own
// call.
thread_local int lastError = 0;

// Records a result: negative offsets become this library's codes.
int Result(int value) {
    return maker::RecordPortResult(kLibrary, lastError, value);
}

// Takes a positive offset: Fail(QS_PORT_ERR_X) records and returns the same as
// Result(-QS_PORT_ERR_X).
int Fail(int offset) {
    return Result(-offset);
}

bool ValidHost(const char* host) {
    // Rejects null and empty names, and names that would not fit QSTCP_MAX_TEXT with their
    // terminator; the longest name accepted has QSTCP_MAX_TEXT - 1 characters.
    return host != nullptr && *host != 0 && std::strlen(host) < QSTCP_MAX_TEXT;
}

// Outside the connection's lock, so that a handler may disconnect.
int AfterTransfer(int handle, TcpConnection& connection, int result) {
    // TakeLoss is true only once per loss, so QS_EVENT_LOST fires for the first failing transfer
    // after the peer closed and not for later ones. The result is recorded either way.
    if (result < 0 && connection.TakeLoss()) {
        Handlers().Notify(handle, QS_EVENT_LOST);
    }
    return Result(result);
}

}  // namespace

extern "C" {

void QSTCP_GetDLLVersion(char* version) {
    maker::CopyText(version, QSTCP_MAX_TEXT, "03.01.00");
}

int QSTCP_GetErrorText(int errorCode, char* text) {
    return maker::PortErrorText(kLibrary, errorCode, text, QSTCP_MAX_TEXT);
}

int QSTCP_GetLastError(void) {
    return lastError;
}

int QSTCP_AddEventHandler(int socketHandle, const QS_EVENT_INIT* init) {
    return Result(Handlers().Add(socketHandle, init));
}

int QSTCP_DelEventHandler(int socketHandle, const QS_EVENT_INIT* init) {
    return Result(Handlers().Remove(socketHandle, init));
}

int QSTCP_Detect(const char* host, int port) {
    if (!ValidHost(host)) {
        return Fail(QS_PORT_ERR_PARAMETER_VALUE);
    }
    // Takes the same checks as QSTCP_Connect, but a null host gets PARAMETER_VALUE here.
    if (port < 1 || port > 65535) {
        return Fail(QS_PORT_ERR_PARAMETER_VALUE);
    }
    // Only shows that a connection can be made within QSTCP_CONNECT_TIMEOUT_MS; no handle is
    // created.
    const int fd = maker::ConnectTcp(host, port, QSTCP_CONNECT_TIMEOUT_MS);
    if (fd < 0) {
        return Result(fd);
    }
    maker::SocketChannel probe(fd);  // closes the probe connection
    return 0;
}

int QSTCP_Connect(const char* host, int port) {
    if (!ValidHost(host) || port < 1 || port > 65535) {
        // A null host is reported as NULL_POINTER; an empty or overlong host, or a port outside
        // 1..65535, as PARAMETER_VALUE.
        return Fail(host == nullptr ? QS_PORT_ERR_NULL_POINTER : QS_PORT_ERR_PARAMETER_VALUE);
    }
    const int fd = maker::ConnectTcp(host, port, QSTCP_CONNECT_TIMEOUT_MS);
    if (fd < 0) {
        return Result(fd);
    }
    const int handle = Connections().Add(std::make_shared<TcpConnection>(fd, host, port));
    // A zero from Add means the table had no room; the new connection is not kept.
    if (handle == 0) {
        return Fail(QS_PORT_ERR_NO_FREE_HANDLE);
    }
    // Raised only once the handle is in the table, so a handler may already use it.
    Handlers().Notify(handle, QS_EVENT_OPENED);
    return handle;
}

int QSTCP_DisConnect(int socketHandle) {
    // Removing first means no later call finds the handle. A call that found it before fails with
    // CLOSED_DURING_CALL once Close begins, and a second DisConnect gets UNKNOWN_HANDLE.
    auto connection = Connections().Remove(socketHandle);
    if (!connection) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    connection->Close();
    connection.reset();
    // QS_EVENT_CLOSED comes after Close has returned, so a transfer under way has already ended.
    Handlers().Notify(socketHandle, QS_EVENT_CLOSED);
    return 0;
}

int QSTCP_GetSocketList(int previousHandle) {
    return Connections().Next(previousHandle);
}

int QSTCP_GetSocketHnd(const char* host, int port) {
    if (host == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    // Host is compared exactly, as a std::string, against the text given to QSTCP_Connect.
    return Connections().FindIf(
        [&](const TcpConnection& c) { return c.port() == port && c.host() == host; });
}

int QSTCP_GetSocketState(int socketHandle) {
    auto connection = Connections().Find(socketHandle);
    if (!connection) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    // A connection whose peer has closed stays in the table and reads as closed until it is
    // disconnected.
    return connection->Lost() ? QSTCP_STATE_CLOSED : QSTCP_STATE_CONNECTED;
}

int QSTCP_GetSocketPara(int socketHandle, const char* key, char* value) {
    if (key == nullptr || value == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    auto connection = Connections().Find(socketHandle);
    if (!connection) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    if (maker::EqualsNoCase(key, "HostAdr")) {
        maker::CopyText(value, QSTCP_MAX_TEXT, connection->host());
    } else if (maker::EqualsNoCase(key, "PortNr")) {
        maker::CopyText(value, QSTCP_MAX_TEXT, std::to_string(connection->port()));
    } else if (maker::EqualsNoCase(key, "Timeout")) {
        maker::CopyText(value, QSTCP_MAX_TEXT, std::to_string(connection->timeoutMs()));
    } else {
        return Fail(QS_PORT_ERR_UNKNOWN_PARAMETER);
    }
    return 0;
}

int QSTCP_SetSocketPara(int socketHandle, const char* key, const char* value) {
    if (key == nullptr || value == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    auto connection = Connections().Find(socketHandle);
    if (!connection) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    if (maker::EqualsNoCase(key, "Timeout")) {
        // Kept as an atomic in the connection: the next transfer's Mode reads it, and so does
        // Close when it bounds the stall.
        const auto timeout = maker::ParseDecimal(value, 0, kMaxTimeoutMs);
        if (!timeout) {
            return Fail(QS_PORT_ERR_PARAMETER_VALUE);
        }
        connection->set_timeoutMs(static_cast<int>(*timeout));
        return 0;
    }
    // Read-only keys get NOT_SUPPORTED rather than UNKNOWN_PARAMETER.
    if (maker::EqualsNoCase(key, "HostAdr") || maker::EqualsNoCase(key, "PortNr")) {
        return Fail(QS_PORT_ERR_NOT_SUPPORTED);
    }
    return Fail(QS_PORT_ERR_UNKNOWN_PARAMETER);
}

int QSTCP_Transceive(int socketHandle, const unsigned char* send, int sendLength,
                     unsigned char* answer, int answerRoom) {
    if (send == nullptr || answer == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    // Lengths are checked to be positive before the casts to size_t, so a negative length never
    // turns into a huge span.
    if (sendLength <= 0 || answerRoom <= 0) {
        return Fail(QS_PORT_ERR_BUFFER_LENGTH);
    }
    auto connection = Connections().Find(socketHandle);
    if (!connection) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    const int result = connection->Transceive({send, static_cast<std::size_t>(sendLength)},
                                              {answer, static_cast<std::size_t>(answerRoom)});
    // The connection's lock is released when Transceive returns, so an event handler run from
    // AfterTransfer may disconnect this handle.
    return AfterTransfer(socketHandle, *connection, result);
}

int QSTCP_Transmit(int socketHandle, const unsigned char* data, int length) {
    if (data == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    if (length <= 0) {
        return Fail(QS_PORT_ERR_BUFFER_LENGTH);
    }
    auto connection = Connections().Find(socketHandle);
    if (!connection) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    return AfterTransfer(socketHandle, *connection,
                         connection->Transmit({data, static_cast<std::size_t>(length)}));
}

int QSTCP_Receive(int socketHandle, unsigned char* buffer, int room) {
    if (buffer == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    if (room <= 0) {
        return Fail(QS_PORT_ERR_BUFFER_LENGTH);
    }
    auto connection = Connections().Find(socketHandle);
    if (!connection) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    return AfterTransfer(socketHandle, *connection,
                         connection->Receive({buffer, static_cast<std::size_t>(room)}));
}

}  // extern "C"
