// The notification listener of the reader protocol library: every kind of notification that
// the simulated reader sends over TCP/IP, with the callback's arguments, and peers that send
// what no reader would.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "maker/common/frame_codec.h"
#include "reader/qstcp.h"
#include "reader/qsvrx.h"
#include "tests/maker/listener_peer.h"
#include "tests/maker/sim_fixture.h"
#include "tests/maker/task_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Peer = vorn_test::ListenerPeer;
using vorn_test::TaskCall;
using vorn_test::TaskRecorder;

// Passed as the bus argument of the 0x34 command in the force-trigger test.
constexpr unsigned char kAnyBus = 0xFF;
// The simulator's input byte: a 0x74 notification carries it as its only data byte, and a 0x77
// report ends with it.
constexpr std::uint8_t kInputs = 0x05;
// Two ISO 15693 tags in the field; the 0x22 records are expected in this order.
const char* const kUids[] = {"E0040100000000A1", "E0040100000000B2"};

// Reads a big-endian 32-bit word at offset `at` without bounds checks, so the caller must know
// that four bytes are there; for example, bytes 00 01 00 01 give 0x00010001.
std::uint32_t Word(const Bytes& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at] << 24 | data[at + 1] << 16 | data[at + 2] << 8 |
                                      data[at + 3]);
}

// The serial numbers of the records of a 0x22 notification's data (identifiers only).
std::vector<Bytes> SerialNumbers(const Bytes& data) {
    // The high bit of the first byte picks where the 16-bit record count starts: at offset 2 when
    // it is set, otherwise at offset 1.
    std::size_t at = (data.at(0) & 0x80) != 0 ? 2 : 1;
    const std::size_t count = data.at(at) << 8 | data.at(at + 1);
    at += 2;
    std::vector<Bytes> serials;
    for (std::size_t i = 0; i < count; ++i) {
        // Each record begins with its own 16-bit length, which covers the whole record because
        // `at` advances by it. The serial's length is at offset 4 and the serial itself from
        // offset 5.
        const std::size_t length = data.at(at) << 8 | data.at(at + 1);
        const std::size_t serialLength = data.at(at + 4);
        serials.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at + 5),
                             data.begin() + static_cast<std::ptrdiff_t>(at + 5 + serialLength));
        at += length;
    }
    // The record lengths must land exactly at the end of the data, so leftover bytes fail here;
    // reading past the end makes `at()` throw.
    EXPECT_EQ(at, data.size());
    return serials;
}

class NotificationTask : public ::testing::Test {
protected:
    // TCP simulator options with the known input byte and both tags; a UID that ParseTag rejected
    // would fail on the dereference.
    static sim::SimOptions Options() {
        auto options = vorn_test::TcpOptions();
        options.inputs = kInputs;
        for (const char* uid : kUids) {
            options.tags.push_back(*sim::ParseTag(std::string("iso15693:") + uid));
        }
        return options;
    }
    // Port 0 lets the system pick the listening port, which is then read back for the simulator
    // and the peers to connect to.
    void Listen(const char* allowedSender = "127.0.0.1", int frameTimeoutMs = 0) {
        ASSERT_EQ(QSVRX_StartNotifyTask(reader_, "127.0.0.1", 0, allowedSender, frameTimeoutMs,
                                        &TaskRecorder::Callback, &recorder_),
                  0);
        port_ = QSVRX_GetNotifyPort(reader_);
        ASSERT_GT(port_, 0);
    }
    // TearDown runs before the members are destroyed, so the task is cancelled while recorder_,
    // the callback's user data, still exists.
    void TearDown() override { QSVRX_CancelTask(reader_); }

    vorn_test::ReaderHandle reader_;
    TaskRecorder recorder_;
    int port_ = 0;
};

