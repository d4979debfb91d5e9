#include "tests/maker/stand_in_network.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "tests/maker/next_definition.h"

namespace vorn_test {

void StandInNetwork::Watch(int port) {
    std::lock_guard lock(mutex_);
    port_ = port;
    // A newly watched port starts with no byte limit.
    room_.reset();
}

void StandInNetwork::TakeOnly(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    room_ = bytes;
}

void StandInNetwork::TakeAll() {
    std::lock_guard lock(mutex_);
    room_.reset();
}

std::size_t StandInNetwork::Room(int fd, std::size_t wanted) {
    std::lock_guard lock(mutex_);
    // With room_ 10, a wanted 25 gives 10; without a limit, or on any other socket, wanted passes
    // unchanged.
    return room_ && TowardsFarEnd(fd) ? std::min(wanted, *room_) : wanted;
}

void StandInNetwork::Took(int fd, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Clamped so the budget stops at zero instead of wrapping.
    if (room_ && TowardsFarEnd(fd)) {
        *room_ -= std::min(bytes, *room_);
    }
}

bool StandInNetwork::TowardsFarEnd(int fd) const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    return port_ != 0 && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
           peer.sin_family == AF_INET && ntohs(peer.sin_port) == port_;
}

StandInNetwork& Network() {
    static StandInNetwork network;
    return network;
}

}  // namespace vorn_test

using vorn_test::Network;
using vorn_test::NextDefinition;

extern "C" ssize_t send(int fd, const void* data, size_t length, int flags) {
    static const auto next = NextDefinition<ssize_t (*)(int, const void*, size_t, int)>("send");
    const std::size_t room = Network().Room(fd, length);
    // Fails like a full non-blocking socket; zero-length sends still pass on.
    if (room == 0 && length > 0) {
        errno = EAGAIN;
        return -1;
    }
    const ssize_t sent = next(fd, data, room, flags);
    if (sent > 0) {
        Network().Took(fd, static_cast<std::size_t>(sent));
    }
    return sent;
}

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
    static const auto next = NextDefinition<int (*)(struct pollfd*, nfds_t, int)>("poll");
    // A socket that the network takes nothing more on is not ready for writing.
    std::vector<short> asked(count);
    for (nfds_t i = 0; i < count; ++i) {
        asked[i] = fds[i].events;
        if ((fds[i].events & POLLOUT) != 0 && fds[i].fd >= 0 && Network().Room(fds[i].fd, 1) == 0) {
            fds[i].events = static_cast<short>(fds[i].events & ~POLLOUT);
        }
    }
    const int ready = next(fds, count, timeoutMs);
    for (nfds_t i = 0; i < count; ++i) {
        fds[i].events = asked[i];
    }
    return ready;
}
