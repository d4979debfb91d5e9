// The notification listener under load: readers send real notifications over TCP/IP while other
// peers connect, chatter and flood. Every notification that reached the listener must come to
// the callback, a reader's connection must not lose its place to peers that never delivered a
// notification, and a flood of bad frames must not flood the protocol log.
//
// The tests hold the listener's thread inside a callback (CallbackGate) while the peers act, so
// that everything they do is waiting for the listener's next turn at once: the order of events
// is fixed by the test, not by the speed of the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "maker/common/frame_codec.h"
#include "reader/qsvrx.h"
#include "tests/maker/listener_peer.h"
#include "tests/maker/sim_fixture.h"
#include "tests/maker/task_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using maker::FrameFormat;
using vorn_test::NotificationFrame;
using Peer = vorn_test::ListenerPeer;
using vorn_test::TaskCall;
using vorn_test::TaskRecorder;

// Holds the listener's thread inside the callback of one call (counted from 0) until the test
// releases it.
class CallbackGate {
public:
    // Holds the call numbered `call`; set before that call can come.
    void HoldAt(std::size_t call) {
        std::lock_guard lock(mutex_);
        holdAt_ = call;
    }
    // Runs inside each callback.
    void Pass() {
        std::unique_lock lock(mutex_);
        if (calls_++ != holdAt_) {
            return;
        }
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
    }
    // True once the listener is held (the wait only bounds a failing test).
    bool WaitHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, vorn_test::kPeerWaitBound, [this] { return held_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Holds nothing from now on.
    void Open() {
        HoldAt(kNever);
        Release();
    }

private:
    static constexpr std::size_t kNever = ~std::size_t{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t calls_ = 0;
    std::size_t holdAt_ = kNever;
    bool held_ = false;
};

std::uint32_t Word(const Bytes& data, std::size_t at) {
    return static_cast<std::uint32_t>(data.at(at) << 24 | data.at(at + 1) << 16 |
                                      data.at(at + 2) << 8 | data.at(at + 3));
}

// Round `n` of a reader of the tests' own: an input event in the standard frame and a status
// report, carrying n, in the advanced one.
Bytes ReaderRound(std::uint8_t n) {
    Bytes round = NotificationFrame(0x74, {0x00, n});
    Bytes report(18, 0x00);
    report[4] = n;
    const Bytes status = NotificationFrame(0x77, report, FrameFormat::kAdvanced);
    round.insert(round.end(), status.begin(), status.end());
    return round;
}

Bytes WithWrongCheckBytes(Bytes frame) {
    frame.back() ^= 0x5A;
    return frame;
}

std::vector<const Peer*> Watched(const Peer& reader,
                                 const std::vector<std::unique_ptr<Peer>>& others) {
    std::vector<const Peer*> watched{&reader};
    for (const auto& other : others) {
        watched.push_back(other.get());
    }
    return watched;
}

class ListenerUnderLoad : public ::testing::Test {
protected:
    void SetUp() override {
        recorder_.OnCall([this](const TaskCall&) { gate_.Pass(); });
        // No allowed sender: every peer is as welcome as a reader.
        ASSERT_EQ(QSVRX_StartNotifyTask(reader_, "127.0.0.1", 0, nullptr, 0,
                                        &TaskRecorder::Callback, &recorder_),
                  0);
        port_ = QSVRX_GetNotifyPort(reader_);
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        gate_.Open();  // a test that failed may have left the listener held
        QSVRX_CancelTask(reader_);
    }

    vorn_test::ReaderHandle reader_;
    TaskRecorder recorder_;
    CallbackGate gate_;
    int port_ = 0;
};

// The simulated reader keeps one connection and sends a round of five notifications at a time.
// Eight idle peers hold every place before it comes, and twelve more connect right behind each
// round while the listener is still busy with the round before.
TEST_F(ListenerUnderLoad, EveryRoundArrivesWhileIdlePeersHoldThePlacesAndMoreConnectBehindIt) {
    constexpr std::size_t kPerRound = 5;
    constexpr std::uint32_t kRounds = 6;
    constexpr int kIdle = 8;
    constexpr int kConnectsBehind = 12;
    std::vector<std::unique_ptr<Peer>> others;
    for (int i = 0; i < kIdle; ++i) {
        others.push_back(std::make_unique<Peer>(port_));
    }
    auto options = vorn_test::TcpOptions();
    options.tags.push_back(*sim::ParseTag("iso15693:E0040100000000A1"));
    const auto simulator = vorn_test::StartSimulator(options);
    simulator->NotifyTo("127.0.0.1", port_);
    gate_.HoldAt(kPerRound - 1);
    ASSERT_EQ(simulator->Notify(), "");
    for (std::uint32_t round = 2; round <= kRounds; ++round) {
        ASSERT_TRUE(gate_.WaitHeld()) << "round " << round - 1 << " did not arrive in full";
        ASSERT_EQ(simulator->Notify(), "");
        for (auto& peer : Peer::Burst(port_, kConnectsBehind)) {
            others.push_back(std::move(peer));
        }
        if (round < kRounds) {
            gate_.HoldAt(round * kPerRound - 1);
        }
        gate_.Release();
    }

    const auto calls = recorder_.WaitFor(kRounds * kPerRound);
    ASSERT_EQ(calls.size(), kRounds * kPerRound);
    const std::uint8_t kinds[kPerRound] = {0x22, 0x74, 0x6E, 0x6E, 0x77};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].controlByte, kinds[i % kPerRound]);
        EXPECT_EQ(calls[i].status, 0x00);
        // The reader's connection was never closed to make room.
        EXPECT_EQ(calls[i].senderPort, calls[0].senderPort);
        if (calls[i].controlByte == 0x77) {
            EXPECT_EQ(Word(calls[i].data, 0), i / kPerRound + 1);  // the round's number
        }
    }
}