TEST_F(NotificationTask, EachKindArrivesFromTheSimulatedReaderWithItsSender) {
    Listen();
    const auto simulator = vorn_test::StartSimulator(Options());
    simulator->NotifyTo("127.0.0.1", port_);
    // Notify returns an empty string when a round went out. Two rounds of five notifications give
    // the ten calls awaited below.
    ASSERT_EQ(simulator->Notify(), "");
    ASSERT_EQ(simulator->Notify(), "");
    const auto calls = recorder_.WaitFor(10);
    ASSERT_EQ(calls.size(), 10u);

    // The order of kinds within one round; `i % 5` maps a call of the second round, such as call
    // 7, to kinds[2], 0x6E.
    const std::uint8_t kinds[] = {0x22, 0x74, 0x6E, 0x6E, 0x77};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].reader, reader_.get());
        EXPECT_EQ(calls[i].controlByte, kinds[i % 5]);
        EXPECT_EQ(calls[i].secondArgument, 0);
        EXPECT_EQ(calls[i].status, 0x00);
        EXPECT_EQ(calls[i].sender, "127.0.0.1");
        // Both rounds come over the one connection the reader keeps.
        EXPECT_EQ(calls[i].senderPort, calls[0].senderPort);
    }
    EXPECT_GT(calls[0].senderPort, 0);

    // 0x22: the records of the tags in the field, laid out as the 0x22 answer.
    const auto serials = SerialNumbers(calls[0].data);
    ASSERT_EQ(serials.size(), 2u);
    for (std::size_t i = 0; i < serials.size(); ++i) {
        EXPECT_EQ(serials[i], sim::ParseTag(std::string("iso15693:") + kUids[i])->SerialNumber());
    }
    // 0x74: the input byte.
    EXPECT_EQ(calls[1].data, Bytes{kInputs});
    // 0x6E, short: a mode byte and its 30 data bytes.
    const Bytes& block = calls[2].data;
    // 31 bytes: one mode byte plus its 30 data bytes.
    ASSERT_EQ(block.size(), 31u);
    EXPECT_EQ(block[0], 0x20);
    EXPECT_EQ(std::string(block.begin() + 1, block.begin() + 10), "Update OK");
    // 0x6E, long (an advanced frame): 4 bytes, a count and entries of a mode and 30 bytes.
    const Bytes& all = calls[3].data;
    ASSERT_GT(all.size(), 35u);
    EXPECT_EQ(Word(all, 0), 0x00010001u);
    // Five header bytes, then all[4] entries of 31 bytes each; a count of 2 gives 67 bytes.
    EXPECT_EQ(all.size(), 5u + all[4] * 31u);
    EXPECT_EQ(all[5], 0x01);
    // 0x77: 17 bytes, the round's number first.
    const Bytes& report = calls[4].data;
    ASSERT_EQ(report.size(), 17u);
    EXPECT_EQ(Word(report, 0), 1u);
    // The second word follows the number of tags in the field: two here, and 0 when the field is
    // empty.
    EXPECT_EQ(Word(report, 4), 2u);
    EXPECT_EQ(Word(report, 8), 83u);
    EXPECT_EQ(report[16], kInputs);
    // calls[9] is the 0x77 report of the second round, so its round number is 2.
    EXPECT_EQ(Word(calls[9].data, 0), 2u);
}

// With no tags, the 0x22 notification still arrives, but with status 0x92 and no data.
TEST_F(NotificationTask, ForceNotifyTriggerSendsARoundAndAnEmptyFieldHasNoRecords) {
    Listen();
    auto options = Options();
    options.tags.clear();
    options.notifyHost = "127.0.0.1";
    options.notifyPort = port_;
    const auto simulator = vorn_test::StartSimulator(options);
    // The same reader object commands the reader through its port and hears it on its listener.
    const int socket = QSTCP_Connect("127.0.0.1", simulator->endpoints().tcpPort);
    ASSERT_GT(socket, 0);
    reader_.AttachPort(socket);
    EXPECT_EQ(QSVRX_0x34_ForceNotifyTrigger(reader_, kAnyBus, 0), 0);
    // A forced trigger sends one round, so five calls are expected.
    const auto calls = recorder_.WaitFor(5);
    EXPECT_EQ(calls[0].controlByte, 0x22);
    EXPECT_EQ(calls[0].status, 0x92);
    EXPECT_TRUE(calls[0].data.empty());
    EXPECT_EQ(calls[4].controlByte, 0x77);
    EXPECT_EQ(Word(calls[4].data, 4), 0u);
    QSTCP_DisConnect(socket);
}

TEST_F(NotificationTask, WithAnIntervalTheReaderSendsRoundsOfItsOwn) {
    Listen();
    auto options = Options();
    options.notifyHost = "127.0.0.1";
    options.notifyPort = port_;
    // With an interval, the simulator sends rounds without any Notify call; ten calls span two
    // rounds.
    options.notifyIntervalMs = 10;
    const auto simulator = vorn_test::StartSimulator(options);
    const auto calls = recorder_.WaitFor(10);
    EXPECT_EQ(Word(calls[4].data, 0), 1u);
    EXPECT_EQ(Word(calls[9].data, 0), 2u);
}

TEST(SimulatedNotifications, TheSimulatorTellsWhyARoundDidNotGoOut) {
    const auto simulator = vorn_test::StartSimulator(vorn_test::TcpOptions());
    // With no host configured, Notify reports the reason instead of an empty string.
    EXPECT_EQ(simulator->Notify(), "no host to notify");
    // A port that nobody listens on: one that a listener had a moment ago.
    vorn_test::ReaderHandle reader;
    TaskRecorder recorder;
    ASSERT_EQ(QSVRX_StartNotifyTask(reader, "127.0.0.1", 0, nullptr, 0, &TaskRecorder::Callback,
                                    &recorder),
              0);
    const int port = QSVRX_GetNotifyPort(reader);
    // Cancelling the task frees the port it listened on, so the next round meets a port that
    // nobody listens on.
    ASSERT_EQ(QSVRX_CancelTask(reader), 0);
    simulator->NotifyTo("127.0.0.1", port);
    EXPECT_NE(simulator->Notify().find("cannot connect to 127.0.0.1:"), std::string::npos);
}

