// A stand-in for the network between a library and one far end on this machine, for the test
// programs that link stand_in_network.cpp: the program's own send and poll come first and, for
// the sockets to the watched far end, take a given number of bytes more and then none (a send
// finds no room, and poll never finds the socket writable), until the far end "reads again";
// everything else passes on. What the network takes, the kernel then carries as ever.
// Thread-safety: all members may be called from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>

namespace vorn_test {

class StandInNetwork {
public:
    // Watches the sockets to the far end listening at `port` on this machine (0: none).
    void Watch(int port);
    // From now on the network takes `bytes` more towards the far end, then none.
    void TakeOnly(std::size_t bytes);
    // The far end reads again.
    void TakeAll();

    // How many of `wanted` bytes the network takes on `fd` now.
    std::size_t Room(int fd, std::size_t wanted);
    void Took(int fd, std::size_t bytes);

private:
    // Whether `fd` is a socket to the far end (the far end's own sockets have the library's
    // port as their peer).
    bool TowardsFarEnd(int fd) const;

    std::mutex mutex_;
    int port_ = 0;
    std::optional<std::size_t> room_;
};

StandInNetwork& Network();

}  // namespace vorn_test
