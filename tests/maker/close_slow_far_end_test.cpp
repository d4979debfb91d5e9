// A far end that keeps reading, however slowly, gets every byte that a send took, when the port
// closes right after the send with the time-outs the program uses (3 s, and 1 s in some flash
// steps). Such a far end opens its window a segment or half its buffer at a time, seconds
// apart: on the loopback (segments of 64 KB) reading 10 or 20 KB/s, and as over a real link
// (segments of 1448 bytes) into a 4 KB buffer, as a device behind a network serial server at
// 9600 baud reads, or one behind a plain TCP/IP server at 2400 baud. The far ends read side by
// side, each on its own connection.
//
// And a program that ends right after such a close ends within the time-out, before the far end
// has everything, while the system's orderly close still lets the far end read the rest.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/maker/close_delivery.h"
#include "tests/maker/exit_probe.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/socket_port_libraries.h"
#include "tests/maker/test_payload.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Library = vorn_test::SocketPortLibrary;
using vorn_test::FarEndBehaviour;
using vorn_test::RecordingFarEnd;

const Library& kNetworkSerial = vorn_test::kNetworkSerialLibrary;
const Library& kTcp = vorn_test::kTcpLibrary;

// A segment over Ethernet with TCP time stamps.
constexpr int kEthernetSegment = 1448;
// Time enough for the slowest far end here on a busy machine, not a bound.
constexpr std::chrono::seconds kReadingTime{240};

TEST(CloseToASlowFarEnd, EveryByteArrivesAndTheConnectionEndsInOrder) {
    struct Case {
        const char* name;
        const Library& library;
        const char* baud;  // of a network serial port
        const char* timeout;
        std::size_t bytesPerTick;  // of RecordingFarEnd::kTick (10 ms)
        int receiveBuffer;         // 0: the kernel's own
        int segmentSize;           // 0: the loopback's own
        std::size_t size;
    };
    const Case cases[] = {
        {"TCP/IP, 20 KB/s, time-out 3 s", kTcp, nullptr, "3000", 200, 0, 0, 192 * 1024},
        {"TCP/IP, 10 KB/s, time-out 3 s", kTcp, nullptr, "3000", 100, 0, 0, 160 * 1024},
        {"network serial port at 230400 baud, 20 KB/s, time-out 3 s", kNetworkSerial, "230400",
         "3000", 200, 0, 0, 192 * 1024},
        {"network serial port at 9600 baud, 1 KB/s into 4 KB in segments of 1448 bytes, "
         "time-out 1 s",
         kNetworkSerial, "9600", "1000", 10, 4096, kEthernetSegment, 12 * 1024},
        {"TCP/IP, 300 B/s into 4 KB in segments of 1448 bytes, time-out 1 s", kTcp, nullptr, "1000",
         3, 4096, kEthernetSegment, 6 * 1024},
        {"TCP/IP, 300 B/s into 4 KB in segments of 1448 bytes, time-out 3 s", kTcp, nullptr, "3000",
         3, 4096, kEthernetSegment, 6 * 1024},
    };
    std::vector<std::unique_ptr<RecordingFarEnd>> farEnds;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FarEndBehaviour behaviour;
        behaviour.receiveBuffer = c.receiveBuffer;
        behaviour.segmentSize = c.segmentSize;
        auto& far =
            farEnds.emplace_back(std::make_unique<RecordingFarEnd>(c.library.line, behaviour));
        const int handle = c.library.open(*far, c.baud);
        ASSERT_GT(handle, 0);
        vorn_test::SendAndClose(c.library, *far, handle, c.bytesPerTick,
                                vorn_test::TestPayload(c.size), c.timeout);
    }
    for (std::size_t i = 0; i < farEnds.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        vorn_test::ExpectDelivered(*farEnds[i], 0, vorn_test::TestPayload(cases[i].size),
                                   kReadingTime);
    }
}

// The far ends read steadily (their windows open every few milliseconds at 200 KB/s) or seconds
// apart (20 KB/s), each for about 6 s; the programs run side by side. Each program's exit is
// bounded by its time-out (1 s), far below what the far end needs to take everything.
TEST(CloseToASlowFarEnd, AProgramThatEndsRightAfterTheCloseEndsBeforeTheFarEndHasEverything) {
    struct Case {
        const char* name;
        RecordingFarEnd::Line line;
        const char* probeLine;
        std::size_t bytesPerTick;
        std::size_t size;  // about 6 s of the far end's reading
    };
    const Case cases[] = {
        {"network serial port, 20 KB/s", RecordingFarEnd::Line::kNetworkSerial, "rfc2217", 200,
         128 * 1024},
        {"network serial port, 200 KB/s", RecordingFarEnd::Line::kNetworkSerial, "rfc2217",
         vorn_test::k200KBPerSecond, 1200 * 1024},
        {"TCP/IP, 20 KB/s", RecordingFarEnd::Line::kTcp, "tcp", 200, 128 * 1024},
        {"TCP/IP, 200 KB/s", RecordingFarEnd::Line::kTcp, "tcp", vorn_test::k200KBPerSecond,
         1200 * 1024},
    };
    constexpr std::chrono::milliseconds kTimeout{1000};
    std::vector<std::unique_ptr<RecordingFarEnd>> farEnds;
    std::vector<vorn_test::ExitProbe> probes;
    for (const Case& c : cases) {
        FarEndBehaviour behaviour;
        behaviour.receiveBuffer = vorn_test::kSmallReceiveBuffer;
        behaviour.answersSettings = true;
        auto& far = farEnds.emplace_back(std::make_unique<RecordingFarEnd>(c.line, behaviour));
        far->ReadAtMostPerTick(c.bytesPerTick);
        probes.push_back(vorn_test::StartExitProbe(c.probeLine, far->port(), c.size,
                                                   std::to_string(kTimeout.count()).c_str()));
        ASSERT_GT(probes.back().pid, 0);
    }
    for (std::size_t ended = 0; ended < std::size(cases); ++ended) {
        const std::optional<vorn_test::ExitProbeEnd> end = vorn_test::WaitForNextExitProbe(probes);
        ASSERT_TRUE(end.has_value());
        SCOPED_TRACE(cases[end->index].name);
        EXPECT_TRUE(vorn_test::ExitProbeSucceeded(end->status));
        ASSERT_TRUE(end->exiting.has_value());
        EXPECT_LE(*end->exiting, kTimeout + vorn_test::kExitLeeway)
            << "the exit took " << std::chrono::duration<double>(*end->exiting).count() << " s";
    }
    for (std::size_t i = 0; i < farEnds.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        vorn_test::ExpectDelivered(*farEnds[i], 0, vorn_test::TestPayload(cases[i].size),
                                   kReadingTime);
    }
}

}  // namespace
