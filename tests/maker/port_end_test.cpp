// What the end of a process does to the ports of the socket libraries, on a network serial port
// (RFC 2217) and on a TCP/IP socket, with programs of their own (port_end_probe):
// - a call of another thread that meets a loss while the exit closes the ports left open reaches
//   nothing that the end of the program destroyed, and calls no handler (also on a device of the
//   simulated USB bus);
// - a child made by fork() that ends with exit() leaves its parent's connections alone (the far
//   end sees no end, the parent's unread input stays, its later sends and receives work, and a
//   close of the parent's still under way goes on), and closes the port it opened itself as a
//   close would.
// Each step waits for what the probe reports, never for a time; the bounds only end a probe that
// hangs.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maker/common/usb_bus.h"
#include "reader/qsusb.h"
#include "tests/maker/close_delivery.h"
#include "tests/maker/far_end_request.h"
#include "tests/maker/probe_program.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/sim_fixture.h"
#include "tests/maker/test_payload.h"

namespace {

using vorn_test::FarEndBehaviour;
using vorn_test::FarEndConnection;
using vorn_test::RecordingFarEnd;
using Line = RecordingFarEnd::Line;

// Room for each step of a probe on a busy machine, not a measure: a probe that takes longer hangs.
constexpr std::chrono::seconds kStepBound{60};
constexpr std::size_t kHeldBack = 48 * 1024;
constexpr std::size_t kChildSends = 16 * 1024;
// The device that the probe opens on the simulated USB bus.
constexpr unsigned int kUsbDevice = 0x0E4D0001;

const char* LineArgument(Line line) {
    return line == Line::kTcp ? "tcp" : line == Line::kUsb ? "usb" : "rfc2217";
}

// A port_end_probe under way, in a process group of its own (its forked child with it), whose
// output the test reads a line at a time. Killed, with its group, if the test leaves it running.
class Probe {
public:
    explicit Probe(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), VORN_PORT_END_PROBE);
        const vorn_test::ExitProbe started =
            vorn_test::StartProbeProgram(std::move(arguments), /*ownGroup=*/true);
        pid_ = started.pid;
        output_ = started.output;
    }
    ~Probe() {
        if (pid_ > 0 && !status_) {
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool started() const { return pid_ > 0; }

    // The next line that the probe reports, or nullopt when it ends its output first or reports
    // nothing within kStepBound.
    std::optional<std::string> NextLine() {
        const auto giveUp = std::chrono::steady_clock::now() + kStepBound;
        for (;;) {
            if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUp - std::chrono::steady_clock::now());
            pollfd readable{output_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) != 1) {
                return std::nullopt;
            }
            char buffer[256];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) {
                return std::nullopt;
            }
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // The probe's wait status once it has ended within kStepBound; nullopt when it still runs.
    std::optional<int> Ended() {
        const auto giveUp = std::chrono::steady_clock::now() + kStepBound;
        while (!status_ && std::chrono::steady_clock::now() < giveUp) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
    std::optional<int> status_;
};

// A far end that takes a connection and, when told, ends it: on 127.0.0.1, or as a device of
// the simulated USB bus listening at `socketPath`.
class HangingUpFarEnd {
public:
    HangingUpFarEnd() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
        EXPECT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
    }
    explicit HangingUpFarEnd(const std::string& socketPath)
        : listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(socketPath.size(), sizeof address.sun_path);
        socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
    }
    ~HangingUpFarEnd() { ::close(listener_); }
    HangingUpFarEnd(const HangingUpFarEnd&) = delete;
    HangingUpFarEnd& operator=(const HangingUpFarEnd&) = delete;

    int port() const { return port_; }

    // Ends the connection that the program made (the system accepted it already); false when
    // there was none.
    bool HangUp() {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            return false;
        }
        ::close(connection);
        return true;
    }

private:
    int listener_;
    int port_ = 0;
};

FarEndBehaviour HoldingBack() {
    FarEndBehaviour behaviour;
    behaviour.receiveBuffer = vorn_test::kSmallReceiveBuffer;
    return behaviour;
}

int ExpectedLoss(Line line) {
    const int base = line == Line::kTcp   ? QSTCP_ERROR_BASE
                     : line == Line::kUsb ? QSUSB_ERROR_BASE
                                          : QSCOM_ERROR_BASE;
    return base - QS_PORT_ERR_CLOSED_BY_PEER;
}

std::string LineCaseName(const testing::TestParamInfo<Line>& info) {
    return info.param == Line::kTcp ? "Tcp" : info.param == Line::kUsb ? "Usb" : "NetworkSerial";
}

class LossAtExit : public testing::TestWithParam<Line> {};

