// Peers that misbehave on purpose: one that trickles a frame a byte at a time, one that floods
// the line, and a network serial port that never closes a subnegotiation. Every call ends with
// its error in bounded time and the line is usable afterwards.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "maker/common/byte_channel.h"
#include "maker/common/fd_channel.h"
#include "maker/common/frame_codec.h"
#include "maker/common/rfc2217.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace t = maker::rfc2217;

// Hands out `bytes` one at a time, each after `gap` of silence (below the time-out of the
// receive), as a peer does that keeps a frame from ever completing in time.
class TricklingChannel : public maker::ByteChannel {
public:
    TricklingChannel(Bytes bytes, std::chrono::milliseconds gap)
        : bytes_(std::move(bytes)), gap_(gap) {}
    maker::IoResult Write(std::span<const std::uint8_t> bytes,
                          std::chrono::steady_clock::time_point) override {
        return {maker::IoStatus::kOk, bytes.size()};
    }
    std::size_t handedOut() const { return next_; }

protected:
    maker::IoResult ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) override {
        if (next_ == bytes_.size() || std::chrono::milliseconds(timeoutMs) < gap_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return {maker::IoStatus::kOk, 0};
        }
        std::this_thread::sleep_for(gap_);
        buffer[0] = bytes_[next_++];
        return {maker::IoStatus::kOk, 1};
    }
    void DiscardPending() override {}

private:
    Bytes bytes_;
    std::chrono::milliseconds gap_;
    std::size_t next_ = 0;
};

TEST(TricklingPeer, ACallEndsAtItsDeadlineLongBeforeTheFrameWouldBeComplete) {
    struct Case {
        const char* name;
        Bytes frame;
        std::size_t room;  // less than the frame: the rest is drained to keep the line in step
        long baud;
    };
    Bytes standard(0xFE, 0x00);
    standard[0] = 0xFE;
    Bytes advanced(0xFFFF, 0x00);
    advanced[0] = maker::kAdvancedStart;
    advanced[1] = advanced[2] = 0xFF;
    // The advanced frame on a fast line, so that its deadline is short too.
    const Case cases[] = {{"standard frame of 0xFE bytes", standard, 512, 0},
                          {"advanced frame of 0xFFFF bytes", advanced, 512, 10'000'000}};
    constexpr int kTimeoutMs = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A byte every 20 ms: the whole frame would take 5 s and more; the deadline is the
        // time-out plus the frame's time on a fast line.
        TricklingChannel peer(c.frame, std::chrono::milliseconds(20));
        Bytes out(c.room);
        const maker::IoResult result = maker::ReceiveFrame(peer, out, kTimeoutMs, c.baud);
        EXPECT_EQ(result.status, maker::IoStatus::kTimeout);
        EXPECT_LT(peer.handedOut(), c.frame.size() / 2);
    }
}

TEST(TricklingPeer, ARawReceiveEndsAtTheDeadlineOfItsRoom) {
    // Each byte follows within the quiet gap, so only the deadline ends the receive.
    TricklingChannel peer(Bytes(4096, 0x33), std::chrono::milliseconds(20));
    Bytes out(4096);
    const maker::IoResult result = maker::ReceiveRaw(peer, out, 100, 100, 10'000'000);
    EXPECT_EQ(result.status, maker::IoStatus::kOk);
    EXPECT_EQ(result.count, peer.handedOut());
    EXPECT_LT(peer.handedOut(), out.size() / 2);
}

TEST(TricklingPeer, TheDeadlineGrowsWithTheFrameAtTheLinesSpeed) {
    using std::chrono::milliseconds;
    // 11 bits a character: 0xFFFF bytes take 75 s at 9600 baud; twice that is allowed.
    EXPECT_EQ(
        std::chrono::duration_cast<milliseconds>(maker::FrameDeadlineAllowance(3000, 0xFFFF, 9600)),
        milliseconds(3000 + 2 * 0xFFFF * 11 * 1000 / 9600));
    // A line without a speed of its own counts as 115200 baud.
    EXPECT_EQ(maker::FrameDeadlineAllowance(500, 1152, 0),
              maker::FrameDeadlineAllowance(500, 1152, 115200));
    EXPECT_EQ(maker::FrameDeadlineAllowance(500, 0, 9600), milliseconds(500));
}

