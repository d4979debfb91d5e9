#include "sim/notifier.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>

#include "maker/common/fd_channel.h"
#include "maker/common/sockets.h"

namespace sim {
namespace {

constexpr int kConnectTimeoutMs = 2000;
// How long a frame may wait for a host that takes no more bytes: the round then fails, and
// the connection is given up, so that the simulator never waits on its host for good.
constexpr auto kSendTimeout = std::chrono::seconds(10);

}  // namespace

Notifier::Notifier(std::string host, int port, int intervalMs, RoundMaker makeRound)
    : host_(std::move(host)),
      port_(port),
      intervalMs_(intervalMs),
      makeRound_(std::move(makeRound)),
      thread_([this] { Run(); }) {}

Notifier::~Notifier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    for (Round& round : rounds_) {
        if (round.done) {
            round.done->set_value("the simulator stopped");
        }
    }
}

void Notifier::Queue(Frames frames) {
    {
        std::lock_guard lock(mutex_);
        rounds_.push_back({std::move(frames), nullptr});
    }
    changed_.notify_all();
}

std::string Notifier::Send(Frames frames) {
    auto done = std::make_shared<std::promise<std::string>>();
    auto result = done->get_future();
    {
        std::lock_guard lock(mutex_);
        rounds_.push_back({std::move(frames), done});
    }
    changed_.notify_all();
    return result.get();
}

void Notifier::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto due = [this] { return stopping_ || !rounds_.empty(); };
        if (intervalMs_ > 0) {
            changed_.wait_for(lock, std::chrono::milliseconds(intervalMs_), due);
        } else {
            changed_.wait(lock, due);
        }
        if (stopping_) {
            return;
        }
        Round round;
        if (rounds_.empty()) {
            lock.unlock();
            round.frames = makeRound_();  // the interval passed
        } else {
            round = std::move(rounds_.front());
            rounds_.pop_front();
            lock.unlock();
        }
        const std::string error = Transmit(round.frames);
        if (round.done) {
            round.done->set_value(error);
        }
        lock.lock();
    }
}

bool Notifier::Connected() {
    if (line_) {
        // A host that closed the connection shows it as readable with nothing to read.
        pollfd p{line_->fd(), POLLIN, 0};
        char byte = 0;
        if (::poll(&p, 1, 0) > 0 && ::recv(line_->fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
            line_.reset();
        }
    }
    if (!line_) {
        const int fd = maker::ConnectTcp(host_, port_, kConnectTimeoutMs);
        if (fd < 0) {
            return false;
        }
        line_ = std::make_unique<maker::SocketChannel>(fd);
    }
    return true;
}

std::string Notifier::Transmit(const Frames& frames) {
    // A connection that broke while idle gets one more try with a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Connected()) {
            return "cannot connect to " + host_ + ":" + std::to_string(port_);
        }
        bool sent = true;
        for (const auto& frame : frames) {
            const auto deadline = std::chrono::steady_clock::now() + kSendTimeout;
            if (line_->Write(frame, deadline).status != maker::IoStatus::kOk) {
                sent = false;
                break;
            }
        }
        if (sent) {
            return {};
        }
        line_.reset();
    }
    return "the connection to " + host_ + ":" + std::to_string(port_) + " broke";
}

}  // namespace sim