// Peers that never delivered a notification, whatever they send, give up their places before a
// reader that did, however long the reader has been quiet.
struct OtherPeers {
    const char* name;
    Bytes chatter;  // what each of them sends before each newcomer connects
};

void PrintTo(const OtherPeers& peers, std::ostream* out) {
    *out << peers.name;
}

class ListenerMakingRoom : public ListenerUnderLoad,
                           public ::testing::WithParamInterface<OtherPeers> {};

TEST_P(ListenerMakingRoom, AReaderKeepsItsPlaceAgainstPeersThatNeverDeliveredANotification) {
    constexpr std::uint8_t kRounds = 6;
    Peer reader(port_);
    reader.Send(ReaderRound(1));
    recorder_.WaitFor(2);
    // The other places fill after the reader was last heard.
    std::vector<std::unique_ptr<Peer>> others;
    for (int i = 1; i < QSVRX_MAX_NOTIFY_CONNECTIONS; ++i) {
        others.push_back(std::make_unique<Peer>(port_));
    }
    for (std::uint8_t round = 2; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        for (const auto& other : others) {
            other->Send(GetParam().chatter);
        }
        others.push_back(std::make_unique<Peer>(port_));  // one more than there are places
        const auto closed = Peer::WaitForClosed(Watched(reader, others));
        ASSERT_TRUE(closed.has_value()) << "no connection was closed for the newcomer";
        ASSERT_NE(*closed, 0u) << "the reader's connection was closed for the newcomer";
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(*closed - 1));
        reader.Send(ReaderRound(round));
        ASSERT_EQ(recorder_.WaitFor(2u * round).size(), 2u * round);
    }
    const auto calls = recorder_.calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].senderPort, reader.localPort());
        EXPECT_EQ(calls[i].controlByte, i % 2 == 0 ? 0x74 : 0x77);
        EXPECT_EQ(calls[i].data.at(i % 2 == 0 ? 0 : 3), i / 2 + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, ListenerMakingRoom,
    ::testing::Values(OtherPeers{"idle", {}}, OtherPeers{"stray_bytes", {0x00}},
                      OtherPeers{"frames_with_wrong_check_bytes",
                                 WithWrongCheckBytes(NotificationFrame(0x77, Bytes(18, 0x00)))},
                      OtherPeers{"requests_instead_of_notifications",
                                 NotificationFrame(0x52, {0x00}, FrameFormat::kAdvanced)}),
    [](const ::testing::TestParamInfo<OtherPeers>& info) { return info.param.name; });

