// The sockets of this test program that lead to a far end on this machine, found among its
// open descriptors: whether a library still holds a connection, and how much it still holds to
// send on it. Thread-safety: any thread; a descriptor found may be closed meanwhile by the
// library that owns it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <linux/sockios.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vorn_test {

// The descriptors of this process connected to `port` on this machine.
inline std::vector<int> SocketsTo(int port) {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port) {
            found.push_back(fd);
        }
    }
    return found;
}

// Whether every socket of this process connected to `port` is gone within `within`.
inline bool SocketsToGone(int port, std::chrono::milliseconds within) {
    const auto giveUp = std::chrono::steady_clock::now() + within;
    while (!SocketsTo(port).empty()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The bytes that the sockets of this process connected to `port` hold unsent or unacknowledged.
inline std::size_t HeldToSend(int port) {
    std::size_t held = 0;
    for (const int fd : SocketsTo(port)) {
        int bytes = 0;
        if (::ioctl(fd, SIOCOUTQ, &bytes) == 0 && bytes > 0) {
            held += static_cast<std::size_t>(bytes);
        }
    }
    return held;
}

}  // namespace vorn_test