TEST_F(NotificationTask, BadFramesAreDroppedAndLoggedAndTheGoodOneAfterThemArrives) {
    vorn_test::TempFolder folder;
    const std::string log = folder / "qsvrx_log.txt";
    reader_.LogProtocolTo(log);
    Listen();
    Bytes corrupt = vorn_test::NotificationFrame(0x77, Bytes(18, 0x11));
    // Flipping bits in the last byte corrupts the check bytes.
    corrupt.back() ^= 0x5A;
    // A 0x22 frame with no data at all has no status byte.
    const Bytes noStatus = vorn_test::NotificationFrame(0x22, {});
    // 0x52 is not one of the notification kinds.
    const Bytes notANotification = vorn_test::NotificationFrame(0x52, {0x00});
    // The status 0x00 comes first, so the callback is expected to receive only 0x03 as data.
    const Bytes good = vorn_test::NotificationFrame(0x74, {0x00, 0x03});
    Bytes stream = {0x00, 0x01, 0x03};  // bytes that start no frame
    // std::as_const makes the first pointer const, so every element of the initializer list has
    // the same type.
    for (const Bytes* part : {&std::as_const(corrupt), &noStatus, &notANotification, &good}) {
        stream.insert(stream.end(), part->begin(), part->end());
    }
    Peer peer(port_);
    peer.Send(stream);
    // Only the good frame reaches the callback; the bad ones are expected only in the log.
    const auto calls = recorder_.WaitFor(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].controlByte, 0x74);
    EXPECT_EQ(calls[0].data, Bytes{0x03});

    const std::string text = vorn_test::ReadFile(log);
    for (const char* line :
         {"dropped: check bytes wrong", "dropped: no status byte", "dropped: not a notification",
          "0x74 notification from 127.0.0.1:", "RX 07 00 74 00 03"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST_F(NotificationTask, PeersThatNeverCompleteAFrameAreClosed) {
    // Sets a 200 ms frame timeout, so the peers that never complete a frame are closed.
    Listen("127.0.0.1", 200);
    const Bytes whole = vorn_test::NotificationFrame(0x77, Bytes(18, 0x00));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"a frame cut short", Bytes(whole.begin(), whole.begin() + 10)},
        {"an advanced frame of the largest length, barely begun", {0x02, 0xFF, 0xFF, 0x00, 0x77}},
        {"bytes that never start a frame, beyond any frame's length", Bytes(200 * 1024, 0x00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer(port_);
        peer.Send(c.bytes);
        // The listener must end each connection itself, because none of these byte streams
        // completes a frame.
        EXPECT_TRUE(peer.Closed());
    }
    // None of them reached the callback, and a reader that behaves is heard as before.
    Peer reader(port_);
    reader.Send(whole);
    const auto calls = recorder_.WaitFor(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].controlByte, 0x77);
}

TEST_F(NotificationTask, OnlyTheAllowedSenderIsHeard) {
    Listen("127.0.0.2");
    const Bytes frame = vorn_test::NotificationFrame(0x77, Bytes(18, 0x00));
    Peer stranger(port_, "127.0.0.1");
    stranger.Send(frame);
    EXPECT_TRUE(stranger.Closed());
    Peer reader(port_, "127.0.0.2");
    reader.Send(frame);
    const auto calls = recorder_.WaitFor(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sender, "127.0.0.2");
}

TEST_F(NotificationTask, BeyondTheLimitTheConnectionQuietLongestMakesRoom) {
    Listen();
    const Bytes frame = vorn_test::NotificationFrame(0x74, {0x00, 0x01});
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < QSVRX_MAX_NOTIFY_CONNECTIONS; ++i) {
        peers.push_back(std::make_unique<Peer>(port_));
        peers.back()->Send(frame);
        // Waiting for each call before opening the next connection fixes the order of last
        // activity, from peers[0] through the last peer.
        recorder_.WaitFor(peers.size());  // heard in this order
    }
    // The first one is heard again: the second is now the one quiet longest.
    peers.front()->Send(frame);
    // peers[0] has just been heard again, so peers[1] is now the connection that has been quiet
    // longest.
    recorder_.WaitFor(QSVRX_MAX_NOTIFY_CONNECTIONS + 1);
    Peer newcomer(port_);
    newcomer.Send(frame);
    // The newcomer is still heard at the limit, raising the total to the limit plus two.
    EXPECT_EQ(recorder_.WaitFor(QSVRX_MAX_NOTIFY_CONNECTIONS + 2).size(),
              QSVRX_MAX_NOTIFY_CONNECTIONS + 2u);
    // Room for the newcomer was made by closing peers[1].
    EXPECT_TRUE(peers[1]->Closed());
    peers.front()->Send(frame);
    peers.back()->Send(frame);
    // Both the first and the last peer are still open, so their two frames raise the total to the
    // limit plus four.
    EXPECT_EQ(recorder_.WaitFor(QSVRX_MAX_NOTIFY_CONNECTIONS + 4).size(),
              QSVRX_MAX_NOTIFY_CONNECTIONS + 4u);
}

}  // namespace