// Every place is held by a reader that delivered a notification. The one quiet longest speaks
// again while the listener is busy, and a newcomer connects right behind it: the listener hears
// the reader before it makes room, so the reader quiet longest is now the next one.
TEST_F(ListenerUnderLoad, AReaderHeardInTheSameTurnAsANewcomerKeepsItsPlace) {
    const Bytes frame = NotificationFrame(0x74, {0x00, 0x01});
    std::vector<std::unique_ptr<Peer>> readers;
    for (int i = 0; i < QSVRX_MAX_NOTIFY_CONNECTIONS; ++i) {
        readers.push_back(std::make_unique<Peer>(port_));
        readers.back()->Send(frame);
        recorder_.WaitFor(readers.size());  // heard in this order
    }
    gate_.HoldAt(QSVRX_MAX_NOTIFY_CONNECTIONS);
    readers.back()->Send(frame);
    ASSERT_TRUE(gate_.WaitHeld());
    readers.front()->Send(frame);
    Peer newcomer(port_);
    gate_.Release();

    std::vector<const Peer*> watched;
    for (const auto& reader : readers) {
        watched.push_back(reader.get());
    }
    EXPECT_EQ(Peer::WaitForClosed(watched), 1u);
    readers.front()->Send(frame);
    const auto calls = recorder_.WaitFor(QSVRX_MAX_NOTIFY_CONNECTIONS + 3);
    ASSERT_EQ(calls.size(), QSVRX_MAX_NOTIFY_CONNECTIONS + 3u);
    EXPECT_EQ(calls[QSVRX_MAX_NOTIFY_CONNECTIONS + 1].senderPort, readers.front()->localPort());
    EXPECT_EQ(calls[QSVRX_MAX_NOTIFY_CONNECTIONS + 2].senderPort, readers.front()->localPort());
}

// Many readers connect at once while the listener is busy, and each sends its notification
// right away: their connects fit into the listener's backlog, and every notification arrives,
// also from the readers whose connections are closed again to make room for the next ones.
TEST_F(ListenerUnderLoad, ABurstOfReadersThatConnectWhileTheListenerIsBusyIsHeardInFull) {
    constexpr int kBurst = 40;
    Peer first(port_);
    gate_.HoldAt(0);
    first.Send(NotificationFrame(0x74, {0x00, 0xFF}));
    ASSERT_TRUE(gate_.WaitHeld());
    const auto burst = Peer::Burst(port_, kBurst);
    for (int i = 0; i < kBurst; ++i) {
        burst[i]->Send(
            NotificationFrame(0x74, {0x00, static_cast<std::uint8_t>(i)},
                              i % 2 == 0 ? FrameFormat::kStandard : FrameFormat::kAdvanced));
    }
    gate_.Open();

    const auto calls = recorder_.WaitFor(kBurst + 1);
    ASSERT_EQ(calls.size(), kBurst + 1u);
    for (int i = 0; i < kBurst; ++i) {
        SCOPED_TRACE(i);
        const int port = burst[i]->localPort();
        const auto heard = std::count_if(calls.begin(), calls.end(), [&](const TaskCall& call) {
            return call.senderPort == port && call.data == Bytes{static_cast<std::uint8_t>(i)};
        });
        EXPECT_EQ(heard, 1);
    }
}

// A flood of bad frames adds a few lines to the protocol log, not a line or two per frame: the
// first frame of each fault is logged, and the rest of the run as one line with its count.
TEST_F(ListenerUnderLoad, AFloodOfBadFramesAddsAFewLinesToTheProtocolLog) {
    vorn_test::TempFolder folder;
    const std::string log = folder / "qsvrx_log.txt";
    reader_.LogProtocolTo(log);
    const Bytes good = NotificationFrame(0x74, {0x00, 0x01});
    struct Flood {
        const char* name;
        std::vector<Bytes> pattern;  // sent over and over
        int repeat;
        const char* runLine;  // the run's line, with the peer's address for %s
    };
    const Flood floods[] = {
        {"wrong check bytes, standard frames",
         {WithWrongCheckBytes(NotificationFrame(0x77, {0x00, 0x01}))},
         10000,
         "9999 more frames from %s dropped \\(check bytes wrong: 9999\\)"},
        {"three faults in turn, advanced frames",
         {WithWrongCheckBytes(NotificationFrame(0x22, {0x00}, FrameFormat::kAdvanced)),
          NotificationFrame(0x6E, {}, FrameFormat::kAdvanced),
          NotificationFrame(0x52, {0x00}, FrameFormat::kAdvanced)},
         3000,
         "8997 more frames from %s dropped \\(check bytes wrong: 2999, no status byte: 2999, "
         "not a notification: 2999\\)"},
        {"more than a connection may send without a good frame",
         {WithWrongCheckBytes(NotificationFrame(0x77, {0x00, 0x01}))},
         30000,
         "[0-9]{5} more frames from %s dropped \\(check bytes wrong: [0-9]{5}\\)\n.*%s "
         "closed: it sends no frames"},
    };
    std::size_t heard = 0;
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        const auto before = std::filesystem::file_size(log);
        Bytes stream;
        for (int i = 0; i < flood.repeat; ++i) {
            for (const Bytes& frame : flood.pattern) {
                stream.insert(stream.end(), frame.begin(), frame.end());
            }
        }
        Peer peer(port_);
        peer.Send(stream);
        peer.Send(good);
        if (stream.size() < 128 * 1024) {
            EXPECT_EQ(recorder_.WaitFor(++heard).size(), heard);
        } else {
            EXPECT_TRUE(peer.Closed());
        }
        const auto grown = std::filesystem::file_size(log) - before;
        EXPECT_LT(grown, 2048u) << "for " << stream.size() << " bytes of bad frames";

        const std::string text = vorn_test::ReadFile(log).substr(before);
        const std::string sender = "127\\.0\\.0\\.1:" + std::to_string(peer.localPort());
        std::string line = flood.runLine;
        for (std::size_t at; (at = line.find("%s")) != std::string::npos;) {
            line.replace(at, 2, sender);
        }
        EXPECT_TRUE(std::regex_search(text, std::regex(line))) << text;
    }
}

