#include "maker/qsvrx/notification_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <tuple>
#include <vector>

#include "maker/common/byte_channel.h"
#include "maker/common/frame_codec.h"
#include "maker/common/frame_splitter.h"
#include "maker/common/sockets.h"
#include "maker/common/text.h"
#include "maker/qsvrx/counted_run.h"
#include "maker/qsvrx/texts.h"

namespace maker::qsvrx {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultFrameTimeoutMs = 3000;
constexpr int kMaxFrameTimeoutMs = 600'000;
constexpr int kNotificationArgument = 0;
// Bytes a connection may send that make no good frame, counted since its last good one.
constexpr std::size_t kMaxGarbageBytes = DiscardBudget::kMaxBytes;
constexpr std::uint8_t kNotificationControlBytes[] = {0x22, 0x6E, 0x74, 0x77};
// Connects wait here while the listener is busy (a callback takes its time, or many readers
// restart at once); the system caps it at its own limit.
constexpr int kListenBacklog = SOMAXCONN;
// How long the listening socket stays out of the poll after an accept failed for want of a
// descriptor or of memory: the connect stays waiting in the backlog (and the socket readable),
// so trying again at once would only spin.
constexpr std::chrono::milliseconds kAcceptRetry{100};
static_assert(INET6_ADDRSTRLEN <= QSVRX_MAX_SENDER_TEXT);

// Why a frame a connection sent was dropped.
enum FrameFault : std::size_t { kCheckBytes, kNoStatus, kNotNotification };
constexpr const char* kFrameFaultNames[] = {"check bytes wrong", "no status byte",
                                            "not a notification"};

// Why a connection was closed by the listener as soon as it was accepted or when a newcomer
// needed its place.
enum TurnedAway : std::size_t { kNotAllowedSender, kNoNotificationFromIt, kQuietLongest };
constexpr const char* kTurnedAwayNames[] = {"not the allowed sender", "no notification from it",
                                            "quiet longest"};

// Why an accept failed while the connect stays waiting.
enum AcceptShortage : std::size_t { kNoDescriptor, kNoMemory };
constexpr const char* kAcceptShortageNames[] = {"no free descriptor", "no memory"};

std::optional<AcceptShortage> ShortageOf(int error) {
    switch (error) {
        case EMFILE:
        case ENFILE:
            return kNoDescriptor;
        case ENOBUFS:
        case ENOMEM:
            return kNoMemory;
        default:
            return std::nullopt;
    }
}

bool IsNotification(std::uint8_t controlByte) {
    return std::find(std::begin(kNotificationControlBytes), std::end(kNotificationControlBytes),
                     controlByte) != std::end(kNotificationControlBytes);
}

// The address as text (dotted for IPv4, also when it reaches an IPv6 socket) and its port.
std::string AddressText(const sockaddr_storage& address, int* port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        *port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            ::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
        } else {
            ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        }
        *port = ntohs(v6.sin6_port);
    }
    return text;
}

// The numeric address `text` in the form AddressText gives it; nullopt when it is none.
std::optional<std::string> CanonicalAddress(const std::string& text) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    sockaddr_storage address{};
    std::memcpy(&address, found->ai_addr, std::min<std::size_t>(found->ai_addrlen, sizeof address));
    ::freeaddrinfo(found);
    int ignored = 0;
    return AddressText(address, &ignored);
}

struct Connection {
    int fd = -1;
    std::string address;
    int port = 0;
    FrameSplitter splitter;
    std::optional<Clock::time_point> partialSince;  // when the pending partial frame began
    Clock::time_point lastHeard;                    // accepted, or last bytes received
    bool delivered = false;                         // a good frame came over it
    std::size_t garbage = 0;
    CountedRun dropped{kFrameFaultNames};  // frames dropped since its last good one

    std::string Name() const { return address + ":" + std::to_string(port); }
};

class NotificationListener : public AsyncTask {
public:
    NotificationListener(int readerHandle, std::shared_ptr<ReaderObject> reader, TaskOwner owner,
                         int listenFd, int port, int wakeFd, std::string allowedSender,
                         int frameTimeoutMs)
        : AsyncTask(readerHandle, std::move(reader), owner),
          listenFd_(listenFd),
          port_(port),
          wakeFd_(wakeFd),
          allowedSender_(std::move(allowedSender)),
          frameTimeout_(frameTimeoutMs) {}

