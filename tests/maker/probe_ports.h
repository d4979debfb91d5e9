// The calls of the libraries whose port is a socket, for the probe programs that the exit tests
// run as processes of their own: a network serial port (RFC 2217) of the serial library and a
// TCP/IP socket, each to a far end on 127.0.0.1, and a device on the simulated USB bus. Unlike
// socket_port_libraries.h it checks nothing itself: a probe reports what the calls returned.
// Thread-safety: the calls are those of the libraries; PortOf sets the environment, so call it
// before any other thread runs.
#pragma once

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"

namespace vorn_test {

struct ProbePort {
    using Bytes = std::vector<unsigned char>;
    std::function<int()> open;
    std::function<int(int handle, const char* timeout)> setTimeout;
    std::function<int(int handle, const Bytes& data)> transmit;
    std::function<int(int handle, Bytes* buffer)> receive;
    std::function<int(int handle, const QS_EVENT_INIT* init)> addEventHandler;
    std::function<int(int handle)> close;
    int errorBase;
};

// The port of `line` ("tcp" or "rfc2217") to the far end at `farEndPort`; a network serial port
// is opened as serial port `serialNumber`, which no other port of the probe may use.
inline ProbePort ProbePortOf(const std::string& line, int farEndPort, int serialNumber) {
    using Bytes = ProbePort::Bytes;
    if (line == "tcp") {
        return {[farEndPort] { return QSTCP_Connect("127.0.0.1", farEndPort); },
                [](int handle, const char* timeout) {
                    return QSTCP_SetSocketPara(handle, "Timeout", timeout);
                },
                [](int handle, const Bytes& data) {
                    return QSTCP_Transmit(handle, data.data(), static_cast<int>(data.size()));
                },
                [](int handle, Bytes* buffer) {
                    return QSTCP_Receive(handle, buffer->data(), static_cast<int>(buffer->size()));
                },
                QSTCP_AddEventHandler,
                QSTCP_DisConnect,
                QSTCP_ERROR_BASE};
    }
    const std::string name = "VORN_COM" + std::to_string(serialNumber);
    ::setenv(name.c_str(), ("rfc2217://127.0.0.1:" + std::to_string(farEndPort)).c_str(), 1);
    return {[serialNumber] { return QSCOM_OpenPort(std::to_string(serialNumber).c_str()); },
            [](int handle, const char* timeout) {
                return QSCOM_SetPortPara(handle, "Timeout", timeout);
            },
            [](int handle, const Bytes& data) {
                return QSCOM_Transmit(handle, data.data(), static_cast<int>(data.size()));
            },
            [](int handle, Bytes* buffer) {
                return QSCOM_Receive(handle, buffer->data(), static_cast<int>(buffer->size()));
            },
            QSCOM_AddEventHandler,
            QSCOM_ClosePort,
            QSCOM_ERROR_BASE};
}

// The device `deviceId` on the simulated USB bus in `busFolder`, through its frame interface.
inline ProbePort ProbeUsbPort(const std::string& busFolder, unsigned int deviceId) {
    using Bytes = ProbePort::Bytes;
    ::setenv("VORN_USB_BUS", busFolder.c_str(), 1);
    return {[deviceId] { return QSUSB_OpenDevice(deviceId); },
            [](int handle, const char* timeout) {
                return QSUSB_SetDevicePara(handle, "Timeout", timeout);
            },
            [](int handle, const Bytes& data) {
                return QSUSB_Transmit(handle, QSUSB_INTERFACE_FRAMES, data.data(),
                                      static_cast<int>(data.size()));
            },
            [](int handle, Bytes* buffer) {
                return QSUSB_Receive(handle, QSUSB_INTERFACE_FRAMES, buffer->data(),
                                     static_cast<int>(buffer->size()));
            },
            QSUSB_AddEventHandler,
            QSUSB_CloseDevice,
            QSUSB_ERROR_BASE};
}

}  // namespace vorn_test
