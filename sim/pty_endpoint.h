// The simulated reader's pseudo-terminal: the reader reads and answers on the master side;
// the program opens the slave (through a symbolic link, when one is asked for). A Linux
// pseudo-terminal passes the baud rate that the program set on the slave, not its parity, so
// the line is judged by its baud rate alone.
//
// Nor does it keep a change of baud rate in step with the bytes: what was written lies at the
// master at once, and a drain on the slave returns at once, so a change made right behind
// some bytes may be in force before the reader reads them. So the bootloader terminal hears
// what it reads when the line ran at the terminal's speed at the reader's last read or runs at
// it now: the last bytes before a change (the line end behind "RESET", before the program goes
// back to the reader's speed) are heard at the speed they were written at, and bytes behind a
// change that the reader has seen are judged at the new speed. Frames are judged at the speed
// in force when they are read: a program waits for the answer to a frame before it changes
// the line again.
//
// Thread-safety: Start and Stop from one controlling thread; the reading runs on its own.
#pragma once

#include <termios.h>

#include <atomic>
#include <string>
#include <thread>

#include "sim/sim_options.h"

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
    // Whether the slave runs at the baud rate of `readerLine`.
    bool LineMatches(const SerialLine& readerLine) const;
    // The baud rate of the slave as a termios speed; B0 when it cannot be read.
    speed_t LineSpeed() const;

    Simulator& simulator_;
    int master_ = -1;
    int slave_ = -1;  // kept open so the master never sees the line hang up, and to wake it
    std::atomic<bool> stopping_{false};
    std::string slaveName_;
    std::string link_;
    std::thread thread_;
};

}  // namespace sim
