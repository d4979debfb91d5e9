// A send that answered with its whole length handed those bytes over for delivery: the close
// that follows lets them reach the far end, and the connection then ends in order, as closing a
// serial port lets its driver drain the output. The far end reads slowly (200 KB/s or 2 MB/s,
// into a small receive buffer, so that most of what was sent still waits on the library's side
// as the port closes, right after the send), on a network serial port (RFC 2217) at several
// line speeds and on a TCP/IP socket, with 64 KB and 4 MB:
// - after an earlier send gave up and the far end caught up;
// - behind a later send that the network took nothing of, or only part of (a stand-in for the
//   network takes no more): only the rest of that send may be dropped;
// - until the far end has taken nothing for the port's time-out: the system's own close then
//   sends the rest, but the rest of a send that gave up is dropped;
// - when the far end sent bytes that were never read (a server's answers to the settings, 9
//   bytes of a reader);
// - when the far end sends a notice every 20 ms while the rest is on its way;
// - when the program ends right after the close.
// And a device on the simulated USB bus reads every byte it was handed, also when bytes it sent
// were never read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "maker/common/rfc2217.h"
#include "maker/common/usb_bus.h"
#include "reader/qsusb.h"
#include "tests/maker/close_delivery.h"
#include "tests/maker/exit_probe.h"
#include "tests/maker/process_sockets.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/sim_fixture.h"
#include "tests/maker/socket_port_libraries.h"
#include "tests/maker/stand_in_network.h"
#include "tests/maker/test_payload.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Library = vorn_test::SocketPortLibrary;
using vorn_test::ExpectAnswer;
using vorn_test::FarEndBehaviour;
using vorn_test::FarEndConnection;
using vorn_test::Network;
using vorn_test::RecordingFarEnd;
namespace t = maker::rfc2217;

const Library& kNetworkSerial = vorn_test::kNetworkSerialLibrary;
const Library& kTcp = vorn_test::kTcpLibrary;

using vorn_test::k200KBPerSecond;
using vorn_test::k2MBPerSecond;
using vorn_test::k4MB;
using vorn_test::k64KB;
using vorn_test::kLongTimeout;
using vorn_test::kSmallReceiveBuffer;

Bytes Payload(std::size_t size) {
    return vorn_test::TestPayload(size);
}

struct Delivery {
    const char* name;
    const Library& library;
    const char* baud;  // of a network serial port
    std::size_t size;
    std::size_t bytesPerTick;
};

// The cases each way of closing is tried with.
const Delivery kDeliveries[] = {
    {"network serial port, 115200 baud, 64 KB at 200 KB/s", kNetworkSerial, "115200", k64KB,
     k200KBPerSecond},
    {"network serial port, 921600 baud, 4 MB at 2 MB/s", kNetworkSerial, "921600", k4MB,
     k2MBPerSecond},
    {"TCP/IP, 64 KB at 200 KB/s", kTcp, nullptr, k64KB, k200KBPerSecond},
    {"TCP/IP, 4 MB at 2 MB/s", kTcp, nullptr, k4MB, k2MBPerSecond},
};

FarEndBehaviour SlowReader() {
    FarEndBehaviour behaviour;
    behaviour.receiveBuffer = kSmallReceiveBuffer;
    return behaviour;
}

using vorn_test::ExpectDelivered;
using vorn_test::SendAndClose;

// Opens a port on a far end that behaves as `behaviour` says, sends the payload of `c` and
// closes the port at once: every byte arrives.
void ExpectDeliveredOnNewPort(const Delivery& c, const FarEndBehaviour& behaviour) {
    RecordingFarEnd far(c.library.line, behaviour);
    const int handle = c.library.open(far, c.baud);
    ASSERT_GT(handle, 0);
    const Bytes payload = Payload(c.size);
    SendAndClose(c.library, far, handle, c.bytesPerTick, payload);
    ExpectDelivered(far, 0, payload);
}

