// A port whose socket still holds bytes of a send that gave up drops them as it closes: the far
// end gets a reset instead of the rest of the cut transfer, so that a port opened again at once
// starts clean, with a server that takes one client at a time as with one that takes several.
// A close with nothing left unsent stays orderly.
//
// The far end stops reading, frames go out until one gives up, the port closes and opens again
// at once, and then the far end reads again: the old connection brings only what the far end's
// own socket held when the reset came (which no close can take back), and the new connection
// answers as it should. This on a network serial port (RFC 2217) and on a TCP/IP socket.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/sim_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;
using vorn_test::FarEndConnection;
using vorn_test::RecordingFarEnd;

// Room for a far end that has megabytes to read before it answers, not a bound.
constexpr const char* kAnswerTimeout = "20000";
constexpr int kSerialPortNumber = 44;

// The calls of one of the libraries whose port is a socket.
struct Library {
    RecordingFarEnd::Line line;
    int errorBase;
    std::function<int(const RecordingFarEnd& far, const char* baud)> open;
    std::function<int(int handle, const char* timeout)> setTimeout;
    std::function<int(int handle, const Bytes& data)> transmit;
    std::function<int(int handle, Bytes* answer)> transceive;
    std::function<int(int handle)> close;
};

const Library kNetworkSerial{
    RecordingFarEnd::Line::kNetworkSerial,
    QSCOM_ERROR_BASE,
    [](const RecordingFarEnd& far, const char* baud) {
        vorn_test::PortOverride override(kSerialPortNumber, far.path());
        const int handle = QSCOM_OpenPort(std::to_string(kSerialPortNumber).c_str());
        EXPECT_GT(handle, 0);
        EXPECT_EQ(QSCOM_SetPortPara(handle, "Baud", baud), 0);
        EXPECT_EQ(QSCOM_SetPortPara(handle, "Timeout", kAnswerTimeout), 0);
        return handle;
    },
    [](int handle, const char* timeout) { return QSCOM_SetPortPara(handle, "Timeout", timeout); },
    [](int handle, const Bytes& data) {
        return QSCOM_Transmit(handle, data.data(), static_cast<int>(data.size()));
    },
    [](int handle, Bytes* answer) {
        const Bytes& request = vorn_test::kFarEndRequest;
        return QSCOM_Transceive(handle, request.data(), static_cast<int>(request.size()),
                                answer->data(), static_cast<int>(answer->size()));
    },
    QSCOM_ClosePort,
};

const Library kTcp{
    RecordingFarEnd::Line::kTcp,
    QSTCP_ERROR_BASE,
    [](const RecordingFarEnd& far, const char*) {
        const int handle = QSTCP_Connect("127.0.0.1", far.port());
        EXPECT_GT(handle, 0);
        EXPECT_EQ(QSTCP_SetSocketPara(handle, "Timeout", kAnswerTimeout), 0);
        return handle;
    },
    [](int handle, const char* timeout) { return QSTCP_SetSocketPara(handle, "Timeout", timeout); },
    [](int handle, const Bytes& data) {
        return QSTCP_Transmit(handle, data.data(), static_cast<int>(data.size()));
    },
    [](int handle, Bytes* answer) {
        const Bytes& request = vorn_test::kFarEndRequest;
        return QSTCP_Transceive(handle, request.data(), static_cast<int>(request.size()),
                                answer->data(), static_cast<int>(answer->size()));
    },
    QSTCP_DisConnect,
};

// A request and its answer.
void ExpectAnswer(const Library& library, int handle) {
    Bytes answer(64);
    const int received = library.transceive(handle, &answer);
    ASSERT_EQ(received, static_cast<int>(vorn_test::FarEndAnswer().size()));
    answer.resize(static_cast<std::size_t>(received));
    EXPECT_EQ(answer, vorn_test::FarEndAnswer());
}

TEST(CloseAfterStall, TheOldConnectionBringsNothingOfTheCutSendOnceThePortIsOpenedAgain) {
    struct Case {
        const char* name;
        const Library& library;
        const char* baud;  // of a network serial port
        const char* giveUpTimeout;
        std::size_t frameSize;
        // The far end reads again and answers a request before the port closes: nothing of
        // the cut send is left unsent, and the close is orderly.
        bool takenBeforeClose;
    };
    const Case cases[] = {
        {"network serial port, 921600 baud, time-out 100 ms", kNetworkSerial, "921600", "100", 4097,
         false},
        {"network serial port, 38400 baud, time-out 0 ms", kNetworkSerial, "38400", "0", 4097,
         false},
        {"network serial port, 460800 baud, time-out 300 ms, frames of 30000 bytes", kNetworkSerial,
         "460800", "300", 30000, false},
        {"network serial port, everything taken before the close", kNetworkSerial, "115200", "100",
         4097, true},
        {"TCP/IP, time-out 100 ms", kTcp, nullptr, "100", 4097, false},
        {"TCP/IP, time-out 0 ms, frames of 30000 bytes", kTcp, nullptr, "0", 30000, false},
        {"TCP/IP, everything taken before the close", kTcp, nullptr, "100", 4097, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Library& library = c.library;
        RecordingFarEnd far(library.line);
        const int handle = library.open(far, c.baud);
        ASSERT_GT(handle, 0);
        ExpectAnswer(library, handle);

        far.StopReading();
        const std::size_t takenBeforeStall = far.Now(0).received;
        ASSERT_EQ(library.setTimeout(handle, c.giveUpTimeout), 0);
        const Bytes frame(c.frameSize, 0x55);
        int result = 0;
        for (int sent = 0; sent < 20000 && result >= 0; ++sent) {
            result = library.transmit(handle, frame);
        }
        ASSERT_EQ(result, library.errorBase - QS_PORT_ERR_WRITE_TIMEOUT);
        ASSERT_EQ(library.setTimeout(handle, kAnswerTimeout), 0);
        if (c.takenBeforeClose) {
            far.ReadAgain();
            ExpectAnswer(library, handle);
        }

        ASSERT_EQ(library.close(handle), 0);
        const int again = library.open(far, c.baud);
        ASSERT_GT(again, 0);
        std::optional<std::size_t> heldAtReset;
        if (!c.takenBeforeClose) {
            heldAtReset = far.UnreadOnceReset(0);
            EXPECT_TRUE(heldAtReset.has_value()) << "the old connection was not reset";
            far.ReadAgain();
        }
        ExpectAnswer(library, again);
        EXPECT_EQ(library.close(again), 0);

        const std::optional<FarEndConnection> old = far.WhenEnded(0);
        ASSERT_TRUE(old.has_value()) << "the old connection does not end";
        if (c.takenBeforeClose) {
            EXPECT_EQ(old->end, FarEndConnection::End::kOrderly);
        } else {
            EXPECT_EQ(old->end, FarEndConnection::End::kReset);
            const std::size_t broughtAfterStall = old->received - takenBeforeStall;
            EXPECT_EQ(broughtAfterStall, heldAtReset.value_or(0))
                << "the old connection brought " << broughtAfterStall
                << " bytes once the far end read again";
        }
        const std::optional<FarEndConnection> fresh = far.WhenEnded(1);
        ASSERT_TRUE(fresh.has_value()) << "the new connection does not end";
        EXPECT_EQ(fresh->end, FarEndConnection::End::kOrderly);
        EXPECT_EQ(fresh->decoded.data, vorn_test::kFarEndRequest);
    }
}

}  // namespace
