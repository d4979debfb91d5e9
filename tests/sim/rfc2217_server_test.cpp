// The simulated reader's network serial port as an RFC 2217 client sees it: every setting
// command is answered with the setting in force (a value of 0 asks for it; a value the line
// does not take leaves it), and the Telnet negotiation answers each change once (RFC 1143).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "maker/common/rfc2217.h"
#include "maker/common/sockets.h"
#include "sim/simulator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace t = maker::rfc2217;

// The server answers a com-port command with the command's code plus this offset, as RFC 2217 lays
// down.
constexpr std::uint8_t kAnswer = t::kServerOffset;

// Each test gets a fresh simulator whose line starts at 38400 baud, 8E1, so questions about the
// settings first answer 38400, 8 data bits, even parity and 1 stop bit.
class NetworkSerialPort : public testing::Test {
protected:
    void SetUp() override {
        sim::SimOptions options;
        options.rfc2217 = true;
        options.baud = 38400;
        options.frame = "8E1";
        simulator_ = std::make_unique<sim::Simulator>(options);
        // Start returns an empty string on success; any other string is the error, which the
        // assertion prints.
        ASSERT_EQ(simulator_->Start(), "");
        fd_ = maker::ConnectTcp("127.0.0.1", simulator_->endpoints().rfc2217Port, 5000);
        ASSERT_GE(fd_, 0);
    }
    // fd_ stays -1 when SetUp failed before connecting, and then there is nothing to close.
    void TearDown() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    // Sends `request` and receives exactly as many bytes as `expected` holds: the server
    // answers in order, so an answer too many or too few shows in what arrives.
    Bytes Exchange(const Bytes& request, std::size_t expected) {
        // MSG_NOSIGNAL makes a closed peer show up as a failed send instead of a SIGPIPE that
        // would end the test process.
        EXPECT_EQ(::send(fd_, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        Bytes received;
        std::uint8_t buffer[256];
        while (received.size() < expected) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // A closed connection or failed recv ends the wait, and the shorter result then fails
            // the comparison.
            if (n <= 0) {
                break;
            }
            received.insert(received.end(), buffer, buffer + n);
        }
        return received;
    }

    std::unique_ptr<sim::Simulator> simulator_;
    int fd_ = -1;
};

// A com-port command with a one-byte value, where 0 asks for the setting.
Bytes Command(std::uint8_t command, std::uint8_t value) {
    Bytes bytes;
    t::AppendComPortCommand(bytes, command, {&value, 1});
    return bytes;
}

// A baud-rate command carries a four-byte rate, where 0 asks for the rate.
Bytes BaudRate(std::uint8_t command, std::uint32_t baud) {
    Bytes bytes;
    t::AppendBaudRateCommand(bytes, command, baud);
    return bytes;
}

// The cases share one connection and run in order, so the "kept" cases depend on the change made
// in the case just before them. For example, "odd parity kept" asks with 0 and expects the odd
// parity that "odd parity taken" set. Reordering the cases breaks them.
TEST_F(NetworkSerialPort, AnswersEverySettingWithTheOneInForce) {
    struct Case {
        const char* name;
        Bytes request;
        Bytes answer;
    };
    const Case cases[] = {
        {"baud rate asked", BaudRate(t::kSetBaudRate, 0),
         BaudRate(kAnswer + t::kSetBaudRate, 38400)},
        {"data size asked", Command(t::kSetDataSize, 0), Command(kAnswer + t::kSetDataSize, 8)},
        {"parity asked", Command(t::kSetParity, 0),
         Command(kAnswer + t::kSetParity, t::kParityEven)},
        {"stop size asked", Command(t::kSetStopSize, 0), Command(kAnswer + t::kSetStopSize, 1)},
        {"MARK parity not taken", Command(t::kSetParity, 4),
         Command(kAnswer + t::kSetParity, t::kParityEven)},
        {"SPACE parity not taken", Command(t::kSetParity, 5),
         Command(kAnswer + t::kSetParity, t::kParityEven)},
        {"1.5 stop bits not taken", Command(t::kSetStopSize, 3),
         Command(kAnswer + t::kSetStopSize, 1)},
        {"data size 9 not taken", Command(t::kSetDataSize, 9),
         Command(kAnswer + t::kSetDataSize, 8)},
        {"odd parity taken", Command(t::kSetParity, t::kParityOdd),
         Command(kAnswer + t::kSetParity, t::kParityOdd)},
        {"odd parity kept", Command(t::kSetParity, 0),
         Command(kAnswer + t::kSetParity, t::kParityOdd)},
        {"9600 baud taken", BaudRate(t::kSetBaudRate, 9600),
         BaudRate(kAnswer + t::kSetBaudRate, 9600)},
        {"9600 baud kept", BaudRate(t::kSetBaudRate, 0), BaudRate(kAnswer + t::kSetBaudRate, 9600)},
        {"DTR asked", Command(t::kSetControl, 7),
         Command(kAnswer + t::kSetControl, t::kControlDtrOn)},
        {"DTR off", Command(t::kSetControl, t::kControlDtrOff),
         Command(kAnswer + t::kSetControl, t::kControlDtrOff)},
        {"DTR off kept", Command(t::kSetControl, 7),
         Command(kAnswer + t::kSetControl, t::kControlDtrOff)},
        {"hardware flow control not taken", Command(t::kSetControl, 3),
         Command(kAnswer + t::kSetControl, 1)},
    };
    // SCOPED_TRACE puts the failing case's name on the message, since one test checks all of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Exchange(c.request, c.answer.size()), c.answer);
    }
}