TEST(CloseDelivery, AfterASendGaveUpAndTheFarEndCaughtUpALaterWholeSendArrivesWhole) {
    for (const Delivery& c : kDeliveries) {
        SCOPED_TRACE(c.name);
        const Library& library = c.library;
        RecordingFarEnd far(library.line, SlowReader());
        const int handle = library.open(far, c.baud);
        ASSERT_GT(handle, 0);

        far.StopReading();
        ASSERT_EQ(library.setTimeout(handle, "100"), 0);
        const Bytes frame(4097, 0x55);
        int result = 0;
        for (int sent = 0; sent < 20000 && result >= 0; ++sent) {
            result = library.transmit(handle, frame);
        }
        ASSERT_EQ(result, library.errorBase - QS_PORT_ERR_WRITE_TIMEOUT);
        ASSERT_EQ(library.setTimeout(handle, vorn_test::kAnswerTimeout), 0);
        far.ReadAgain();
        ExpectAnswer(library, handle);
        const std::size_t before = far.Now(0).decoded.data.size();

        const Bytes payload = Payload(c.size);
        SendAndClose(library, far, handle, c.bytesPerTick, payload);
        ExpectDelivered(far, before, payload);
    }
}

TEST(CloseDelivery, ASendThatTookNothingOrPartLeavesTheWholeSendBeforeItToArrive) {
    using End = FarEndConnection::End;
    struct Case {
        const char* name;
        const Library& library;
        // Of a network serial port: the time the line needs for the send behind the whole one
        // is part of that send's wait, and the whole send must not have reached the far end
        // before it gives up.
        const char* baud;
        std::size_t cutSize;  // the send behind the whole one
        std::size_t taken;    // of it
        // How the connection ends: in order when nothing is left to drop; with a reset when
        // the far end cannot have taken the rest of the cut send before it had the whole one.
        std::optional<End> end;
    };
    const Case cases[] = {
        {"network serial port, 230400 baud, nothing taken", kNetworkSerial, "230400", 4097, 0,
         End::kOrderly},
        {"network serial port, 921600 baud, 1000 bytes taken", kNetworkSerial, "921600", 4097, 1000,
         std::nullopt},
        {"TCP/IP, nothing taken", kTcp, nullptr, 4097, 0, End::kOrderly},
        {"TCP/IP, 200000 of 262144 bytes taken", kTcp, nullptr, 262144, 200000, End::kReset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Library& library = c.library;
        RecordingFarEnd far(library.line, SlowReader());
        Network().Watch(far.port());
        const int handle = library.open(far, c.baud);
        ASSERT_GT(handle, 0);
        const Bytes whole = Payload(k64KB);
        far.ReadAtMostPerTick(k200KBPerSecond);
        ASSERT_EQ(library.setTimeout(handle, kLongTimeout), 0);
        ASSERT_EQ(library.transmit(handle, whole), static_cast<int>(whole.size()));

        Network().TakeOnly(c.taken);
        ASSERT_EQ(library.setTimeout(handle, "50"), 0);
        const Bytes cut(c.cutSize, 0x55);
        EXPECT_EQ(library.transmit(handle, cut), library.errorBase - QS_PORT_ERR_WRITE_TIMEOUT);
        Network().TakeAll();
        // The close waits as long for a far end that takes nothing.
        ASSERT_EQ(library.setTimeout(handle, kLongTimeout), 0);
        ASSERT_EQ(library.close(handle), 0);
        Network().Watch(0);

        const std::optional<FarEndConnection> ended = far.WhenEnded(0);
        ASSERT_TRUE(ended.has_value()) << "the connection does not end";
        const Bytes& data = ended->decoded.data;
        if (data.size() < whole.size()) {
            ADD_FAILURE() << "of " << whole.size() << " bytes, " << data.size() << " arrived";
            continue;
        }
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), data.begin()));
        // Of the cut send, what the far end took before the reset that dropped the rest.
        const std::size_t ofCut = data.size() - whole.size();
        EXPECT_TRUE(std::all_of(data.begin() + static_cast<long>(whole.size()), data.end(),
                                [](unsigned char byte) { return byte == 0x55; }));
        if (c.end == End::kReset) {
            EXPECT_LT(ofCut, c.taken) << "the rest of the cut send was not dropped";
        } else {
            EXPECT_LE(ofCut, c.taken);
        }
        if (c.end) {
            EXPECT_EQ(ended->end, *c.end);
        }
    }
}

