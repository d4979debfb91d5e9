// A far end of the serial library's network serial ports (RFC 2217) or of the TCP/IP library,
// on the loopback address, or a device of the simulated USB bus: it serves each connection on a
// thread of its own, decodes what arrives (Telnet units on a network serial port, else plain
// bytes), records it per connection with how the connection ended (closed in order by its peer, or
// reset), answers kFarEndRequest once the data of a connection ends with it, and can stop reading
// and read again, as a server whose reader or serial line stalls, or read slowly. As
// FarEndBehaviour asks, it also sends what a program that only sends never reads: answers to the
// settings, a greeting, notices. Thread-safety: the members are called from the test's thread; the
// connection threads share the records under one lock.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "maker/common/frame_codec.h"
#include "maker/common/rfc2217.h"
#include "sim/socket_server.h"
#include "tests/maker/far_end_request.h"

namespace vorn_test {

// What a connection brought: the data, and on a network serial port the COM-PORT-OPTION
// commands (the command byte and its value).
struct Decoded {
    std::vector<std::uint8_t> data;
    std::vector<std::vector<std::uint8_t>> commands;
};

// What a far end sends besides its answers to kFarEndRequest; nothing by default.
struct FarEndBehaviour {
    // On a network serial port: answers every COM-PORT-OPTION command, as a server does.
    bool answersSettings = false;
    // Sent as each connection opens.
    std::vector<std::uint8_t> greeting;
    // Sent this often while the far end reads (0: never).
    std::chrono::milliseconds noticeEvery{0};
    std::vector<std::uint8_t> notice;
    // The receive buffer of each connection (0: the kernel's own), so that what the far end has
    // not read yet waits on the sender's side.
    int receiveBuffer = 0;
    // Once a connection has brought this many bytes, the far end stops reading it for
    // `pauseFor`, once (0: never), as a server whose line stalls for a moment.
    std::size_t pauseAfter = 0;
    std::chrono::milliseconds pauseFor{0};
    // A far end that does not read starts to read again, on every connection, as soon as it
    // accepts a new one: as a server that serves the old connection on once a client comes back.
    bool readsAgainOnAccept = false;
    // The largest segment the far end takes (0: the loopback's own, 64 KB), as over a real link
    // (1448 bytes over Ethernet with time stamps): its window then opens a segment at a time.
    int segmentSize = 0;
};

struct FarEndConnection {
    enum class End { kOpen, kOrderly, kReset, kError };
    Decoded decoded;
    std::size_t received = 0;  // the bytes that came off the network
    End end = End::kOpen;
};

class RecordingFarEnd {
public:
    // kUsb: a device on the simulated USB bus, which takes plain bytes as TCP/IP does.
    enum class Line { kNetworkSerial, kTcp, kUsb };