    ~NotificationListener() override {
        for (Connection& connection : connections_) {
            EndDroppedRun(connection);
            ::close(connection.fd);
        }
        EndListenerRuns();
        ::close(listenFd_);
        ::close(wakeFd_);
    }

    int port() const override { return port_; }

private:
    // What a read left of a connection.
    enum class ReadOutcome { kNothingWaiting, kRead, kPeerGone, kSendsNoFrames };

    void Wake() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    }

    void Run() override {
        std::vector<pollfd> polled;
        while (!stopping()) {
            polled.clear();
            polled.push_back({wakeFd_, POLLIN, 0});
            // A negative descriptor is left out of the poll.
            polled.push_back({AcceptPaused() ? -1 : listenFd_, POLLIN, 0});
            for (const Connection& connection : connections_) {
                polled.push_back({connection.fd, POLLIN, 0});
            }
            const int ready = ::poll(polled.data(), polled.size(), PollTimeoutMs());
            if (stopping()) {
                return;
            }
            if (ready < 0 && errno != EINTR) {
                return;
            }
            if (ready > 0) {
                // The results belong to the connections as they were polled: they are read
                // before an accept changes the list, and before an accept judges which
                // connection has been quiet longest.
                ReadReady(polled);
                if ((polled[1].revents & POLLIN) != 0 && !stopping()) {
                    AcceptPending();
                }
            }
            CloseOverdue();
        }
    }

    // `polled` holds the connections from its third entry on, in the order of the list.
    void ReadReady(const std::vector<pollfd>& polled) {
        auto connection = connections_.begin();
        for (std::size_t i = 2; i < polled.size() && !stopping(); ++i) {
            const auto next = std::next(connection);
            if (polled[i].revents != 0) {
                const ReadOutcome outcome = Receive(*connection);
                if (outcome == ReadOutcome::kPeerGone) {
                    Close(connection, nullptr);
                } else if (outcome == ReadOutcome::kSendsNoFrames) {
                    Close(connection, "it sends no frames");
                }
            }
            connection = next;
        }
    }

    // Until the first deadline of a partial frame or the next try to accept; -1 (no time-out)
    // when there is neither.
    int PollTimeoutMs() const {
        std::optional<Clock::time_point> first = acceptAgainAt_;
        for (const Connection& connection : connections_) {
            if (connection.partialSince &&
                (!first || *connection.partialSince + frameTimeout_ < *first)) {
                first = *connection.partialSince + frameTimeout_;
            }
        }
        if (!first) {
            return -1;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*first - Clock::now());
        return static_cast<int>(std::max<long long>(left.count(), 0));
    }

    bool AcceptPaused() {
        if (acceptAgainAt_ && Clock::now() >= *acceptAgainAt_) {
            acceptAgainAt_.reset();
        }
        return acceptAgainAt_.has_value();
    }

    // Takes the connects waiting in the backlog, at most as many in one turn as there are
    // places, so that the connections held are read again between the accepts of a flood.
    void AcceptPending() {
        for (int i = 0; i < QSVRX_MAX_NOTIFY_CONNECTIONS && !stopping(); ++i) {
            if (!AcceptOne()) {
                return;
            }
        }
    }

    // False when no connect is waiting (or none can be taken now).
    bool AcceptOne() {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (const auto shortage = ShortageOf(error)) {
                WaitToAccept(*shortage);
                return false;
            }
            return error == ECONNABORTED || error == EINTR;  // that peer gave up meanwhile
        }
        EndAcceptShortage();
        Connection connection;
        connection.fd = fd;
        connection.address = AddressText(peer, &connection.port);
        if (!allowedSender_.empty() && connection.address != allowedSender_) {
            if (turnedAway_.Add(kNotAllowedSender)) {
                reader_->LogUnsolicited({}, "notification connection from " + connection.Name() +
                                                " refused: not the allowed sender");
            }
            ::close(fd);
            return true;
        }
        if (connections_.size() >= QSVRX_MAX_NOTIFY_CONNECTIONS) {
            MakeRoomFor(connection);
        } else {
            EndTurnedAwayRun();
        }
        connection.lastHeard = Clock::now();
        connections_.push_back(std::move(connection));
        return true;
    }

    // The connect waiting in the backlog stays there: accepting it only to close it would lose
    // its notification. The listening socket rests for a while and is tried again.
    void WaitToAccept(AcceptShortage shortage) {
        acceptAgainAt_ = Clock::now() + kAcceptRetry;
        if (acceptShortage_.Add(shortage)) {
            reader_->LogUnsolicited(
                {}, Format("notification connection not accepted yet: %s; trying again every "
                           "%lld ms",
                           kAcceptShortageNames[shortage],
                           static_cast<long long>(kAcceptRetry.count())));
        }
    }

    // Closes a connection for `newcomer`. One that never delivered a notification goes first,
    // so that peers that connect or chatter cannot push a reader out; among those alike, the
    // one quiet longest, as a reader that restarted without closing its connection leaves a
    // dead one behind, which must not shut it out for good.
    void MakeRoomFor(const Connection& newcomer) {
        const auto victim = std::min_element(
            connections_.begin(), connections_.end(), [](const Connection& a, const Connection& b) {
                return std::tie(a.delivered, a.lastHeard) < std::tie(b.delivered, b.lastHeard);
            });
        ReadWhatArrived(*victim);
        const TurnedAway reason = victim->delivered ? kQuietLongest : kNoNotificationFromIt;
        const std::string why =
            std::string(kTurnedAwayNames[reason]) + ", room for " + newcomer.Name();
        Close(victim, turnedAway_.Add(reason) ? why.c_str() : nullptr);
    }

    // Reads what has arrived on a connection about to be closed, so that the frames it
    // completed are delivered rather than lost with it. Reads no more than was waiting, so
    // that a peer that keeps sending cannot hold the listener here.
    void ReadWhatArrived(Connection& connection) {
        int waiting = 0;
        if (::ioctl(connection.fd, FIONREAD, &waiting) != 0) {
            return;
        }
        auto left = static_cast<std::size_t>(std::max(waiting, 0));
        while (left > 0 && !stopping()) {
            std::size_t received = 0;
            if (Receive(connection, &received) != ReadOutcome::kRead) {
                return;
            }
            left -= std::min(left, received);
        }
    }

    // Reads once and delivers the frames completed by what came; *received (when given)
    // tells how many bytes came.
    ReadOutcome Receive(Connection& connection, std::size_t* received = nullptr) {
        std::array<std::uint8_t, 4096> buffer;
        const ssize_t count = ::recv(connection.fd, buffer.data(), buffer.size(), 0);
        if (count < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR
                       ? ReadOutcome::kNothingWaiting
                       : ReadOutcome::kPeerGone;
        }
        if (count == 0) {
            return ReadOutcome::kPeerGone;
        }
        if (received != nullptr) {
            *received = static_cast<std::size_t>(count);
        }
        connection.lastHeard = Clock::now();
        frames_.clear();
        connection.garbage +=
            connection.splitter.Feed({buffer.data(), static_cast<std::size_t>(count)}, frames_);
        for (const auto& frame : frames_) {
            if (stopping()) {
                return ReadOutcome::kRead;
            }
            Handle(connection, frame);
        }
        if (!connection.splitter.HasPartialFrame()) {
            connection.partialSince.reset();
        } else if (!connection.partialSince || !frames_.empty()) {
            connection.partialSince = Clock::now();
        }
        return connection.garbage > kMaxGarbageBytes ? ReadOutcome::kSendsNoFrames
                                                     : ReadOutcome::kRead;
    }

    void Handle(Connection& connection, const std::vector<std::uint8_t>& frame) {
        FrameView view;
        const FrameError error = ParseFrame(frame, &view);
        std::optional<FrameFault> fault;
        if (error == FrameError::kChecksum) {
            fault = FrameFault::kCheckBytes;
        } else if (error != FrameError::kNone || view.payload.empty()) {
            fault = FrameFault::kNoStatus;
        } else if (!IsNotification(view.controlByte)) {
            fault = FrameFault::kNotNotification;
        }
        if (fault) {
            connection.garbage += frame.size();
            if (connection.dropped.Add(*fault)) {
                reader_->LogUnsolicited(frame, "frame from " + connection.Name() +
                                                   " dropped: " + kFrameFaultNames[*fault]);
            }
            return;
        }
        connection.garbage = 0;
        connection.delivered = true;
        EndDroppedRun(connection);
        EndTurnedAwayRun();
        const int status = view.payload[0];
        std::lock_guard lock(reader_->commandMutex);
        reader_->LogUnsolicited(frame,
                                Format("0x%02X notification from %s: %s", view.controlByte,
                                       connection.Name().c_str(), ResultText(status).c_str()));
        Deliver(view.controlByte, kNotificationArgument, status, view.payload.subspan(1),
                connection.address, connection.port);
    }

    void CloseOverdue() {
        const auto now = Clock::now();
        for (auto connection = connections_.begin(); connection != connections_.end();) {
            const auto next = std::next(connection);
            if (connection->partialSince && now - *connection->partialSince >= frameTimeout_) {
                Close(connection, "a frame was not completed in time");
            }
            connection = next;
        }
    }

    // Logs the end of the connection's run of dropped frames, then `why` it is closed (none
    // when the peer closed it, or when the run of connections turned away counts it).
    void Close(std::list<Connection>::iterator connection, const char* why) {
        EndDroppedRun(*connection);
        if (why != nullptr) {
            reader_->LogUnsolicited(
                {}, "notification connection from " + connection->Name() + " closed: " + why);
        }
        ::close(connection->fd);
        connections_.erase(connection);
    }

    void EndDroppedRun(Connection& connection) {
        LogEnd(connection.dropped, "frames from " + connection.Name() + " dropped");
    }

    // The run of connections turned away ends once a connection is kept without closing
    // another, once a notification arrives, or with the listener.
    void EndTurnedAwayRun() { LogEnd(turnedAway_, "notification connections closed"); }

    // The run of accepts that failed ends with the first one that works, or with the listener.
    void EndAcceptShortage() {
        acceptAgainAt_.reset();
        LogEnd(acceptShortage_, "accepts of a notification connection failed");
    }

    void EndListenerRuns() {
        EndAcceptShortage();
        EndTurnedAwayRun();
    }

    void LogEnd(CountedRun& run, const std::string& what) {
        const std::string line = run.End(what);
        if (!line.empty()) {
            reader_->LogUnsolicited({}, line);
        }
    }

    const int listenFd_;
    const int port_;
    const int wakeFd_;
    const std::string allowedSender_;
    const std::chrono::milliseconds frameTimeout_;
    std::list<Connection> connections_;
    std::vector<std::vector<std::uint8_t>> frames_;
    CountedRun turnedAway_{kTurnedAwayNames};
    CountedRun acceptShortage_{kAcceptShortageNames};
    std::optional<Clock::time_point> acceptAgainAt_;  // while accepts rest after a shortage
};

}  // namespace

