// A program that sends over a port library and ends right after it closes the port, for the
// close test that looks at what the far end gets of it: the program's end must not cut short
// the close, which is still letting the far end take the bytes.
//
// Usage: close_exit_probe tcp|rfc2217 <port on 127.0.0.1> <bytes> [<time-out in ms>]
// Sends vorn_test::TestPayload(<bytes>) with the time-out (by default a long one), closes the
// port and returns; the exit status is 0 when every call succeeded.
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "tests/maker/test_payload.h"

namespace {

constexpr const char* kLongTimeout = "60000";
constexpr int kSerialPortNumber = 45;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s tcp|rfc2217 <port> <bytes> [<time-out in ms>]\n", argv[0]);
        return 2;
    }
    const char* timeout = argc == 5 ? argv[4] : kLongTimeout;
    const std::string line = argv[1];
    const int port = std::atoi(argv[2]);
    const std::vector<unsigned char> payload =
        vorn_test::TestPayload(static_cast<std::size_t>(std::atol(argv[3])));
    const int length = static_cast<int>(payload.size());
    int handle = 0;
    int sent = 0;
    int closed = 0;
    if (line == "tcp") {
        handle = QSTCP_Connect("127.0.0.1", port);
        if (handle > 0 && QSTCP_SetSocketPara(handle, "Timeout", timeout) == 0) {
            sent = QSTCP_Transmit(handle, payload.data(), length);
        }
        closed = handle > 0 ? QSTCP_DisConnect(handle) : -1;
    } else {
        const std::string name = "VORN_COM" + std::to_string(kSerialPortNumber);
        ::setenv(name.c_str(), ("rfc2217://127.0.0.1:" + std::to_string(port)).c_str(), 1);
        handle = QSCOM_OpenPort(std::to_string(kSerialPortNumber).c_str());
        if (handle > 0 && QSCOM_SetPortPara(handle, "Timeout", timeout) == 0) {
            sent = QSCOM_Transmit(handle, payload.data(), length);
        }
        closed = handle > 0 ? QSCOM_ClosePort(handle) : -1;
    }
    std::printf("handle %d sent %d closed %d\n", handle, sent, closed);
    return handle > 0 && sent == length && closed == 0 ? 0 : 1;
}
