// Which device stands behind serial port number N (1 to 256):
//     /dev/ttyS<N-1>      for N =   1 ..  64
//     /dev/ttyUSB<N-65>   for N =  65 .. 128
//     /dev/ttyACM<N-129>  for N = 129 .. 192
//     /dev/ttyAMA<N-193>  for N = 193 .. 256
// unless the environment variable VORN_COM<N> names another path, or a network serial port
// as "rfc2217://host:port".
// Thread-safety: pure functions (reading the environment).
#pragma once

#include <string>

namespace maker::qscom {

constexpr const char* kNetworkPortPrefix = "rfc2217://";

// The path or network address of port `number` (which must be 1 to 256).
std::string PortPath(int number);

// True for "rfc2217://host:port", with host and port filled in.
bool IsNetworkPort(const std::string& path, std::string* host, int* port);

// 0 when the port exists, else the negative QS_PORT_ERR_... offset.
int DetectPort(int number);

}  // namespace maker::qscom
