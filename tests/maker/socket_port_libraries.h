// The calls of the two libraries whose port is a socket, side by side, for tests that take the
// same steps on both: a network serial port (RFC 2217) of the serial library, and a TCP/IP
// socket. Each opens its port on a RecordingFarEnd.
// Thread-safety: the calls are those of the libraries.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/sim_fixture.h"

namespace vorn_test {

// Room for a far end that has megabytes to read before it answers, not a bound.
inline constexpr const char* kAnswerTimeout = "20000";
// The serial port that the network serial port is opened as.
inline constexpr int kSocketSerialPortNumber = 44;

struct SocketPortLibrary {
    using Bytes = std::vector<unsigned char>;
    RecordingFarEnd::Line line;
    int errorBase;
    // Opens the port with kAnswerTimeout (a network serial port at `baud`).
    std::function<int(const RecordingFarEnd& far, const char* baud)> open;
    std::function<int(int handle, const char* timeout)> setTimeout;
    std::function<int(int handle, const Bytes& data)> transmit;
    // Sends kFarEndRequest and receives the answer into `answer`.
    std::function<int(int handle, Bytes* answer)> transceive;
    std::function<int(int handle)> close;
};

inline const SocketPortLibrary kNetworkSerialLibrary{
    RecordingFarEnd::Line::kNetworkSerial,
    QSCOM_ERROR_BASE,
    [](const RecordingFarEnd& far, const char* baud) {
        PortOverride override(kSocketSerialPortNumber, far.path());
        const int handle = QSCOM_OpenPort(std::to_string(kSocketSerialPortNumber).c_str());
        EXPECT_GT(handle, 0);
        EXPECT_EQ(QSCOM_SetPortPara(handle, "Baud", baud), 0);
        EXPECT_EQ(QSCOM_SetPortPara(handle, "Timeout", kAnswerTimeout), 0);
        return handle;
    },
    [](int handle, const char* timeout) { return QSCOM_SetPortPara(handle, "Timeout", timeout); },
    [](int handle, const SocketPortLibrary::Bytes& data) {
        return QSCOM_Transmit(handle, data.data(), static_cast<int>(data.size()));
    },
    [](int handle, SocketPortLibrary::Bytes* answer) {
        const SocketPortLibrary::Bytes& request = kFarEndRequest;
        return QSCOM_Transceive(handle, request.data(), static_cast<int>(request.size()),
                                answer->data(), static_cast<int>(answer->size()));
    },
    QSCOM_ClosePort,
};

inline const SocketPortLibrary kTcpLibrary{
    RecordingFarEnd::Line::kTcp,
    QSTCP_ERROR_BASE,
    [](const RecordingFarEnd& far, const char*) {
        const int handle = QSTCP_Connect("127.0.0.1", far.port());
        EXPECT_GT(handle, 0);
        EXPECT_EQ(QSTCP_SetSocketPara(handle, "Timeout", kAnswerTimeout), 0);
        return handle;
    },
    [](int handle, const char* timeout) { return QSTCP_SetSocketPara(handle, "Timeout", timeout); },
    [](int handle, const SocketPortLibrary::Bytes& data) {
        return QSTCP_Transmit(handle, data.data(), static_cast<int>(data.size()));
    },
    [](int handle, SocketPortLibrary::Bytes* answer) {
        const SocketPortLibrary::Bytes& request = kFarEndRequest;
        return QSTCP_Transceive(handle, request.data(), static_cast<int>(request.size()),
                                answer->data(), static_cast<int>(answer->size()));
    },
    QSTCP_DisConnect,
};

// A request and its answer: once it is back, the far end has read everything sent before.
inline void ExpectAnswer(const SocketPortLibrary& library, int handle) {
    SocketPortLibrary::Bytes answer(64);
    const int received = library.transceive(handle, &answer);
    ASSERT_EQ(received, static_cast<int>(FarEndAnswer().size()));
    answer.resize(static_cast<std::size_t>(received));
    EXPECT_EQ(answer, FarEndAnswer());
}

}  // namespace vorn_test