// A peer that writes as fast as it can, until the test ends it.
class FloodingPeer {
public:
    explicit FloodingPeer(int fd)
        : fd_(fd), writer_([this] {
              const Bytes chunk(4096, 0x55);
              while (!stop_ && ::send(fd_, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
              }
          }) {}
    ~FloodingPeer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        writer_.join();
        ::close(fd_);
    }

private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

TEST(FloodingPeer, DiscardingPendingInputEndsWhileThePeerGoesOnSending) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    maker::SocketChannel line(fds[0]);
    FloodingPeer peer(fds[1]);
    std::vector<std::uint8_t> first(1);
    ASSERT_EQ(line.Read(first, 10000).count, 1u);  // the flood has begun
    line.DiscardInput();                           // returns: that is the test
    // The line still reads what comes.
    EXPECT_EQ(line.Read(first, 10000).status, maker::IoStatus::kOk);
}

TEST(DiscardBudget, EndsAtItsByteBound) {
    maker::DiscardBudget budget;
    EXPECT_TRUE(budget.Spend(maker::DiscardBudget::kMaxBytes - 1));
    EXPECT_FALSE(budget.Spend(1));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(Rfc2217Decoder, GivesUpAnUnterminatedSubnegotiationAndDeliversTheAnswerAfterIt) {
    Bytes answer;
    maker::AppendFrame(answer, maker::FrameFormat::kStandard, 0x00, 0x52, Bytes{0x00, 0x05});
    struct Case {
        const char* name;
        Bytes unterminated;
    };
    const Case cases[] = {
        {"baud rate answer without IAC SE",
         {t::kIac, t::kSb, t::kOptionComPort, t::kSetBaudRate + t::kServerOffset, 0, 0, 0x96, 0}},
        {"parity answer without IAC SE",
         {t::kIac, t::kSb, t::kOptionComPort, t::kSetParity + t::kServerOffset, 3}},
        {"flow control suspend without IAC SE",
         {t::kIac, t::kSb, t::kOptionComPort, t::kFlowControlSuspend + t::kServerOffset}},
        {"signature longer than any subnegotiation",
         Concat({{t::kIac, t::kSb, t::kOptionComPort, t::kSignature + t::kServerOffset},
                 Bytes(t::Decoder::kMaxSubnegotiation - 1, 'x')})},
        {"other option longer than any subnegotiation",
         Concat({{t::kIac, t::kSb, 24}, Bytes(t::Decoder::kMaxSubnegotiation, 'y')})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t::Decoder decoder;
        Bytes data;
        std::vector<t::Command> commands;
        decoder.Feed(Concat({c.unterminated, answer}), data, commands);
        EXPECT_EQ(data, answer);
        EXPECT_TRUE(commands.empty());
        // The decoder is in step again: a complete command and data decode as ever.
        data.clear();
        Bytes next;
        t::AppendBaudRateCommand(next, t::kSetBaudRate + t::kServerOffset, 38400);
        next.insert(next.end(), answer.begin(), answer.end());
        decoder.Feed(next, data, commands);
        EXPECT_EQ(data, answer);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].value, (Bytes{t::kSetBaudRate + t::kServerOffset, 0, 0, 0x96, 0}));
    }
}

TEST(Rfc2217Decoder, KeepsCompleteSubnegotiationsWithEscapedBytes) {
    t::Decoder decoder;
    Bytes data;
    std::vector<t::Command> commands;
    Bytes stream;
    t::AppendBaudRateCommand(stream, t::kSetBaudRate + t::kServerOffset, 0xFF00FF);
    stream.push_back(0x42);
    // Fed a byte at a time, as a slow network hands it over.
    for (const std::uint8_t byte : stream) {
        decoder.Feed({&byte, 1}, data, commands);
    }
    EXPECT_EQ(data, Bytes{0x42});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].value, (Bytes{t::kSetBaudRate + t::kServerOffset, 0, 0xFF, 0, 0xFF}));
}

}  // namespace
