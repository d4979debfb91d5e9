// Stream sockets: connecting over TCP/IP with a connect time-out and to Unix-domain sockets of
// the simulated USB bus, and listening on TCP/IP. Results are a descriptor (>= 0) or the negative
// QS_PORT_ERR_... offset. Thread-safety: pure functions.
#pragma once

#include <string>

#include "maker/common/wake_signal.h"

namespace maker {

// Before the connection is made, a closing connection that still holds the rest of a cut send
// for the same far end is reset (socket_closer.h).
int ConnectTcp(const std::string& host, int port, int timeoutMs);
// Connects to a Unix-domain socket of the simulated USB bus. A listener that accepts no more
// connects for now (its queue is full) is tried again until `timeoutMs` has passed, or until
// `wake` is raised (QS_PORT_ERR_CLOSED_DURING_CALL).
int ConnectUnix(const std::string& path, int timeoutMs, const WakeSignal& wake);
void SetNoDelay(int fd);

// A listening TCP/IP socket on `host` (a name or numeric address) and `port` (0 picks a free
// one, told in *boundPort), with room for `backlog` connects that wait to be accepted. Returns
// the descriptor, or the negative errno value of what failed.
int ListenTcp(const std::string& host, int port, int* boundPort, int backlog = 16);

// Splits "host:port" (also "[v6]:port"); false when it is not of that form.
bool SplitHostPort(const std::string& text, std::string* host, int* port);

}  // namespace maker
