#include "maker/common/socket_closer.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace maker {
namespace {

using Clock = std::chrono::steady_clock;

// How often a close looks at what the far end has acknowledged: no descriptor tells when that
// changes.
constexpr auto kLookAgain = std::chrono::milliseconds(10);
// What one look discards at most of a far end that keeps sending, so that one socket does not
// hold up the others.
constexpr std::size_t kDiscardPerLook = 256 * 1024;

// Whether the far end has acknowledged the end of the stream, or the connection is over.
bool EndAcknowledged(int state) {
    return state == TCP_FIN_WAIT2 || state == TCP_TIME_WAIT || state == TCP_CLOSE;
}

// Ends the connection on `fd` at once: drops what it holds to send and receive, and the far
// end gets a reset. Takes effect before it returns, also while another thread waits on the
// socket (closing a descriptor would not: the wait keeps the socket until it ends). The
// descriptor stays open.
void ResetConnection(int fd) {
    // Dissolving the connection (a connect to no address) resets it in the system at once; the
    // zero linger makes the close that follows abortive too, where that is refused.
    const linger abortive{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    ::connect(fd, &none, sizeof none);
}

// The far end of a connection; compares equal only to another such far end.
struct Peer {
    // The far end of the connected socket `fd`.
    explicit Peer(int fd) {
        socklen_t length = sizeof address;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            address.ss_family = AF_UNSPEC;
        }
    }
    // The far end at `to`, a connection to which is about to be made.
    Peer(const sockaddr* to, socklen_t length) {
        if (to != nullptr && length <= sizeof address) {
            std::memcpy(&address, to, length);
        }
    }
    bool operator==(const Peer& other) const {
        if (address.ss_family != other.address.ss_family) {
            return false;
        }
        if (address.ss_family == AF_INET) {
            const auto& a = reinterpret_cast<const sockaddr_in&>(address);
            const auto& b = reinterpret_cast<const sockaddr_in&>(other.address);
            return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
        }
        if (address.ss_family == AF_INET6) {
            const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
            const auto& b = reinterpret_cast<const sockaddr_in6&>(other.address);
            return a.sin6_port == b.sin6_port &&
                   std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
        }
        return false;
    }
    sockaddr_storage address{};
};

// One socket on its way to being closed.
class Closing {
public:
    explicit Closing(const SocketClose& close)
        : close_(close), peer_(close.fd), lastTaken_(Clock::now()) {}

    // Takes the next step; true once the socket is let go.
    bool Step(Clock::time_point now);

    // Resets the connection when it still holds the unsent rest of a cut send and leads to
    // `peer`; the socket is let go at the next step.
    void StartOver(const Peer& peer) {
        if (!over_ && close_.keepBefore < close_.written && acknowledged_ < close_.written &&
            peer_ == peer) {
            ResetConnection(close_.fd);
            over_ = true;
        }
    }

    // The program ends: the close takes at most its stall limit from `now`.
    void EndWithin(Clock::time_point now) {
        if (!exitDeadline_) {
            exitDeadline_ = now + close_.stallLimit;
        }
    }

    // What to wait on for the socket: bytes from the far end, until it has ended its side (the
    // end of its stream would keep the socket readable).
    pollfd Watched() const { return {farEnded_ || over_ ? -1 : close_.fd, POLLIN, 0}; }

private:
    // Reads what the far end sent, within a bound; true when nothing is left to read.
    bool DiscardInput();
    // Drops what the socket still holds; the far end gets a reset.
    void Reset();
    // Leaves what is left to the system's orderly close.
    void LetGo();