// A connect flood adds a few lines to the protocol log, not one per connection: the first
// connection closed for each reason is logged, and the rest of the run as one line with its
// count once a reader is heard again. Whatever comes, the reader's own connection stays.
TEST(ListenerConnectFlood, AddsAFewLinesToTheProtocolLog) {
    constexpr int kFlood = 100;
    struct Flood {
        const char* name;
        const char* allowedSender;  // the reader's address
        int idleAfterReader;        // peers that take places before the flood
        const char* firstLine;
        const char* runLine;
    };
    const Flood floods[] = {
        {"strangers refused", "127.0.0.2", 0,
         "notification connection from 127\\.0\\.0\\.1:[0-9]+ refused: not the allowed sender\n",
         "99 more notification connections closed \\(not the allowed sender: 99\\)\n"},
        {"connections closed to make room", nullptr, QSVRX_MAX_NOTIFY_CONNECTIONS - 1,
         "notification connection from 127\\.0\\.0\\.1:[0-9]+ closed: no notification from "
         "it, room for 127\\.0\\.0\\.1:[0-9]+\n",
         "99 more notification connections closed \\(no notification from it: 99\\)\n"},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        vorn_test::TempFolder folder;
        const std::string log = folder / "qsvrx_log.txt";
        TaskRecorder recorder;  // outlives the reader object's task
        vorn_test::ReaderHandle reader;
        reader.LogProtocolTo(log);
        ASSERT_EQ(QSVRX_StartNotifyTask(reader, "127.0.0.1", 0, flood.allowedSender, 0,
                                        &TaskRecorder::Callback, &recorder),
                  0);
        const int port = QSVRX_GetNotifyPort(reader);
        const char* readerAddress = flood.allowedSender ? flood.allowedSender : "127.0.0.1";
        Peer notifier(port, readerAddress);
        const Bytes frame = NotificationFrame(0x74, {0x00, 0x01});
        notifier.Send(frame);
        ASSERT_EQ(recorder.WaitFor(1).size(), 1u);
        std::vector<std::unique_ptr<Peer>> others;
        for (int i = 0; i < flood.idleAfterReader; ++i) {
            others.push_back(std::make_unique<Peer>(port));
        }
        const auto before = std::filesystem::file_size(log);

        for (auto& peer : Peer::Burst(port, kFlood)) {
            others.push_back(std::move(peer));
        }
        for (int closed = 0; closed < kFlood; ++closed) {
            const auto which = Peer::WaitForClosed(Watched(notifier, others));
            ASSERT_TRUE(which.has_value()) << closed << " closed";
            ASSERT_NE(*which, 0u) << "the reader's connection was closed";
            others.erase(others.begin() + static_cast<std::ptrdiff_t>(*which - 1));
        }
        notifier.Send(frame);
        ASSERT_EQ(recorder.WaitFor(2).size(), 2u);

        const std::string text = vorn_test::ReadFile(log).substr(before);
        EXPECT_LT(text.size(), 1024u) << text;
        const std::regex first(flood.firstLine);
        EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), first), {}), 1)
            << text;
        std::smatch run;
        ASSERT_TRUE(std::regex_search(text, run, std::regex(flood.runLine))) << text;
        // The run ends as the reader is heard again.
        EXPECT_LT(text.find(run[0]), text.find("0x74 notification from")) << text;
        ASSERT_EQ(QSVRX_CancelTask(reader), 0);
    }
}

}  // namespace
