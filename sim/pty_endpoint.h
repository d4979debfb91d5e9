// The simulated reader's pseudo-terminal: the reader reads and answers on the master side;
// the program opens the slave (through a symbolic link, when one is asked for). A Linux
// pseudo-terminal passes the baud rate that the program set on the slave, not its parity, so
// the line is judged by its baud rate alone.
// Thread-safety: Start and Stop from one controlling thread; the reading runs on its own.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace sim {

class Simulator;

class PtyEndpoint {
public:
    explicit PtyEndpoint(Simulator& simulator) : simulator_(simulator) {}
    ~PtyEndpoint() { Stop(); }

    // Returns an empty text, or what failed.
    std::string Start(const std::string& linkPath);
    void Stop();
    std::string path() const { return link_.empty() ? slaveName_ : link_; }

private:
    void Run();
    bool LineMatches() const;
    bool LineAt(long baud) const;

    Simulator& simulator_;
    int master_ = -1;
    int slave_ = -1;  // kept open so the master never sees the line hang up, and to wake it
    std::atomic<bool> stopping_{false};
    std::string slaveName_;
    std::string link_;
    std::thread thread_;
};

}  // namespace sim