    SocketClose close_;
    Peer peer_;
    std::uint64_t acknowledged_ = 0;
    Clock::time_point lastTaken_;  // when the far end last acknowledged bytes
    std::optional<Clock::time_point> exitDeadline_;
    bool shut_ = false;      // the sending side is shut
    bool farEnded_ = false;  // the far end has ended its side
    bool over_ = false;      // the connection was reset from another thread
};

bool Closing::Step(Clock::time_point now) {
    if (over_) {
        ::close(close_.fd);
        return true;
    }
    DiscardInput();
    const std::optional<TcpSendState> sending = TcpSendStateOf(close_.fd);
    if (!sending || sending->state == TCP_CLOSE) {
        ::close(close_.fd);  // the connection is over: both ends are done, or it was reset
        return true;
    }
    const std::uint64_t acknowledged =
        close_.written - std::min<std::uint64_t>(sending->unacknowledged, close_.written);
    if (acknowledged > acknowledged_) {
        acknowledged_ = acknowledged;
        lastTaken_ = now;
    }
    const bool cutRestLeft = close_.keepBefore < close_.written && acknowledged < close_.written;
    if (cutRestLeft && acknowledged >= close_.keepBefore) {
        Reset();  // only bytes to be dropped are left
        return true;
    }
    if (!shut_ && !cutRestLeft) {
        ::shutdown(close_.fd, SHUT_WR);
        shut_ = true;
    }
    if (shut_ && acknowledged == close_.written && EndAcknowledged(sending->state)) {
        // Bytes that arrive after this find the socket gone, and the far end gets a reset; by
        // then it holds every byte and the end of the stream, and reads them all first.
        DiscardInput();
        ::close(close_.fd);
        return true;
    }
    if (now - lastTaken_ > close_.stallLimit || (exitDeadline_ && now >= *exitDeadline_)) {
        if (cutRestLeft) {
            Reset();
        } else {
            LetGo();
        }
        return true;
    }
    return false;
}

bool Closing::DiscardInput() {
    std::array<std::uint8_t, 16384> sink;
    for (std::size_t discarded = 0; discarded < kDiscardPerLook;) {
        const ssize_t n = ::recv(close_.fd, sink.data(), sink.size(), MSG_DONTWAIT);
        if (n <= 0) {
            farEnded_ = farEnded_ || n == 0;
            return true;
        }
        discarded += static_cast<std::size_t>(n);
    }
    return false;
}

void Closing::Reset() {
    ResetConnection(close_.fd);
    ::close(close_.fd);
}

void Closing::LetGo() {
    // A socket closed with bytes unread is reset by the system, not closed in order; a far
    // end that floods it gets that reset.
    if (!DiscardInput()) {
        Reset();
        return;
    }
    ::close(close_.fd);
}

// Runs a close in the caller, as the program ends.
void RunToEnd(Closing& closing) {
    closing.EndWithin(Clock::now());
    while (!closing.Step(Clock::now())) {
        pollfd watched = closing.Watched();
        ::poll(&watched, 1, static_cast<int>(kLookAgain.count()));
    }
}

// The thread that takes the closes over from their callers. It steps every close under its
// lock, and waits for the sockets without it.
class Closer {
public:
    void Hand(Closing closing) {
        std::unique_lock lock(mutex_);
        if (finishing_) {
            lock.unlock();
            RunToEnd(closing);
            return;
        }
        closings_.push_back(std::move(closing));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Run(); });
        }
        handed_.notify_one();
    }

    void StartOver(const Peer& peer) {
        std::lock_guard lock(mutex_);
        for (Closing& closing : closings_) {
            closing.StartOver(peer);
        }
    }

    // In a child made by fork(), which has forgotten this closer: keeps the one this closer's
    // process had forgotten in turn, so that no closer is ever lost.
    void KeepInherited(Closer* inherited) { inherited_ = inherited; }

    // At the program's end: lets every close under way finish, each within its stall limit;
    // later ones run in their caller.
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
            const Clock::time_point now = Clock::now();
            for (Closing& closing : closings_) {
                closing.EndWithin(now);
            }
        }
        handed_.notify_one();
        // Hand no longer starts the thread once finishing_ is set.
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    void Run() {
        std::vector<pollfd> watched;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                handed_.wait(lock, [&] { return !closings_.empty() || finishing_; });
                if (closings_.empty()) {
                    return;  // the program ends, and every close is done
                }
                const Clock::time_point now = Clock::now();
                std::erase_if(closings_, [now](Closing& closing) { return closing.Step(now); });
                watched.clear();
                for (const Closing& closing : closings_) {
                    watched.push_back(closing.Watched());
                }
            }
            // A connection that StartOver resets meanwhile ends this wait early; its socket is
            // closed here, at the next step, so that no wait ever holds a closed descriptor.
            if (!watched.empty()) {
                ::poll(watched.data(), watched.size(), static_cast<int>(kLookAgain.count()));
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable handed_;
    std::vector<Closing> closings_;
    bool finishing_ = false;
    std::thread thread_;
    Closer* inherited_ = nullptr;
};

