// A port closed while a send to a far end that stopped reading was cut short, and opened again
// at once, to a far end that serves the old connection on as soon as it accepts the new one.
// The old connection must be reset before the new one is made: the far end accepts the new
// connection while the reopening thread is still in its connect, and a reset that came only
// once the connect had returned would let it read on in the cut transfer meanwhile.
//
// So this program stands in for the C library's connect: a connect to the watched far end holds
// its thread, once the connection is on its way, until the far end has accepted it and either
// the old connection has ended or the far end has read more of it than its own socket could
// hold, as a busy machine may hold a thread right there. Nothing here waits for a time.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/maker/call_on_thread.h"
#include "tests/maker/next_definition.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/socket_port_libraries.h"

namespace {

// What a connect to the watched port does before it returns; nothing while none is set.
class ConnectHold {
public:
    void Set(int port, std::function<void()> hold) {
        std::lock_guard lock(mutex_);
        port_ = port;
        hold_ = std::move(hold);
    }
    void Clear() { Set(0, nullptr); }

    void AfterConnectTo(const sockaddr* address) {
        std::function<void()> hold;
        {
            std::lock_guard lock(mutex_);
            if (address == nullptr || address->sa_family != AF_INET || port_ == 0 ||
                ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port) != port_) {
                return;
            }
            hold = hold_;
        }
        if (hold) {
            hold();
        }
    }

private:
    std::mutex mutex_;
    int port_ = 0;
    std::function<void()> hold_;
};

ConnectHold& Hold() {
    static ConnectHold hold;
    return hold;
}

}  // namespace

extern "C" int connect(int fd, const struct sockaddr* address, socklen_t length) {
    static const auto next =
        vorn_test::NextDefinition<int (*)(int, const struct sockaddr*, socklen_t)>("connect");
    const int result = next(fd, address, length);
    const int error = errno;
    Hold().AfterConnectTo(address);
    errno = error;
    return result;
}

namespace {

using Bytes = std::vector<unsigned char>;
using Library = vorn_test::SocketPortLibrary;
using vorn_test::ExpectAnswer;
using vorn_test::FarEndConnection;
using vorn_test::RecordingFarEnd;

TEST(ReopenDuringConnect, TheFarEndFindsTheCutConnectionResetAsSoonAsItAcceptsTheNewOne) {
    struct Case {
        const char* name;
        const Library& library;
        const char* baud;
        std::size_t wholeSize;  // of the send before the cut one
        bool cutByClose;        // else the cut send gave up for the time-out before the close
    };
    const Library& kNetworkSerial = vorn_test::kNetworkSerialLibrary;
    const Library& kTcp = vorn_test::kTcpLibrary;
    const Case cases[] = {
        {"network serial port, 921600 baud, cut by the close, a whole send of 48 KB before",
         kNetworkSerial, "921600", 48 * 1024, true},
        {"network serial port, 115200 baud, cut by the close", kNetworkSerial, "115200", 0, true},
        {"network serial port, 921600 baud, the send gave up, a whole send of 48 KB before",
         kNetworkSerial, "921600", 48 * 1024, false},
        {"TCP/IP, cut by the close, a whole send of 48 KB before", kTcp, nullptr, 48 * 1024, true},
        {"TCP/IP, cut by the close", kTcp, nullptr, 0, true},
        {"TCP/IP, the send gave up, a whole send of 48 KB before", kTcp, nullptr, 48 * 1024, false},
    };
    constexpr int kReceiveBuffer = 16384;
    // What the far end's socket can hold: the kernel doubles the buffer asked for.
    constexpr std::size_t kHeldAtMost = 2 * kReceiveBuffer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Library& library = c.library;
        vorn_test::FarEndBehaviour behaviour;
        behaviour.receiveBuffer = kReceiveBuffer;
        behaviour.readsAgainOnAccept = true;
        RecordingFarEnd far(library.line, behaviour);
        const int handle = library.open(far, c.baud);
        ASSERT_GT(handle, 0);
        ExpectAnswer(library, handle);

        far.StopReading();
        const std::size_t takenBeforeStall = far.Now(0).received;
        if (c.wholeSize > 0) {
            const Bytes whole(c.wholeSize, 0x33);
            ASSERT_EQ(library.transmit(handle, whole), static_cast<int>(whole.size()));
        }
        if (c.cutByClose) {
            const Bytes cut(8 * 1024 * 1024, 0x55);
            vorn_test::CallOnThread send([&] { return library.transmit(handle, cut); });
            ASSERT_TRUE(send.WaitsOnFarEnd()) << "the send does not wait";
            ASSERT_EQ(library.close(handle), 0);
            EXPECT_EQ(send.ResultWithin(std::chrono::seconds(20)),
                      library.errorBase - QS_PORT_ERR_CLOSED_DURING_CALL);
        } else {
            // Frames, so that a network serial port's allowance for the line stays short.
            ASSERT_EQ(library.setTimeout(handle, "100"), 0);
            const Bytes frame(4097, 0x55);
            int result = 0;
            for (int sent = 0; sent < 20000 && result >= 0; ++sent) {
                result = library.transmit(handle, frame);
            }
            ASSERT_EQ(result, library.errorBase - QS_PORT_ERR_WRITE_TIMEOUT);
            ASSERT_EQ(library.close(handle), 0);
        }

        bool oldOneEnded = false;
        Hold().Set(far.port(), [&] {
            // The far end accepts the new connection and reads on in the old one meanwhile.
            EXPECT_TRUE(far.WaitUntil([&](const std::vector<RecordingFarEnd::Progress>& p) {
                return p.size() >= 2 && (p[0].end != FarEndConnection::End::kOpen ||
                                         p[0].received > takenBeforeStall + kHeldAtMost);
            })) << "the far end did not accept the new connection";
            oldOneEnded = far.Now(0).end != FarEndConnection::End::kOpen;
        });
        const int again = library.open(far, c.baud);
        Hold().Clear();
        ASSERT_GT(again, 0);
        EXPECT_TRUE(oldOneEnded) << "the far end read on in the old connection";
        ExpectAnswer(library, again);
        EXPECT_EQ(library.close(again), 0);

        vorn_test::ExpectTheFirstConnectionResetBringingAtMost(far, takenBeforeStall, kHeldAtMost);
        const std::optional<FarEndConnection> fresh = far.WhenEnded(1);
        ASSERT_TRUE(fresh.has_value()) << "the new connection does not end";
        EXPECT_EQ(fresh->end, FarEndConnection::End::kOrderly);
        EXPECT_EQ(fresh->decoded.data, vorn_test::kFarEndRequest);
    }
}

}  // namespace