TEST_F(NetworkSerialPort, NegotiatesEachOptionOnceAndRefusesUnknownOnes) {
    // Option 24 is Telnet's terminal type, which the server refuses.
    constexpr std::uint8_t kTerminalType = 24;
    const Bytes request = {t::kIac, t::kWill, t::kOptionComPort,
                           t::kIac, t::kWill, t::kOptionComPort,
                           t::kIac, t::kDo,   t::kOptionSuppressGoAhead,
                           t::kIac, t::kDo,   t::kOptionSuppressGoAhead,
                           t::kIac, t::kWill, kTerminalType,
                           t::kIac, t::kWont, kTerminalType};
    // The end of the answers is marked by the answer to a question asked after them.
    const Bytes marker = Command(t::kSetDataSize, 0);
    // Six requests get three answers. The repeated WILL and DO get no second answer, and the WONT
    // for terminal type, already refused, gets none.
    Bytes expected = {t::kIac, t::kDo,   t::kOptionComPort,
                      t::kIac, t::kWill, t::kOptionSuppressGoAhead,
                      t::kIac, t::kDont, kTerminalType};
    const Bytes markerAnswer = Command(kAnswer + t::kSetDataSize, 8);
    expected.insert(expected.end(), markerAnswer.begin(), markerAnswer.end());
    // The marker is sent last, so any extra answer would arrive before its answer and fail the
    // comparison.
    Bytes sent = request;
    sent.insert(sent.end(), marker.begin(), marker.end());
    EXPECT_EQ(Exchange(sent, expected.size()), expected);

    // Switching an option off is answered once, and switching it on again once more.
    const Bytes offAndOn = {t::kIac, t::kWont, t::kOptionComPort,
                            t::kIac, t::kWont, t::kOptionComPort,
                            t::kIac, t::kWill, t::kOptionComPort};
    // The first WONT is answered with DONT, the repeated WONT with nothing, and the WILL that
    // turns it on again with DO.
    expected = {t::kIac, t::kDont, t::kOptionComPort, t::kIac, t::kDo, t::kOptionComPort};
    expected.insert(expected.end(), markerAnswer.begin(), markerAnswer.end());
    sent = offAndOn;
    sent.insert(sent.end(), marker.begin(), marker.end());
    EXPECT_EQ(Exchange(sent, expected.size()), expected);
}

}  // namespace