// A worker waits in a receive on port 2, with a handler of its loss, as main returns. Once the
// exit is closing port 1 (which waits for its far end, which does not read yet), port 2's far end
// ends the connection: the worker's receive fails with the loss, no handler is called any more,
// and nothing that the program's end destroyed is touched (the sanitizer tree tells). A USB
// device is port 2 beside a TCP/IP port 1: its library closes nothing at the end.
TEST_P(LossAtExit, ACallThatMeetsALossWhileTheExitClosesReachesNothingDestroyedAndNoHandler) {
    const Line line = GetParam();
    RecordingFarEnd port1FarEnd(line == Line::kUsb ? Line::kTcp : line, HoldingBack());
    port1FarEnd.StopReading();
    vorn_test::TempFolder bus;
    std::unique_ptr<HangingUpFarEnd> port2FarEnd =
        line == Line::kUsb
            ? std::make_unique<HangingUpFarEnd>(bus / maker::UsbDeviceName(kUsbDevice))
            : std::make_unique<HangingUpFarEnd>();
    Probe probe({"loss-at-exit", LineArgument(line), std::to_string(port1FarEnd.port()),
                 line == Line::kUsb ? bus.path() : std::to_string(port2FarEnd->port())});
    ASSERT_TRUE(probe.started());

    const std::optional<std::string> closing = probe.NextLine();
    ASSERT_EQ(closing, "exit closing") << "the probe: " << probe.Ended().value_or(-1);
    ASSERT_TRUE(port2FarEnd->HangUp());
    const std::optional<std::string> worker = probe.NextLine();
    port1FarEnd.ReadAgain();
    EXPECT_EQ(worker, "worker received " + std::to_string(ExpectedLoss(line)) + " handler 0");

    const std::optional<int> status = probe.Ended();
    ASSERT_TRUE(status.has_value()) << "the program does not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    vorn_test::ExpectDelivered(port1FarEnd, 0, vorn_test::TestPayload(kHeldBack));
}

INSTANTIATE_TEST_SUITE_P(EveryLine, LossAtExit,
                         testing::Values(Line::kNetworkSerial, Line::kTcp, Line::kUsb),
                         LineCaseName);

struct ForkCase {
    Line line;
    // The parent has a close under way as it forks, and the child opens a port of its own.
    bool closeUnderWayAndChildsOwnPort;
};

class ChildExit : public testing::TestWithParam<ForkCase> {};

TEST_P(ChildExit, LeavesTheParentsConnectionsAloneAndClosesItsOwnPort) {
    const ForkCase& c = GetParam();
    FarEndBehaviour answering;
    RecordingFarEnd farEndA(c.line, answering);
    std::unique_ptr<RecordingFarEnd> farEndX;
    std::unique_ptr<RecordingFarEnd> farEndC;
    if (c.closeUnderWayAndChildsOwnPort) {
        farEndX = std::make_unique<RecordingFarEnd>(c.line, HoldingBack());
        farEndX->StopReading();
        farEndC = std::make_unique<RecordingFarEnd>(c.line);
    }
    Probe probe({"fork", LineArgument(c.line), std::to_string(farEndA.port()),
                 std::to_string(farEndX ? farEndX->port() : 0),
                 std::to_string(farEndC ? farEndC->port() : 0)});
    ASSERT_TRUE(probe.started());

    const int answer = static_cast<int>(vorn_test::FarEndAnswer().size());
    const std::optional<std::string> parent = probe.NextLine();
    if (farEndX) {
        farEndX->ReadAgain();
    }
    EXPECT_EQ(parent, "child 0 received " + std::to_string(answer) + " again " +
                          std::to_string(answer) + " closed 0");
    const std::optional<int> status = probe.Ended();
    ASSERT_TRUE(status.has_value()) << "the program does not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;

    // The parent's connection saw both requests and then the parent's own close, in order.
    std::vector<unsigned char> twice = vorn_test::kFarEndRequest;
    twice.insert(twice.end(), vorn_test::kFarEndRequest.begin(), vorn_test::kFarEndRequest.end());
    {
        SCOPED_TRACE("the parent's connection");
        vorn_test::ExpectDelivered(farEndA, 0, twice);
    }
    if (farEndX) {
        SCOPED_TRACE("the parent's close under way as it forked");
        vorn_test::ExpectDelivered(*farEndX, 0, vorn_test::TestPayload(kHeldBack));
    }
    if (farEndC) {
        SCOPED_TRACE("the port that the child opened and left open");
        vorn_test::ExpectDelivered(*farEndC, 0, vorn_test::TestPayload(kChildSends));
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothLines, ChildExit,
    testing::Values(ForkCase{Line::kNetworkSerial, false}, ForkCase{Line::kTcp, false},
                    ForkCase{Line::kNetworkSerial, true}, ForkCase{Line::kTcp, true}),
    [](const testing::TestParamInfo<ForkCase>& info) {
        return std::string(info.param.line == Line::kTcp ? "Tcp" : "NetworkSerial") +
               (info.param.closeUnderWayAndChildsOwnPort ? "WithACloseUnderWayAndAPortOfItsOwn"
                                                         : "");
    });

}  // namespace
