// A program that returns from main with a port still open, with the time-outs the program uses
// (3 s, and 1 s in some flash steps): its exit closes the port as a close would, within the
// port's time-out. On a network serial port (RFC 2217) and on a TCP/IP socket:
// - after a send gave up for the time-out, or while a send still waits on a far end that stopped
//   reading (the exit cuts it): once the program has ended, the far end, reading again, brings
//   no more than its own socket held when the connection was reset;
// - after whole sends, with bytes from the far end that the program never read (a greeting, a
//   server's answers to the settings): a far end that keeps reading, slowly or after a pause
//   shorter than the time-out, gets every byte and an orderly end.
// The programs run side by side.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/maker/close_delivery.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/test_payload.h"

namespace {

using vorn_test::FarEndBehaviour;
using vorn_test::FarEndConnection;
using vorn_test::RecordingFarEnd;
using Line = RecordingFarEnd::Line;
using std::chrono::milliseconds;

// Time enough for the slowest far end here on a busy machine, not a bound.
constexpr std::chrono::seconds kReadingTime{120};

const char* ProbeLine(Line line) {
    return line == Line::kTcp ? "tcp" : "rfc2217";
}

// Waits for every probe; checks that each ended with the status `expectedStatus` gives for its
// index and that its exit took at most its time-out and the leeway.
template <typename ExpectedStatus>
void ExpectEachExitBounded(std::vector<vorn_test::ExitProbe>& probes,
                           const std::vector<std::string>& names,
                           const std::vector<milliseconds>& timeouts,
                           ExpectedStatus expectedStatus) {
    for (std::size_t ended = 0; ended < probes.size(); ++ended) {
        const std::optional<vorn_test::ExitProbeEnd> end = vorn_test::WaitForNextExitProbe(probes);
        ASSERT_TRUE(end.has_value());
        SCOPED_TRACE(names[end->index]);
        EXPECT_TRUE(vorn_test::ExitProbeEndedWith(end->status, expectedStatus(end->index)))
            << "wait status " << end->status;
        ASSERT_TRUE(end->exiting.has_value());
        EXPECT_LE(*end->exiting, timeouts[end->index] + vorn_test::kExitLeeway)
            << "the exit took " << std::chrono::duration<double>(*end->exiting).count() << " s";
    }
}

TEST(PortLeftOpenAtExit, NothingOfACutSendReachesTheFarEndOnceTheProgramHasEnded) {
    struct Case {
        std::string name;
        Line line;
        std::string sizes;
        milliseconds timeout;
        const char* end;
        int status;  // of the probe
    };
    // A send of 16 MB that gave up, or that still waits on the far end as the program ends (which
    // cuts it). Alone, nothing before it is left to deliver; behind a whole send of 48 KB, which
    // the far end's buffer cannot hold, the exit waits for the far end for the time-out.
    std::vector<Case> cases;
    const std::string k16MB = std::to_string(16 * 1024 * 1024);
    const std::string kWhole48KBFirst = std::to_string(48 * 1024) + ",";
    for (const milliseconds timeout : {milliseconds(3000), milliseconds(1000)}) {
        const std::string after = ", time-out " + std::to_string(timeout.count()) + " ms";
        cases.push_back({"TCP/IP, a send that gave up" + after, Line::kTcp, k16MB, timeout,
                         "leave-open", vorn_test::kExitProbeSendGaveUp});
        for (const Line line : {Line::kNetworkSerial, Line::kTcp}) {
            const std::string lineName = line == Line::kTcp ? "TCP/IP" : "network serial port";
            cases.push_back({lineName + ", a send under way behind a whole one" + after, line,
                             kWhole48KBFirst + k16MB, timeout, "leave-sending", 0});
        }
    }
    for (const Line line : {Line::kNetworkSerial, Line::kTcp}) {
        const std::string lineName = line == Line::kTcp ? "TCP/IP" : "network serial port";
        cases.push_back({lineName + ", a send under way alone, time-out 1000 ms", line, k16MB,
                         milliseconds(1000), "leave-sending", 0});
    }
    std::vector<std::unique_ptr<RecordingFarEnd>> farEnds;
    std::vector<vorn_test::ExitProbe> probes;
    std::vector<std::string> names;
    std::vector<milliseconds> timeouts;
    for (const Case& c : cases) {
        FarEndBehaviour behaviour;
        behaviour.receiveBuffer = vorn_test::kSmallReceiveBuffer;
        auto& far = farEnds.emplace_back(std::make_unique<RecordingFarEnd>(c.line, behaviour));
        far->StopReading();
        const std::string timeout = std::to_string(c.timeout.count());
        probes.push_back(vorn_test::StartExitProbe(
            {ProbeLine(c.line), far->port(), c.sizes, timeout.c_str(), c.end}));
        ASSERT_GT(probes.back().pid, 0);
        names.push_back(c.name);
        timeouts.push_back(c.timeout);
    }
    ExpectEachExitBounded(probes, names, timeouts,
                          [&](std::size_t index) { return cases[index].status; });
    for (std::size_t i = 0; i < farEnds.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        RecordingFarEnd& far = *farEnds[i];
        const std::optional<std::size_t> heldAtReset = far.UnreadOnceReset(0);
        EXPECT_TRUE(heldAtReset.has_value()) << "the connection was not reset";
        far.ReadAgain();
        const std::optional<FarEndConnection> ended = far.WhenEnded(0);
        ASSERT_TRUE(ended.has_value()) << "the connection does not end";
        EXPECT_EQ(ended->end, FarEndConnection::End::kReset);
        EXPECT_EQ(ended->received, heldAtReset.value_or(0))
            << "the far end brought " << ended->received << " bytes once it read again";
    }
}

TEST(PortLeftOpenAtExit, AFarEndThatKeepsReadingGetsEveryWholeSendAndAnOrderlyEnd) {
    struct Case {
        std::string name;
        Line line;
        const char* probeLine;
        milliseconds timeout;
        std::size_t bytesPerTick;  // of RecordingFarEnd::kTick (10 ms)
        std::size_t size;
        bool pauses;  // for half the time-out, once half the bytes came
    };
    std::vector<Case> cases;
    for (const milliseconds timeout : {milliseconds(3000), milliseconds(1000)}) {
        for (const Line line : {Line::kNetworkSerial, Line::kTcp}) {
            const bool tcp = line == Line::kTcp;
            const std::string prefix = std::string(tcp ? "TCP/IP" : "network serial port") +
                                       ", time-out " + std::to_string(timeout.count()) + " ms, ";
            const char* probeLine = ProbeLine(line);
            cases.push_back({prefix + "200 KB/s", line, probeLine, timeout,
                             vorn_test::k200KBPerSecond, 1024 * 1024, false});
            cases.push_back({prefix + "20 KB/s", line, probeLine, timeout, 200, 128 * 1024, false});
            cases.push_back({prefix + "2 MB/s with a pause of half the time-out", line, probeLine,
                             timeout, vorn_test::k2MBPerSecond, 256 * 1024, true});
        }
    }
    std::vector<std::unique_ptr<RecordingFarEnd>> farEnds;
    std::vector<vorn_test::ExitProbe> probes;
    std::vector<std::string> names;
    std::vector<milliseconds> timeouts;
    for (const Case& c : cases) {
        FarEndBehaviour behaviour;
        behaviour.receiveBuffer = vorn_test::kSmallReceiveBuffer;
        behaviour.greeting = std::vector<std::uint8_t>(300, 0x47);  // never read by the program
        behaviour.answersSettings = true;
        if (c.pauses) {
            behaviour.pauseAfter = c.size / 2;
            behaviour.pauseFor = c.timeout / 2;
        }
        auto& far = farEnds.emplace_back(std::make_unique<RecordingFarEnd>(c.line, behaviour));
        far->ReadAtMostPerTick(c.bytesPerTick);
        const std::string timeout = std::to_string(c.timeout.count());
        probes.push_back(vorn_test::StartExitProbe(
            {c.probeLine, far->port(), std::to_string(c.size), timeout.c_str(), "leave-open"}));
        ASSERT_GT(probes.back().pid, 0);
        names.push_back(c.name);
        timeouts.push_back(c.timeout);
    }
    ExpectEachExitBounded(probes, names, timeouts, [](std::size_t) { return 0; });
    for (std::size_t i = 0; i < farEnds.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        vorn_test::ExpectDelivered(*farEnds[i], 0, vorn_test::TestPayload(cases[i].size),
                                   kReadingTime);
    }
}

}  // namespace
