// A listening stream socket (TCP/IP or Unix-domain) of the simulated reader that serves each
// accepted connection on a thread of its own until the peer closes it or the server stops.
// Thread-safety: Listen, Start and Stop are called from one controlling thread; the serve
// function runs on the connection threads.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

class SocketServer {
public:
    using Serve = std::function<void(int fd)>;  // must return once recv on fd gives 0

    SocketServer() = default;
    ~SocketServer() { Stop(); }
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // 0, or an errno value. Port 0 picks a free port (see port()).
    int ListenTcp(const std::string& host, int port);
    // Replaces a socket file left at `path`.
    int ListenUnix(const std::string& path);
    int port() const { return port_; }
    // The listening socket (-1 before a listen): what is set on it before Start holds for the
    // connections it accepts, such as their receive buffer.
    int listenFd() const { return listenFd_; }

    void Start(Serve serve);
    // Refuses every connection from now on and keeps those there are; safe on a connection
    // thread of this server.
    void StopAccepting();
    // Stops accepting, ends every connection and waits for their threads.
    void Stop();

private:
    void AcceptLoop();

    int listenFd_ = -1;
    int port_ = 0;
    Serve serve_;
    std::thread acceptThread_;
    std::mutex mutex_;
    struct Connection {
        int fd;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapFinished();  // caller holds mutex_
    std::list<Connection> connections_;
    bool stopping_ = false;
};

}  // namespace sim
