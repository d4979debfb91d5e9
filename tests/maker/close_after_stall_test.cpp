// A port closed while its socket still holds bytes of a send that gave up, and opened again at
// once: the old connection is reset as the new one is made, instead of bringing the far end the
// rest of the cut transfer, so that the port starts clean, with a server that takes one client
// at a time as with one that takes several. A close with nothing left unsent stays orderly.
//
// The far end stops reading, frames go out until one gives up, the port closes and opens again
// at once, and then the far end reads again: the old connection brings only what the far end's
// own socket held when the reset came (which no close can take back), and the new connection
// answers as it should. This on a network serial port (RFC 2217) and on a TCP/IP socket.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/maker/call_on_thread.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/socket_port_libraries.h"

namespace {

using Bytes = std::vector<unsigned char>;
using vorn_test::FarEndConnection;
using vorn_test::RecordingFarEnd;

using Library = vorn_test::SocketPortLibrary;
using vorn_test::ExpectAnswer;
using vorn_test::kAnswerTimeout;
const Library& kNetworkSerial = vorn_test::kNetworkSerialLibrary;
const Library& kTcp = vorn_test::kTcpLibrary;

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

// A close from another thread cuts a send that waits on the far end, which stopped reading, the
// port is opened again at once and the far end reads again at once: the old connection is
// reset before the new one is handed back, so that it brings no more than the far end's own
// socket held (which no reset can take back), however quickly the far end reads on. With and
// without a whole send before the cut one; each case many times, since a reset that came late
// would let the far end read on only while it is late. Each case is a test of its own, so that
// the cases run side by side and each fits its time in a ThreadSanitizer tree.
struct ReopenCase {
    const char* name;
    const Library& library;
    const char* baud;
    std::size_t wholeSize;  // of the send before the cut one
};

class CloseAfterStallReopen : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(CloseAfterStallReopen, AReopenResetsTheCutConnectionBeforeTheNewOneIsUsed) {
    const ReopenCase& c = GetParam();
    constexpr int kRounds = 20;
    constexpr int kReceiveBuffer = 16384;
    // What the far end's socket can hold: the kernel doubles the buffer asked for.
    constexpr std::size_t kHeldAtMost = 2 * kReceiveBuffer;
    // More than the sending socket can hold, so that the send waits on the far end.
    const Bytes cut(8 * 1024 * 1024, 0x55);
    const Bytes whole(c.wholeSize, 0x33);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Library& library = c.library;
        vorn_test::FarEndBehaviour behaviour;
        behaviour.receiveBuffer = kReceiveBuffer;
        RecordingFarEnd far(library.line, behaviour);
        const int handle = library.open(far, c.baud);
        ASSERT_GT(handle, 0);
        ExpectAnswer(library, handle);

        far.StopReading();
        const std::size_t takenBeforeStall = far.Now(0).received;
        if (!whole.empty()) {
            ASSERT_EQ(library.transmit(handle, whole), static_cast<int>(whole.size()));
        }
        vorn_test::CallOnThread send([&] { return library.transmit(handle, cut); });
        ASSERT_TRUE(send.WaitsOnFarEnd()) << "the send does not wait";
        ASSERT_EQ(library.close(handle), 0);
        EXPECT_EQ(send.ResultWithin(std::chrono::seconds(20)),
                  library.errorBase - QS_PORT_ERR_CLOSED_DURING_CALL);

        const int again = library.open(far, c.baud);
        far.ReadAgain();
        ASSERT_GT(again, 0);
        ExpectAnswer(library, again);
        EXPECT_EQ(library.close(again), 0);

        vorn_test::ExpectTheFirstConnectionResetBringingAtMost(far, takenBeforeStall, kHeldAtMost);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryLine, CloseAfterStallReopen,
    ::testing::Values(ReopenCase{"NetworkSerial921600WholeSendOf48KBBefore", kNetworkSerial,
                                 "921600", 48 * 1024},
                      ReopenCase{"NetworkSerial921600NothingBefore", kNetworkSerial, "921600", 0},
                      ReopenCase{"TcpWholeSendOf48KBBefore", kTcp, nullptr, 48 * 1024},
                      ReopenCase{"TcpNothingBefore", kTcp, nullptr, 0}),
    [](const ::testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });

}  // namespace