// Set once the program ends: closes from then on run in their caller.
std::atomic<bool> programEnds{false};
// The closer of this process, once a close has made it. Never destroyed: a port still open as the
// program ends is closed by a destructor that may run after the finisher's.
std::atomic<Closer*> closerMade{nullptr};
// The closer that this process inherited from the process it was forked from, if any; kept, never
// used.
std::atomic<Closer*> closerOfParent{nullptr};

// In a child made by fork(), the parent's closer is not this process's: its thread is not there,
// its lock may be held by that thread, and its sockets are the parent's, which the child must
// leave to the parent (the system drops the child's references to them as it ends). The child
// makes a closer of its own at its first close.
void ForgetParentsCloser() {
    if (Closer* inherited = closerMade.exchange(nullptr)) {
        // What the parent's closer kept of its own parent stays reachable through it.
        inherited->KeepInherited(closerOfParent.exchange(inherited));
    }
}

// Lets every close under way finish as the program ends.
struct Finisher {
    ~Finisher() { FinishClosesUnderWay(); }
};

Closer& TheCloser() {
    // Made at the first close, and so destroyed before the ports that were open by then.
    static Finisher finisher;
    static const int forgetsInChild = ::pthread_atfork(nullptr, nullptr, ForgetParentsCloser);
    (void)forgetsInChild;
    Closer* closer = closerMade;
    if (closer == nullptr) {
        auto made = std::make_unique<Closer>();
        if (closerMade.compare_exchange_strong(closer, made.get())) {
            closer = made.release();
        }
    }
    return *closer;
}

}  // namespace

std::optional<TcpSendState> TcpSendStateOf(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    int held = 0;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        ::ioctl(fd, SIOCOUTQ, &held) != 0) {
        return std::nullopt;
    }
    // Once the sending side is shut, its end of the stream counts as one more byte until the
    // far end acknowledges it.
    const bool endHeld = info.tcpi_state == TCP_FIN_WAIT1 || info.tcpi_state == TCP_CLOSING ||
                         info.tcpi_state == TCP_LAST_ACK;
    const std::size_t bytes = static_cast<std::size_t>(std::max(held, 0));
    return TcpSendState{info.tcpi_state, bytes - (endHeld && bytes > 0 ? 1 : 0)};
}

void CloseSocket(const SocketClose& close) {
    if (!TcpSendStateOf(close.fd)) {
        ::close(close.fd);  // nothing of it waits on this side
        return;
    }
    Closing closing(close);
    if (closing.Step(Clock::now())) {
        return;
    }
    if (programEnds) {
        RunToEnd(closing);
        return;
    }
    TheCloser().Hand(std::move(closing));
}

void StartOverWithPeer(const sockaddr* address, socklen_t length) {
    TheCloser().StartOver(Peer(address, length));
}

void FinishClosesUnderWay() {
    programEnds = true;
    // A library that closed nothing has no closer, and makes none now (it may be being unloaded).
    if (Closer* closer = closerMade) {
        closer->Finish();
    }
}

}  // namespace maker
