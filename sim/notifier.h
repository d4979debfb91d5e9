// The simulated reader's link to the host it reports to in notification mode: connects to
// that host when there is something to send, keeps the connection for the rounds that follow
// (connecting anew once the host has closed it) and sends the rounds from a thread of its own,
// so that neither the simulator's lock nor a transport waits for the network. With an interval
// it also sends a round of its own each time the interval passes without one.
// Thread-safety: all public members are safe from any thread; the round function is called
// on the notifier's thread with no lock of the notifier held.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace maker {
class SocketChannel;
}

namespace sim {

class Notifier {
public:
    using Frames = std::vector<std::vector<std::uint8_t>>;
    using RoundMaker = std::function<Frames()>;

    // intervalMs 0: rounds go out only when queued.
    Notifier(std::string host, int port, int intervalMs, RoundMaker makeRound);
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // Sends `frames` after what is queued already.
    void Queue(Frames frames);
    // The same, waiting until they went out: an empty text, or what failed.
    std::string Send(Frames frames);

private:
    struct Round {
        Frames frames;
        std::shared_ptr<std::promise<std::string>> done;  // null when nobody waits
    };

    void Run();
    std::string Transmit(const Frames& frames);
    bool Connected();

    const std::string host_;
    const int port_;
    const int intervalMs_;
    const RoundMaker makeRound_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Round> rounds_;
    bool stopping_ = false;
    std::unique_ptr<maker::SocketChannel> line_;  // used by the notifier's thread only
    std::thread thread_;
};

}  // namespace sim
