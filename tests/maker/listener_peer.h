// A peer of the notification listener for tests: a TCP/IP connection from an address of the
// loopback range that sends what a test gives it (a reader's frames, chatter, a flood) and
// tells when the listener has closed it. The listener never sends, so anything readable on a
// peer is the end of its connection.
// Thread-safety: one peer per thread; the static helpers only read the peers they are given.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "maker/common/frame_codec.h"

namespace vorn_test {

// Bounds the waits of a failing test only.
constexpr std::chrono::seconds kPeerWaitBound{20};

// A notification frame from bus address 0 with `payload` (status byte first).
inline std::vector<std::uint8_t> NotificationFrame(
    std::uint8_t controlByte, const std::vector<std::uint8_t>& payload,
    maker::FrameFormat format = maker::FrameFormat::kStandard) {
    std::vector<std::uint8_t> frame;
    maker::AppendFrame(frame, format, 0x00, controlByte, payload);
    return frame;
}

class ListenerPeer {
public:
    // Connects to the listener at 127.0.0.1:port and waits until the connection is made.
    explicit ListenerPeer(int port, const char* source = "127.0.0.1") : ListenerPeer(source) {
        Connect(port);
    }
    // A peer whose socket is made now and connected later (Connect), so that a test can make
    // it before the process runs out of descriptors.
    static std::unique_ptr<ListenerPeer> Unconnected(const char* source = "127.0.0.1") {
        return std::unique_ptr<ListenerPeer>(new ListenerPeer(source));
    }
    ~ListenerPeer() { ::close(fd_); }
    ListenerPeer(const ListenerPeer&) = delete;
    ListenerPeer& operator=(const ListenerPeer&) = delete;

    // `count` peers whose connects are all under way at once, as a burst of readers makes
    // them; they must all complete within the bound while the listener takes none of them.
    static std::vector<std::unique_ptr<ListenerPeer>> Burst(int port, int count) {
        std::vector<std::unique_ptr<ListenerPeer>> peers;
        for (int i = 0; i < count; ++i) {
            peers.push_back(std::unique_ptr<ListenerPeer>(new ListenerPeer("127.0.0.1")));
            peers.back()->Start(port);
        }
        const auto deadline = std::chrono::steady_clock::now() + kPeerWaitBound;
        int connected = 0;
        for (const auto& peer : peers) {
            connected += peer->WaitConnected(deadline) ? 1 : 0;
        }
        EXPECT_EQ(connected, count) << "connects of the burst that did not complete";
        return peers;
    }

    // Connects to the listener at 127.0.0.1:port and waits until the connection is made (it
    // is made once the connect waits in the listener's backlog).
    void Connect(int port) {
        Start(port);
        EXPECT_TRUE(WaitConnected(std::chrono::steady_clock::now() + kPeerWaitBound))
            << "the listener did not take the connection";
    }

    // Sends what the listener still takes (it may close the connection meanwhile).
    void Send(std::span<const std::uint8_t> bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }

    // Waits until the listener has closed the connection; false when it stays open.
    bool Closed() const { return WaitForClosed({this}).has_value(); }

    // Waits until the listener has closed one of `peers`: its index, or nullopt when none was
    // closed within the bound.
    static std::optional<std::size_t> WaitForClosed(const std::vector<const ListenerPeer*>& peers) {
        std::vector<pollfd> polled;
        for (const ListenerPeer* peer : peers) {
            polled.push_back({peer->fd_, POLLIN | POLLRDHUP, 0});
        }
        const int ready =
            ::poll(polled.data(), polled.size(), std::chrono::milliseconds(kPeerWaitBound).count());
        for (std::size_t i = 0; ready > 0 && i < polled.size(); ++i) {
            if (polled[i].revents != 0) {
                return i;
            }
        }
        return std::nullopt;
    }

    // The peer's own port, as the listener reports it as the sender's.
    int localPort() const {
        sockaddr_in own{};
        socklen_t length = sizeof own;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&own), &length);
        return ntohs(own.sin_port);
    }

private:
    explicit ListenerPeer(const char* source) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    }

    // Begins the connect without waiting for it.
    void Start(int port) {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        const int result = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to);
        EXPECT_TRUE(result == 0 || errno == EINPROGRESS) << "connect: " << errno;
    }

    // True once the connect has completed by `deadline`; the peer then blocks again.
    bool WaitConnected(std::chrono::steady_clock::time_point deadline) const {
        pollfd p{fd_, POLLOUT, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) != 1) {
            return false;
        }
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        return error == 0;
    }

    int fd_;
};

}  // namespace vorn_test
