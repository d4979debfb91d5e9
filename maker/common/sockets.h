// Connecting stream sockets: TCP/IP with a connect time-out, and Unix-domain sockets of the
// simulated USB bus. Results are a descriptor (>= 0) or the negative QS_PORT_ERR_... offset.
// Thread-safety: pure functions.
#pragma once

#include <string>

namespace maker {

int ConnectTcp(const std::string& host, int port, int timeoutMs);
int ConnectUnix(const std::string& path);
void SetNoDelay(int fd);

// Splits "host:port" (also "[v6]:port"); false when it is not of that form.
bool SplitHostPort(const std::string& text, std::string* host, int* port);

}  // namespace maker