std::shared_ptr<AsyncTask> MakeNotificationListener(int readerHandle,
                                                    std::shared_ptr<ReaderObject> reader,
                                                    const ListenerSettings& settings,
                                                    TaskOwner owner, int* error) {
    std::string allowed;
    if (!settings.allowedSender.empty()) {
        const auto canonical = CanonicalAddress(settings.allowedSender);
        if (!canonical) {
            *error = QSVRX_ERR_PARAMETER_VALUE;
            return nullptr;
        }
        allowed = *canonical;
    }
    if (settings.port < 0 || settings.port > 65535 || settings.frameTimeoutMs < 0 ||
        settings.frameTimeoutMs > kMaxFrameTimeoutMs) {
        *error = QSVRX_ERR_PARAMETER_VALUE;
        return nullptr;
    }
    int port = 0;
    const int listenFd = ListenTcp(settings.bindAddress.empty() ? "0.0.0.0" : settings.bindAddress,
                                   settings.port, &port, kListenBacklog);
    if (listenFd < 0) {
        *error = QSVRX_ERR_LISTEN;
        return nullptr;
    }
    ::fcntl(listenFd, F_SETFL, ::fcntl(listenFd, F_GETFL) | O_NONBLOCK);
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(listenFd);
        *error = QSVRX_ERR_LISTEN;
        return nullptr;
    }
    const int frameTimeoutMs =
        settings.frameTimeoutMs == 0 ? kDefaultFrameTimeoutMs : settings.frameTimeoutMs;
    return std::make_shared<NotificationListener>(readerHandle, std::move(reader), owner, listenFd,
                                                  port, wakeFd, allowed, frameTimeoutMs);
}

}  // namespace maker::qsvrx