// A far end that reads nothing (its window stays shut) cannot be told from one that reads
// slowly: once it has taken nothing for the time-out, the library lets the socket go and the
// system's orderly close sends the rest, which the far end reads in full when it reads again.
// The rest of a send that gave up must never reach it: with such a rest, the close resets the
// connection instead, and the far end then brings only what it held already.
TEST(CloseDelivery, OnceTheFarEndHasTakenNothingForTheTimeOutTheSystemSendsTheRestButNoCutRest) {
    struct Case {
        const char* name;
        const Library& library;
        const char* baud;
        bool cutSend;  // a send gave up before the close
    };
    const Case cases[] = {
        {"network serial port, 115200 baud", kNetworkSerial, "115200", false},
        {"TCP/IP", kTcp, nullptr, false},
        {"network serial port, 115200 baud, after a send gave up", kNetworkSerial, "115200", true},
        {"TCP/IP, after a send gave up", kTcp, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Library& library = c.library;
        RecordingFarEnd far(library.line, SlowReader());
        const int handle = library.open(far, c.baud);
        ASSERT_GT(handle, 0);
        // Once the answer is back, the far end serves the connection.
        ExpectAnswer(library, handle);
        const std::size_t before = far.Now(0).decoded.data.size();
        // More than the far end's socket holds.
        const Bytes whole = Payload(256 * 1024);
        far.ReadAtMostPerTick(k200KBPerSecond);
        ASSERT_EQ(library.setTimeout(handle, kLongTimeout), 0);
        ASSERT_EQ(library.transmit(handle, whole), static_cast<int>(whole.size()));
        far.StopReading();
        ASSERT_EQ(library.setTimeout(handle, "300"), 0);
        if (c.cutSend) {
            const Bytes frame(4097, 0x55);
            int result = 0;
            for (int sent = 0; sent < 20000 && result >= 0; ++sent) {
                result = library.transmit(handle, frame);
            }
            ASSERT_EQ(result, library.errorBase - QS_PORT_ERR_WRITE_TIMEOUT);
        }
        ASSERT_EQ(library.close(handle), 0);

        if (!c.cutSend) {
            ASSERT_TRUE(vorn_test::SocketsToGone(far.port(), std::chrono::seconds(20)))
                << "the library does not let the socket go";
            far.ReadAgain();
            ExpectDelivered(far, before, whole);
            continue;
        }
        // The reset comes while the far end takes nothing; it then brings what it held.
        const std::optional<std::size_t> held = far.UnreadOnceReset(0);
        EXPECT_TRUE(held.has_value()) << "the close does not give up";
        const std::size_t receivedBefore = far.Now(0).received;
        far.ReadAgain();
        const std::optional<FarEndConnection> ended = far.WhenEnded(0);
        ASSERT_TRUE(ended.has_value()) << "the connection does not end";
        EXPECT_EQ(ended->end, FarEndConnection::End::kReset);
        EXPECT_EQ(ended->received - receivedBefore, held.value_or(0));
        EXPECT_LT(ended->decoded.data.size() - before, whole.size());
    }
}

TEST(CloseDelivery, BytesTheFarEndSentThatWereNeverReadCostNothing) {
    for (const Delivery& c : kDeliveries) {
        SCOPED_TRACE(c.name);
        // A server answers every change of the line settings, and a reader may greet.
        FarEndBehaviour behaviour = SlowReader();
        behaviour.answersSettings = true;
        if (c.library.line == RecordingFarEnd::Line::kTcp) {
            behaviour.greeting = Bytes(9, 0x21);
        }
        ExpectDeliveredOnNewPort(c, behaviour);
    }
}

TEST(CloseDelivery, NoticesFromTheFarEndWhileTheRestIsOnItsWayCostNothing) {
    for (const Delivery& c : kDeliveries) {
        SCOPED_TRACE(c.name);
        FarEndBehaviour behaviour = SlowReader();
        behaviour.noticeEvery = std::chrono::milliseconds(20);
        if (c.library.line == RecordingFarEnd::Line::kNetworkSerial) {
            // NOTIFY-MODEMSTATE: DSR and CTS on.
            const std::uint8_t modemState = 0x30;
            t::AppendComPortCommand(behaviour.notice, 7 + t::kServerOffset, {&modemState, 1});
        } else {
            behaviour.notice = Bytes(9, 0x22);
        }
        ExpectDeliveredOnNewPort(c, behaviour);
    }
}

TEST(CloseDelivery, AProgramThatEndsRightAfterTheCloseLetsTheFarEndTakeEverythingFirst) {
    struct Case {
        const char* name;
        RecordingFarEnd::Line line;
        const char* probeLine;
        std::size_t bytesPerTick;
    };
    const Case cases[] = {
        {"network serial port, at 200 KB/s", RecordingFarEnd::Line::kNetworkSerial, "rfc2217",
         k200KBPerSecond},
        {"TCP/IP, at 2 MB/s", RecordingFarEnd::Line::kTcp, "tcp", k2MBPerSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FarEndBehaviour behaviour = SlowReader();
        behaviour.answersSettings = true;
        behaviour.noticeEvery = std::chrono::milliseconds(20);
        behaviour.notice = Bytes(9, 0x24);
        RecordingFarEnd far(c.line, behaviour);
        far.ReadAtMostPerTick(c.bytesPerTick);
        const std::size_t size = c.bytesPerTick == k2MBPerSecond ? k4MB : k64KB;
        ASSERT_TRUE(vorn_test::RunExitProbe(c.probeLine, far.port(), size));
        ExpectDelivered(far, 0, Payload(size));
    }
}

class UsbDeviceClose : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VORN_USB_BUS", bus_.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("VORN_USB_BUS"); }

    vorn_test::TempFolder bus_;
};

// A Unix-domain socket closed with bytes unread tells the device so: once the device has read
// everything it was handed, it sees the connection reset rather than ended.
TEST_F(UsbDeviceClose, TheDeviceReadsEverythingItWasHandedAlsoWhenItsOwnBytesWereNeverRead) {
    constexpr std::uint32_t kId = 0x00000067;
    FarEndBehaviour behaviour;
    behaviour.greeting = Bytes(9, 0x23);
    RecordingFarEnd device(bus_ / maker::UsbDeviceName(kId), behaviour);
    const int handle = QSUSB_OpenDevice(kId);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(QSUSB_SetDevicePara(handle, "Timeout", kLongTimeout), 0);
    device.ReadAtMostPerTick(k2MBPerSecond);
    const Bytes payload = Payload(1024 * 1024);
    ASSERT_EQ(QSUSB_Transmit(handle, QSUSB_INTERFACE_FRAMES, payload.data(),
                             static_cast<int>(payload.size())),
              static_cast<int>(payload.size()));
    ASSERT_EQ(QSUSB_CloseDevice(handle), 0);

    const std::optional<FarEndConnection> ended = device.WhenEnded(0);
    ASSERT_TRUE(ended.has_value()) << "the connection does not end";
    EXPECT_EQ(ended->decoded.data, payload)
        << "of " << payload.size() << " bytes, " << ended->decoded.data.size() << " arrived";
    EXPECT_EQ(ended->end, FarEndConnection::End::kReset);
}

// The simulated reader answers every request of a program that only sends, and so the port
// closes with those answers unread; the device still takes every request it was handed.
TEST_F(UsbDeviceClose, TheSimulatedReaderTakesEveryRequestWhoseAnswerWasNeverRead) {
    constexpr std::uint32_t kId = 0x00000068;
    sim::SimOptions options;
    options.usbBus = bus_.path();
    options.deviceId = kId;
    auto simulator = vorn_test::StartSimulator(options);
    const int handle = QSUSB_OpenDevice(kId);
    ASSERT_GT(handle, 0);
    constexpr int kBatch = 1000;
    Bytes batch;
    for (int i = 0; i < kBatch; ++i) {
        batch.insert(batch.end(), vorn_test::kFarEndRequest.begin(),
                     vorn_test::kFarEndRequest.end());
    }
    const int before = simulator->CommandCount(0x52);
    const auto countReaches = [&](int count) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (simulator->CommandCount(0x52) < count && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return simulator->CommandCount(0x52) == count;
    };
    // Once the reader takes the second batch, it has sent its answers to the first.
    for (int sent = 1; sent <= 3; ++sent) {
        ASSERT_EQ(QSUSB_Transmit(handle, QSUSB_INTERFACE_FRAMES, batch.data(),
                                 static_cast<int>(batch.size())),
                  static_cast<int>(batch.size()));
        if (sent < 3) {
            ASSERT_TRUE(countReaches(before + sent * kBatch));
        }
    }
    ASSERT_EQ(QSUSB_CloseDevice(handle), 0);
    EXPECT_TRUE(countReaches(before + 3 * kBatch))
        << "of " << 3 * kBatch << " requests, the reader took "
        << simulator->CommandCount(0x52) - before;
}

}  // namespace