    explicit RecordingFarEnd(Line line = Line::kNetworkSerial, FarEndBehaviour behaviour = {})
        : line_(line),
          behaviour_(std::move(behaviour)),
          stopped_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        EXPECT_GE(stopped_, 0);
        EXPECT_EQ(server_.ListenTcp("127.0.0.1", 0), 0);
        Start();
    }
    // A device of the simulated USB bus, listening at `socketPath`.
    RecordingFarEnd(const std::string& socketPath, FarEndBehaviour behaviour)
        : line_(Line::kUsb),
          behaviour_(std::move(behaviour)),
          stopped_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        EXPECT_GE(stopped_, 0);
        EXPECT_EQ(server_.ListenUnix(socketPath), 0);
        Start();
    }
    ~RecordingFarEnd() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        server_.Stop();
        ::close(stopped_);
    }
    RecordingFarEnd(const RecordingFarEnd&) = delete;
    RecordingFarEnd& operator=(const RecordingFarEnd&) = delete;

    std::string path() const { return "rfc2217://127.0.0.1:" + std::to_string(port()); }
    int port() const { return server_.port(); }

    // No connection reads any more once this returns; one accepted later does not start to.
    void StopReading() {
        std::unique_lock lock(mutex_);
        reading_ = false;
        const std::uint64_t one = 1;
        EXPECT_EQ(::write(stopped_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
        changed_.wait(lock, [this] { return parked_ == serving_; });
    }
    void ReadAgain() {
        {
            std::lock_guard lock(mutex_);
            Resume();
        }
        changed_.notify_all();
    }

    // From now on each connection reads at most `bytes` every kTick, and then waits for the
    // next tick; 0 reads as fast as bytes come. A slower machine only reads slower.
    static constexpr std::chrono::milliseconds kTick{10};
    void ReadAtMostPerTick(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        bytesPerTick_ = bytes;
    }

    // Forgets what the latest connection decoded so far.
    void Forget() {
        std::lock_guard lock(mutex_);
        if (!connections_.empty()) {
            connections_.back().record.decoded = {};
        }
    }

    // What connection `index` (in the order they came) has brought so far.
    FarEndConnection Now(std::size_t index) {
        std::lock_guard lock(mutex_);
        return index < connections_.size() ? connections_[index].record : FarEndConnection{};
    }

    // Connection `index` once it has ended (at most `within`).
    std::optional<FarEndConnection> WhenEnded(
        std::size_t index, std::chrono::seconds within = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        const bool ended = changed_.wait_for(lock, within, [&] {
            return index < connections_.size() &&
                   connections_[index].record.end != FarEndConnection::End::kOpen;
        });
        return ended ? std::optional(connections_[index].record) : std::nullopt;
    }

    // How far a connection has come.
    struct Progress {
        std::size_t received;
        FarEndConnection::End end;
    };
    // Waits (at most `within`) until `done` holds for the progress of the connections so far,
    // which it is given in the order they came; true when it did.
    template <typename Done>
    bool WaitUntil(Done done, std::chrono::seconds within = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        std::vector<Progress> progress;
        return changed_.wait_for(lock, within, [&] {
            progress.clear();
            for (const Connection& connection : connections_) {
                progress.push_back({connection.record.received, connection.record.end});
            }
            return done(std::as_const(progress));
        });
    }

    // While the far end does not read: waits (at most 20 s) until connection `index` has been
    // reset by its peer, and tells how many bytes it holds unread then, which is all it can
    // still bring. Nullopt when no reset came.
    std::optional<std::size_t> UnreadOnceReset(std::size_t index) {
        int fd = -1;
        {
            std::lock_guard lock(mutex_);
            EXPECT_FALSE(reading_);
            if (index < connections_.size()) {
                fd = connections_[index].fd;
            }
        }
        // Without reading, an orderly end cannot come before the bytes on their way; a reset
        // is seen at once.
        pollfd p{fd, 0, 0};
        if (fd < 0 || ::poll(&p, 1, 20'000) != 1 || (p.revents & POLLERR) == 0) {
            return std::nullopt;
        }
        int unread = 0;
        return ::ioctl(fd, FIONREAD, &unread) == 0 ? std::optional<std::size_t>(unread)
                                                   : std::nullopt;
    }

private:
    struct Connection {
        int fd;
        FarEndConnection record;
    };

    void Start() {
        // Set on the listening socket, the buffer is the one each connection starts with and
        // announces its window from.
        if (behaviour_.receiveBuffer > 0) {
            EXPECT_EQ(::setsockopt(server_.listenFd(), SOL_SOCKET, SO_RCVBUF,
                                   &behaviour_.receiveBuffer, sizeof behaviour_.receiveBuffer),
                      0);
        }
        // Set on the listening socket, it is the segment size each connection announces.
        if (behaviour_.segmentSize > 0) {
            EXPECT_EQ(::setsockopt(server_.listenFd(), IPPROTO_TCP, TCP_MAXSEG,
                                   &behaviour_.segmentSize, sizeof behaviour_.segmentSize),
                      0);
        }
        server_.Start([this](int fd) { Serve(fd); });
    }

    // Under the lock.
    void Resume() {
        reading_ = true;
        std::uint64_t count = 0;
        EXPECT_EQ(::read(stopped_, &count, sizeof count), static_cast<ssize_t>(sizeof count));
    }

    void ReadAgainIfStopped() {
        {
            std::lock_guard lock(mutex_);
            if (reading_) {
                return;
            }
            Resume();
        }
        changed_.notify_all();
    }

    // Waits while the far end does not read; true once it stops altogether.
    bool WaitWhileNotReading() {
        std::unique_lock lock(mutex_);
        if (!reading_ && !stopping_) {
            ++parked_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return reading_ || stopping_; });
            --parked_;
        }
        return stopping_;
    }

    void Serve(int fd) {
        std::size_t index;
        {
            std::lock_guard lock(mutex_);
            index = connections_.size();
            connections_.push_back({fd, {}});
            ++serving_;
        }
        changed_.notify_all();
        if (behaviour_.readsAgainOnAccept && index > 0) {
            ReadAgainIfStopped();
        }
        using Clock = std::chrono::steady_clock;
        bool reset = !Send(fd, behaviour_.greeting);
        maker::rfc2217::Decoder decoder;
        std::vector<std::uint8_t> buffer(65536);
        FarEndConnection::End end;
        Clock::time_point nextNotice = Clock::now() + behaviour_.noticeEvery;
        bool paused = false;
        for (;;) {
            const bool stopping = WaitWhileNotReading();
            int waitMs = -1;
            if (behaviour_.noticeEvery.count() > 0) {
                if (Clock::now() >= nextNotice) {
                    reset = !Send(fd, behaviour_.notice) || reset;
                    nextNotice = Clock::now() + behaviour_.noticeEvery;
                }
                waitMs = static_cast<int>(std::max<long long>(
                    std::chrono::ceil<std::chrono::milliseconds>(nextNotice - Clock::now()).count(),
                    0));
            }
            // Stopping to read is seen also while waiting for bytes.
            pollfd p[2] = {{fd, POLLIN, 0}, {stopping ? -1 : stopped_, POLLIN, 0}};
            if (::poll(p, 2, waitMs) < 0 && errno != EINTR) {
                end = FarEndConnection::End::kError;
                break;
            }
            if ((p[1].revents & POLLIN) != 0 || p[0].revents == 0) {
                continue;
            }
            const std::size_t perTick = BytesPerTick();
            const std::size_t room = perTick > 0 ? std::min(perTick, buffer.size()) : buffer.size();
            const ssize_t n = ::recv(fd, buffer.data(), room, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (n <= 0) {
                end = n == 0 && !reset                ? FarEndConnection::End::kOrderly
                      : n == 0 || errno == ECONNRESET ? FarEndConnection::End::kReset
                                                      : FarEndConnection::End::kError;
                break;
            }
            reset =
                !Send(fd, Record(index, decoder, {buffer.data(), static_cast<std::size_t>(n)})) ||
                reset;
            changed_.notify_all();
            if (!paused && behaviour_.pauseFor.count() > 0 &&
                Received(index) >= behaviour_.pauseAfter) {
                paused = true;
                std::this_thread::sleep_for(behaviour_.pauseFor);
            }
            if (perTick > 0) {
                std::this_thread::sleep_for(kTick);
            }
        }
        {
            std::lock_guard lock(mutex_);
            connections_[index].record.end = end;
            connections_[index].fd = -1;
            --serving_;
        }
        changed_.notify_all();
    }

    std::size_t Received(std::size_t index) {
        std::lock_guard lock(mutex_);
        return connections_[index].record.received;
    }

    std::size_t BytesPerTick() {
        std::lock_guard lock(mutex_);
        return bytesPerTick_;
    }

    // Sends `bytes`; false when the connection turned out to be reset (a send may be the first
    // to hear of it, and the receives after it then find the connection ended).
    static bool Send(int fd, const std::vector<std::uint8_t>& bytes) {
        return bytes.empty() || ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0 ||
               errno != ECONNRESET;
    }

    // Records what came; returns what goes back: the answers to the settings, as the far end
    // gives them, and the answer to the request once the data end with it.
    std::vector<std::uint8_t> Record(std::size_t index, maker::rfc2217::Decoder& decoder,
                                     std::span<const std::uint8_t> bytes) {
        namespace t = maker::rfc2217;
        std::vector<std::uint8_t> data;
        std::vector<t::Command> commands;
        if (line_ == Line::kNetworkSerial) {
            decoder.Feed(bytes, data, commands);
        } else {
            data.assign(bytes.begin(), bytes.end());
        }
        std::vector<std::uint8_t> reply;
        std::lock_guard lock(mutex_);
        FarEndConnection& record = connections_[index].record;
        record.received += bytes.size();
        record.decoded.data.insert(record.decoded.data.end(), data.begin(), data.end());
        for (const t::Command& command : commands) {
            if (command.verb == t::kSb && command.option == t::kOptionComPort) {
                record.decoded.commands.push_back(command.value);
                if (behaviour_.answersSettings && !command.value.empty()) {
                    t::AppendComPortCommand(
                        reply, static_cast<std::uint8_t>(command.value[0] + t::kServerOffset),
                        std::span(command.value).subspan(1));
                }
            }
        }
        const std::vector<std::uint8_t>& all = record.decoded.data;
        if (!data.empty() && all.size() >= kFarEndRequest.size() &&
            std::equal(kFarEndRequest.begin(), kFarEndRequest.end(),
                       all.end() - static_cast<long>(kFarEndRequest.size()))) {
            if (line_ == Line::kNetworkSerial) {
                t::AppendEscaped(reply, FarEndAnswer());
            } else {
                const std::vector<std::uint8_t> answer = FarEndAnswer();
                reply.insert(reply.end(), answer.begin(), answer.end());
            }
        }
        return reply;
    }

    const Line line_;
    const FarEndBehaviour behaviour_;
    const int stopped_;  // readable while the far end does not read
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reading_ = true;
    bool stopping_ = false;
    int serving_ = 0;  // connections whose thread serves them
    int parked_ = 0;   // of them, those that wait to read again
    std::size_t bytesPerTick_ = 0;
    std::vector<Connection> connections_;
    sim::SocketServer server_;  // last: its connection threads use the members above
};

// The far end's first connection, cut by a reset, brought at most `heldAtMost` bytes after its
// first `before`: no more than the far end's own socket held when the reset came.
inline void ExpectTheFirstConnectionResetBringingAtMost(RecordingFarEnd& far, std::size_t before,
                                                        std::size_t heldAtMost) {
    const std::optional<FarEndConnection> old = far.WhenEnded(0);
    ASSERT_TRUE(old.has_value()) << "the old connection does not end";
    EXPECT_EQ(old->end, FarEndConnection::End::kReset);
    const std::size_t broughtAfterStall = old->received - before;
    EXPECT_LE(broughtAfterStall, heldAtMost) << "the old connection brought " << broughtAfterStall
                                             << " bytes once the far end read again";
}

}  // namespace vorn_test
