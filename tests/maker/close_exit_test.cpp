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
#include "tests/maker/exit_probe.h"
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

std::string LineName(Line line) {
    return line == Line::kTcp ? "TCP/IP" : "network serial port";
}

// Programs that run side by side, each on a far end of its own, and leave their port open.
class ProgramsSideBySide {
public:
    struct Program {
        std::string name;
        Line line;
        std::string sizes;  // of its sends
        milliseconds timeout;
        const char* end;  // "leave-open" or "leave-sending"
        int status;       // the exit status it is to end with
    };

    // Starts `program` on a new far end with `behaviour`, which `prepare` may set going first.
    template <typename Prepare>
    void Start(const Program& program, const FarEndBehaviour& behaviour, Prepare prepare) {
        auto& far =
            farEnds_.emplace_back(std::make_unique<RecordingFarEnd>(program.line, behaviour));
        prepare(*far);
        const std::string timeout = std::to_string(program.timeout.count());
        probes_.push_back(
            vorn_test::StartExitProbe({program.line == Line::kTcp ? "tcp" : "rfc2217", far->port(),
                                       program.sizes, timeout.c_str(), program.end}));
        EXPECT_GT(probes_.back().pid, 0) << program.name;
        programs_.push_back(program);
    }

    // Waits for every program; each must end with its status, and its exit must take at most
    // its time-out and the leeway.
    void ExpectEachEndsWithinItsTimeout() {
        for (std::size_t ended = 0; ended < probes_.size(); ++ended) {
            const std::optional<vorn_test::ExitProbeEnd> end =
                vorn_test::WaitForNextExitProbe(probes_);
            ASSERT_TRUE(end.has_value());
            const Program& program = programs_[end->index];
            SCOPED_TRACE(program.name);
            EXPECT_TRUE(vorn_test::ExitProbeEndedWith(end->status, program.status))
                << "wait status " << end->status;
            ASSERT_TRUE(end->exiting.has_value());
            EXPECT_LE(*end->exiting, program.timeout + vorn_test::kExitLeeway)
                << "the exit took " << std::chrono::duration<double>(*end->exiting).count() << " s";
        }
    }

    std::size_t size() const { return programs_.size(); }
    const Program& program(std::size_t i) const { return programs_[i]; }
    RecordingFarEnd& far(std::size_t i) { return *farEnds_[i]; }

private:
    std::vector<Program> programs_;
    std::vector<std::unique_ptr<RecordingFarEnd>> farEnds_;
    std::vector<vorn_test::ExitProbe> probes_;
};

TEST(PortLeftOpenAtExit, NothingOfACutSendReachesTheFarEndOnceTheProgramHasEnded) {
    // A send of 16 MB that gave up, or that still waits on the far end as the program ends (which
    // cuts it). Alone, nothing before it is left to deliver; behind a whole send of 48 KB, which
    // the far end's buffer cannot hold, the exit waits for the far end for the time-out.
    const std::string k16MB = std::to_string(16 * 1024 * 1024);
    const std::string kWhole48KBFirst = std::to_string(48 * 1024) + ",";
    std::vector<ProgramsSideBySide::Program> programs;
    for (const milliseconds timeout : {milliseconds(3000), milliseconds(1000)}) {
        const std::string after = ", time-out " + std::to_string(timeout.count()) + " ms";
        programs.push_back({"TCP/IP, a send that gave up" + after, Line::kTcp, k16MB, timeout,
                            "leave-open", vorn_test::kExitProbeSendGaveUp});
        for (const Line line : {Line::kNetworkSerial, Line::kTcp}) {
            programs.push_back({LineName(line) + ", a send under way behind a whole one" + after,
                                line, kWhole48KBFirst + k16MB, timeout, "leave-sending", 0});
        }
    }
    for (const Line line : {Line::kNetworkSerial, Line::kTcp}) {
        programs.push_back({LineName(line) + ", a send under way alone, time-out 1000 ms", line,
                            k16MB, milliseconds(1000), "leave-sending", 0});
    }
    ProgramsSideBySide run;
    FarEndBehaviour behaviour;
    behaviour.receiveBuffer = vorn_test::kSmallReceiveBuffer;
    for (const ProgramsSideBySide::Program& program : programs) {
        run.Start(program, behaviour, [](RecordingFarEnd& far) { far.StopReading(); });
    }
    run.ExpectEachEndsWithinItsTimeout();
    for (std::size_t i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(run.program(i).name);
        RecordingFarEnd& far = run.far(i);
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
    struct Pace {
        const char* name;
        std::size_t bytesPerTick;  // of RecordingFarEnd::kTick (10 ms)
        std::size_t size;
        bool pauses;  // for half the time-out, once half the bytes came
    };
    const Pace paces[] = {
        {"200 KB/s", vorn_test::k200KBPerSecond, 1024 * 1024, false},
        {"20 KB/s", 200, 128 * 1024, false},
        {"2 MB/s with a pause of half the time-out", vorn_test::k2MBPerSecond, 256 * 1024, true},
    };
    ProgramsSideBySide run;
    std::vector<std::size_t> sizes;
    for (const milliseconds timeout : {milliseconds(3000), milliseconds(1000)}) {
        for (const Line line : {Line::kNetworkSerial, Line::kTcp}) {
            for (const Pace& pace : paces) {
                FarEndBehaviour behaviour;
                behaviour.receiveBuffer = vorn_test::kSmallReceiveBuffer;
                behaviour.greeting = std::vector<std::uint8_t>(300, 0x47);  // never read
                behaviour.answersSettings = true;
                if (pace.pauses) {
                    behaviour.pauseAfter = pace.size / 2;
                    behaviour.pauseFor = timeout / 2;
                }
                const std::string name = LineName(line) + ", time-out " +
                                         std::to_string(timeout.count()) + " ms, " + pace.name;
                run.Start({name, line, std::to_string(pace.size), timeout, "leave-open", 0},
                          behaviour,
                          [&](RecordingFarEnd& far) { far.ReadAtMostPerTick(pace.bytesPerTick); });
                sizes.push_back(pace.size);
            }
        }
    }
    run.ExpectEachEndsWithinItsTimeout();
    for (std::size_t i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(run.program(i).name);
        vorn_test::ExpectDelivered(run.far(i), 0, vorn_test::TestPayload(sizes[i]), kReadingTime);
    }
}

}  // namespace
