// The simulated reader as tests and the vorn-reader-sim program start it: the protocol engine
// behind its transports (TCP/IP, a pseudo-terminal, an RFC 2217 network serial port, the
// simulated USB bus), its outages (restarts and the start of its flash loader: gone from some
// or all of its ports for a set time, then back at the same places), its notifications to a
// host in notification mode, fault injection and inspection.
// Thread-safety: all public members are safe to call from any thread while it runs.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sim/faults.h"
#include "sim/flash_faults.h"
#include "sim/flash_loader.h"
#include "sim/notifier.h"
#include "sim/sim_options.h"
#include "sim/simulated_reader.h"
#include "sim/terminal_line.h"

namespace sim {

class SocketServer;
class PtyEndpoint;

struct Endpoints {
    int tcpPort = 0;
    int rfc2217Port = 0;
    std::string ptyPath;    // the pseudo-terminal's slave (or the link to it)
    std::string usbSocket;  // the device's socket on the bus
};

class Simulator {
public:
    explicit Simulator(SimOptions options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens every transport the options name and returns once they listen. Returns an empty
    // text, or what failed.
    std::string Start();
    void Stop();
    Endpoints endpoints() const;

    void InjectFault(const Fault& fault);
    void InjectFlashFault(const FlashFault& fault);
    void InjectTerminalFault(const TerminalFault& fault);
    // Clears the faults of every kind.
    void ClearFaults();
    // Another reader in place of this one behind the same transports, as when the reader on a
    // serial line that stays open is exchanged for another: from now on the reader answers as
    // `options` describe it (type, versions, device ID, login, ...), fresh from its start; the
    // transports keep the settings the simulator was made with (tests).
    void SwapReader(const SimOptions& options);
    // Runs `change` on the engine under the simulator's lock (to plug in command handlers).
    void WithReader(const std::function<void(SimulatedReader&)>& change);

    int CommandCount(std::uint8_t controlByte) const;
    // Presses the reader's button (bit 0 of what 0x74 reads) until the reader restarts.
    void PressButton();
    std::array<std::uint16_t, 3> WlanModule() const;
    std::vector<std::uint8_t> ConfigBlock(bool eeprom, std::size_t block) const;
    bool LoggedIn() const;
    bool Online() const;
    int RestartCount() const;
    // The RF controller's firmware version that the reader reports now.
    FirmwareVersion Firmware() const;
    // The flash loader: the last complete image of a target, the requests it received (see
    // FlashLoader::requests), and what went wrong writing the capture folder.
    std::vector<std::uint8_t> CapturedImage(std::uint8_t target) const;
    std::vector<FlashRequest> FlashRequests() const;
    std::string CaptureError() const;
    // What the bootloader terminal was told (see BootloaderTerminal::events).
    std::vector<std::string> TerminalEvents() const;

    // Notification mode: the reader reports to host:port from now on (in place of the host of
    // the options or of an earlier call).
    void NotifyTo(const std::string& host, int port);
    // Sends one round of notifications now and waits until it went out: an empty text, or
    // what failed.
    std::string Notify();

    // For the serial transports: whether the line, as the program set it, runs at the line the
    // reader answers at now; each transport judges what it carries.
    using LineCheck = std::function<bool(const SerialLine& readerLine)>;
    // For the transports: the answer to one frame (empty while the reader is away or when the
    // line's settings do not match), and the hook after an answer went out.
    std::vector<std::uint8_t> Process(std::span<const std::uint8_t> frame,
                                      const LineCheck& lineMatches);
    // The same for a connection of a stream transport (TCP/IP, USB): one that outlives an
    // outage holds a request that arrives meanwhile, and the reader answers it once it is
    // back. Whether it outlives the outage depends on its own transport alone.
    std::vector<std::uint8_t> ProcessStream(std::span<const std::uint8_t> frame, StreamPort port);
    void AfterSend();
    const SimOptions& options() const { return options_; }
    // The serial line the reader answers at now: the options' one, or after an update the one
    // its new firmware starts on.
    SerialLine Line() const;
    // For the serial and USB transports: true when the bootloader terminal runs and took
    // `bytes` from `line`; `lineMatches` tells whether a serial line runs at the terminal's
    // settings (the terminal ignores what comes otherwise). Answers go out through `line`.
    bool TerminalInput(std::span<const std::uint8_t> bytes,
                       const std::shared_ptr<TerminalLine>& line, bool lineMatches);
    // The transport closes `line`: nothing goes out on it any more.
    void DropTerminalLine(const TerminalLine* line);

private:
    // The protocol engine of a reader as `options` describe it.
    std::unique_ptr<SimulatedReader> MakeReader(const SimOptions& options);
    // The caller holds no lock.
    std::string StartNetworkTransports(bool tcp, bool usb);
    void StopNetworkTransports(bool tcp, bool usb);
    // Refuses new connections on the network ports at once, before the answer that announces
    // the outage goes out: a program that acts on the answer never reaches the reader before
    // it has gone. The supervisor ends the connections later. The caller holds mutex_.
    void LeaveNetworkPorts(bool tcp, bool usb);
    // Begins `outage` as soon as the answer that announces it is ready (or lost): the lines
    // fall silent, the network ports it drops refuse, and the connections it keeps hold their
    // requests. The caller holds mutex_.
    void LeaveLocked(const Outage& outage);
    void Supervise();
    // The caller holds the lock and the reader is online.
    std::vector<std::uint8_t> AnswerLocked(std::span<const std::uint8_t> frame);
    // Sends what the bootloader terminal has due (NCG bytes, the end of the flash).
    void RunTerminalClock();
    template <typename T>
    void SetEndpoint(T* field, const T& value);
    // The next round of notifications; the caller holds mutex_.
    std::vector<std::vector<std::uint8_t>> NotificationRoundLocked();

    const SimOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<SimulatedReader> reader_;
    bool online_ = true;  // serial lines answer
    // The reader is away, and the connections of these transports stay open through it.
    struct HeldStreams {
        bool tcp = false;
        bool usb = false;
        bool Holds(StreamPort port) const { return port == StreamPort::kTcp ? tcp : usb; }
    };
    HeldStreams held_;
    // Requests that came in on a stream connection since the reader went away.
    int requestsWhileAway_ = 0;
    // The outage that follows the answer going out, and those the supervisor is to run.
    std::optional<Outage> outagePending_;
    std::deque<Outage> outagesRequested_;
    bool stopping_ = false;
    int restarts_ = 0;

    std::mutex transportsMutex_;  // guards tcp_ and usb_; taken after mutex_, never before
    std::unique_ptr<SocketServer> tcp_;
    std::unique_ptr<SocketServer> rfc2217_;
    std::unique_ptr<SocketServer> usb_;
    std::unique_ptr<PtyEndpoint> pty_;
    Endpoints endpoints_;
    std::thread supervisor_;
    std::thread terminalClock_;
    std::shared_ptr<TerminalLine> terminalLine_;  // the line the terminal last spoke on
    // The restart count when the terminal's "RESET" took the reader off; -1 before.
    int terminalRebootOf_ = -1;
    bool started_ = false;
    // Guarded by mutex_, and never destroyed under it: its thread takes mutex_ for a round.
    std::shared_ptr<Notifier> notifier_;
    std::uint32_t notificationRounds_ = 0;
};

}  // namespace sim
