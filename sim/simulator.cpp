/*
 * Runs one simulated reader behind its transports and outages. Requests from the transports reach
 * the engine through Process or ProcessStream under mutex_. An answer that announces an outage
 * takes the reader off its lines and ports at once, through LeaveLocked. The outage is queued for
 * the supervisor thread either right away, when no answer goes out, or in AfterSend, once the
 * answer has been sent. The supervisor stops the dropped network servers and waits out the outage.
 * It then restarts the engine if asked, brings the lines back and reopens the same ports. Tests
 * and tools inspect or change the engine through the locked accessors.
 */
#include "sim/simulator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "maker/common/usb_bus.h"
#include "sim/flash_capture.h"
#include "sim/notification_frames.h"
#include "sim/pty_endpoint.h"
#include "sim/reader_profile.h"
#include "sim/rfc2217_server.h"
#include "sim/socket_server.h"

namespace sim {

Simulator::Simulator(SimOptions options) : options_(std::move(options)) {
    reader_ = MakeReader(options_);
}

// Takes the profile known for the reader type, or else a profile that carries only the type. A
// non-empty busDevices list in the options replaces the profile's devices entirely.
std::unique_ptr<SimulatedReader> Simulator::MakeReader(const SimOptions& options) {
    const auto profile = ProfileOfType(options.readerType);
    ReaderProfile fallback;
    fallback.type = options.readerType;
    ReaderProfile chosen = profile ? *profile : fallback;
    if (!options.busDevices.empty()) {
        chosen.devices.clear();
        for (const auto& [deviceType, busAddress] : options.busDevices) {
            chosen.devices.push_back({deviceType, busAddress});
        }
    }
    auto reader = std::make_unique<SimulatedReader>(options, chosen);
    // Force notify trigger: a reader in notification mode sends a round at once.
    reader->SetHandler(0x34, [this](const Command&) {
        if (notifier_) {
            notifier_->Queue(NotificationRoundLocked());
        }
        return StatusReply(kStatusOk);
    });
    return reader;
}

Simulator::~Simulator() {
    Stop();
}

template <typename T>
void Simulator::SetEndpoint(T* field, const T& value) {
    std::lock_guard lock(mutex_);
    *field = value;
}

// Each server is stored under transportsMutex_ before it starts accepting, so a
// StopNetworkTransports that runs meanwhile finds it and stops it. Returns at the first failure,
// leaving any transport that already started running.
std::string Simulator::StartNetworkTransports(bool tcp, bool usb) {
    if (tcp && options_.tcp) {
        auto server = std::make_unique<SocketServer>();
        // After a restart the reader comes back on the port it had.
        const int port = endpoints().tcpPort != 0 ? endpoints().tcpPort : options_.tcpPort;
        if (const int error = server->ListenTcp(options_.tcpHost, port); error != 0) {
            return "TCP/IP " + options_.tcpHost + ":" + std::to_string(port) + ": " +
                   std::strerror(error);
        }
        SetEndpoint(&endpoints_.tcpPort, server->port());
        SocketServer& started = *server;
        {
            std::lock_guard lock(transportsMutex_);
            tcp_ = std::move(server);
        }
        started.Start([this](int fd) { ServeStream(*this, fd, StreamPort::kTcp); });
    }
    if (usb && !options_.usbBus.empty()) {
        ::mkdir(options_.usbBus.c_str(), 0700);
        if (!maker::IsPrivateFolder(options_.usbBus)) {
            return "USB bus " + options_.usbBus + ": not a folder of this user alone";
        }
        const std::string socket = options_.usbBus + "/" + maker::UsbDeviceName(options_.deviceId);
        {
            // Truncated on every start, so a previous PCSC name does not linger. The stream closes
            // at the end of this scope, so the description is complete before the socket listens.
            std::ofstream description(socket + maker::kUsbDescriptionSuffix, std::ios::trunc);
            if (!options_.pcscName.empty()) {
                description << "PCSC-Name=" << options_.pcscName << "\n";
            }
        }
        auto server = std::make_unique<SocketServer>();
        if (const int error = server->ListenUnix(socket); error != 0) {
            return "USB bus " + socket + ": " + std::strerror(error);
        }
        SetEndpoint(&endpoints_.usbSocket, socket);
        SocketServer& started = *server;
        {
            std::lock_guard lock(transportsMutex_);
            usb_ = std::move(server);
        }
        started.Start([this](int fd) { ServeStream(*this, fd, StreamPort::kUsb); });
    }
    return {};
}

// The servers are moved out under transportsMutex_ and stopped after it is released.
void Simulator::StopNetworkTransports(bool tcp, bool usb) {
    std::unique_ptr<SocketServer> tcpServer;
    std::unique_ptr<SocketServer> usbServer;
    {
        std::lock_guard lock(transportsMutex_);
        if (tcp) {
            tcpServer = std::move(tcp_);
        }
        if (usb) {
            usbServer = std::move(usb_);
        }
    }
    // Their connection threads may be waiting for transportsMutex_: they end unlocked.
    if (tcpServer) {
        tcpServer->Stop();
    }
    if (usbServer) {
        // The device leaves the bus: its socket and description go.
        usbServer->Stop();
        ::unlink(endpoints_.usbSocket.c_str());
        ::unlink((endpoints_.usbSocket + maker::kUsbDescriptionSuffix).c_str());
    }
}

void Simulator::LeaveNetworkPorts(bool tcp, bool usb) {
    std::lock_guard lock(transportsMutex_);
    if (tcp && tcp_) {
        // StopAccepting only refuses new connections; those already open go on until the
        // supervisor stops the server.
        tcp_->StopAccepting();
    }
    if (usb && usb_) {
        // The device stays listed until the supervisor takes it off the bus with its
        // connections, as a device that resets is seen: present, then gone, then back.
        usb_->StopAccepting();
    }
}

// A second call while running does nothing and reports success. The steps run in order: capture
// folder, TCP/IP and USB, RFC 2217, then the pseudo-terminal. Each step runs only if every earlier
// one succeeded.
std::string Simulator::Start() {
    if (started_) {
        return {};
    }
    started_ = true;
    std::string error =
        options_.captureDir.empty() ? std::string() : PrepareCaptureFolder(options_.captureDir);
    if (error.empty()) {
        error = StartNetworkTransports(true, true);
    }
    if (error.empty() && options_.rfc2217) {
        rfc2217_ = std::make_unique<SocketServer>();
        if (const int failure = rfc2217_->ListenTcp(options_.rfc2217Host, options_.rfc2217Port);
            failure != 0) {
            error = "RFC 2217 port: " + std::string(std::strerror(failure));
        } else {
            SetEndpoint(&endpoints_.rfc2217Port, rfc2217_->port());
            rfc2217_->Start([this](int fd) { ServeRfc2217(*this, fd); });
        }
    }
    if (error.empty() && !options_.ptyLink.empty()) {
        pty_ = std::make_unique<PtyEndpoint>(*this);
        error = pty_->Start(options_.ptyLink);
        // The path is recorded even when the pseudo-terminal failed to start.
        SetEndpoint(&endpoints_.ptyPath, pty_->path());
    }
    if (options_.notifyPort != 0) {
        NotifyTo(options_.notifyHost, options_.notifyPort);
    }
    // Both threads start even after a failure. started_ is already true, so Stop then joins them
    // and closes whatever did open.
    supervisor_ = std::thread([this] { Supervise(); });
    terminalClock_ = std::thread([this] { RunTerminalClock(); });
    if (!error.empty()) {
        Stop();
    }
    return error;
}

void Simulator::Stop() {
    if (!started_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The threads are joined before the transports go, so the supervisor cannot restart a
    // transport that is being stopped.
    if (supervisor_.joinable()) {
        supervisor_.join();
    }
    if (terminalClock_.joinable()) {
        terminalClock_.join();
    }
    std::shared_ptr<Notifier> notifier;
    {
        std::lock_guard lock(mutex_);
        // The notifier is taken out under the lock but destroyed after it, because its thread
        // takes mutex_ for a round.
        notifier.swap(notifier_);
    }
    notifier.reset();
    StopNetworkTransports(true, true);
    if (rfc2217_) {
        rfc2217_->Stop();
        rfc2217_.reset();
    }
    if (pty_) {
        pty_->Stop();
        pty_.reset();
    }
    started_ = false;
}

void Simulator::Supervise() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The wait ends when there is a queued outage or when the simulator stops; outages run one
        // at a time, in the order they were queued.
        changed_.wait(lock, [this] { return stopping_ || !outagesRequested_.empty(); });
        if (stopping_) {
            return;
        }
        const Outage outage = outagesRequested_.front();
        outagesRequested_.pop_front();
        // Gone from the ports of the outage: TCP/IP refuses, the USB device leaves the bus,
        // serial lines fall silent (Process answers nothing while offline).
        lock.unlock();
        StopNetworkTransports(outage.tcp, outage.usb);
        lock.lock();
        // With awayUntilRequest, an offline reader that keeps the connections of at least one
        // stream transport stays away until a request arrives on one of them. Otherwise it comes
        // back after outage.ms.
        if (options_.awayUntilRequest && !online_ && (!outage.tcp || !outage.usb)) {
            changed_.wait(lock, [this] { return stopping_ || requestsWhileAway_ > 0; });
        } else {
            changed_.wait_for(lock, std::chrono::milliseconds(outage.ms),
                              [this] { return stopping_; });
        }
        if (stopping_) {
            return;
        }
        if (outage.restart) {
            reader_->Restarted();
            ++restarts_;
        }
        // The reader answers again before its network ports take connections: a request on a
        // connection made the moment the port listens is answered, not dropped.
        online_ = online_ || outage.serial;
        // Clearing held_ and notifying releases ProcessStream callers that were holding their
        // requests.
        held_ = {};
        changed_.notify_all();
        lock.unlock();
        StartNetworkTransports(outage.tcp, outage.usb);
        lock.lock();
    }
}

Endpoints Simulator::endpoints() const {
    std::lock_guard lock(mutex_);
    return endpoints_;
}

std::vector<std::uint8_t> Simulator::Process(std::span<const std::uint8_t> frame,
                                             const LineCheck& lineMatches) {
    std::lock_guard lock(mutex_);
    // Judged under the lock: a restart that changes the line does not slip in between.
    if (!online_ || !lineMatches(reader_->line())) {
        return {};
    }
    return AnswerLocked(frame);
}

SerialLine Simulator::Line() const {
    std::lock_guard lock(mutex_);
    return reader_->line();
}

std::vector<std::uint8_t> Simulator::ProcessStream(std::span<const std::uint8_t> frame,
                                                   StreamPort port) {
    std::unique_lock lock(mutex_);
    if (!online_) {
        // Counting the request and notifying wakes a supervisor that is waiting for a request
        // before it ends the outage.
        ++requestsWhileAway_;
        changed_.notify_all();
    }
    // Through an outage that keeps this transport's connections, the connection's buffer holds
    // the request until the reader is back to read it. (An outage that drops them closes this
    // connection, and the supervisor waits for its thread; nothing may wait then.)
    changed_.wait(lock, [&] { return online_ || stopping_ || !held_.Holds(port); });
    // Reached with the reader still away when this port's connections are not held, or when the
    // simulator is stopping. The request then gets no answer.
    if (!online_ || stopping_) {
        return {};
    }
    return AnswerLocked(frame);
}

std::vector<std::uint8_t> Simulator::AnswerLocked(std::span<const std::uint8_t> frame) {
    Outage outage;
    auto answer = reader_->Answer(frame, &outage);
    if (!answer.empty()) {
        // A bootloader terminal that has just started greets behind the answer.
        const auto banner = reader_->terminal().TakeBanner();
        answer.insert(answer.end(), banner.begin(), banner.end());
    }
    if (outage.any()) {
        LeaveLocked(outage);
        if (answer.empty()) {
            // The answer was lost: nothing goes out to wait for.
            outagesRequested_.push_back(outage);
            changed_.notify_all();
        } else {
            // The outage has already begun through LeaveLocked. It is queued only after AfterSend,
            // so the announcing answer goes out before the supervisor tears down the transport
            // carrying it.
            outagePending_ = outage;
        }
    }
    return answer;
}

void Simulator::LeaveLocked(const Outage& outage) {
    online_ = online_ && !outage.serial;
    LeaveNetworkPorts(outage.tcp, outage.usb);
    // For example, serial on, tcp off, usb on gives online_ false and held_ {true, false}. TCP/IP
    // connections then hold their requests, while USB connections are dropped by the supervisor.
    // With serial off, online_ may stay true, and then nothing is held.
    held_ = {!online_ && !outage.tcp, !online_ && !outage.usb};
    // Counts restart from zero for each outage, so a request from an earlier one cannot end this
    // one.
    requestsWhileAway_ = 0;
}

void Simulator::AfterSend() {
    std::lock_guard lock(mutex_);
    if (outagePending_) {
        outagesRequested_.push_back(*outagePending_);
        outagePending_.reset();
        changed_.notify_all();
    }
}

void Simulator::InjectFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    reader_->faults().Add(fault);
}

void Simulator::InjectFlashFault(const FlashFault& fault) {
    std::lock_guard lock(mutex_);
    // A device number of zero or more aims at that bus device's loader. A negative number aims at
    // the reader's own flash loader.
    if (fault.device >= 0) {
        // A device without a loader has nothing to hit.
        if (FlashLoader* loader = reader_->bus().Loader(static_cast<std::uint8_t>(fault.device))) {
            loader->faults().Add(fault);
        }
        return;
    }
    reader_->flash().faults().Add(fault);
}

void Simulator::ClearFaults() {
    std::lock_guard lock(mutex_);
    reader_->faults().Clear();
    reader_->flash().faults().Clear();
    reader_->terminal().ClearFaults();
}

void Simulator::SwapReader(const SimOptions& options) {
    std::lock_guard lock(mutex_);
    // The new engine gets a fresh 0x34 handler from MakeReader; counts, faults and login of the
    // old one go with it.
    reader_ = MakeReader(options);
}

void Simulator::WithReader(const std::function<void(SimulatedReader&)>& change) {
    std::lock_guard lock(mutex_);
    change(*reader_);
}

int Simulator::CommandCount(std::uint8_t controlByte) const {
    std::lock_guard lock(mutex_);
    return reader_->CommandCount(controlByte);
}

std::vector<std::uint8_t> Simulator::ConfigBlock(bool eeprom, std::size_t block) const {
    std::lock_guard lock(mutex_);
    // A block the memory does not have reads as empty. Otherwise the bytes are copied out while
    // the lock is held.
    if (!reader_->config().Has(eeprom, block)) {
        return {};
    }
    const auto data = reader_->config().Block(eeprom, block);
    return {data.begin(), data.end()};
}

void Simulator::PressButton() {
    std::lock_guard lock(mutex_);
    reader_->button().Press();
}

std::array<std::uint16_t, 3> Simulator::WlanModule() const {
    std::lock_guard lock(mutex_);
    return reader_->wlanModule();
}

bool Simulator::LoggedIn() const {
    std::lock_guard lock(mutex_);
    return reader_->loggedIn();
}

bool Simulator::Online() const {
    std::lock_guard lock(mutex_);
    return online_;
}

int Simulator::RestartCount() const {
    std::lock_guard lock(mutex_);
    return restarts_;
}

FirmwareVersion Simulator::Firmware() const {
    std::lock_guard lock(mutex_);
    return reader_->firmware();
}

std::vector<std::uint8_t> Simulator::CapturedImage(std::uint8_t target) const {
    std::lock_guard lock(mutex_);
    return reader_->flash().Captured(target);
}

std::vector<FlashRequest> Simulator::FlashRequests() const {
    std::lock_guard lock(mutex_);
    return reader_->flash().requests();
}

std::string Simulator::CaptureError() const {
    std::lock_guard lock(mutex_);
    return reader_->flash().captureError();
}

void Simulator::NotifyTo(const std::string& host, int port) {
    // The notifier is built outside the lock; its round callback takes mutex_ itself whenever it
    // runs.
    auto notifier = std::make_shared<Notifier>(host, port, options_.notifyIntervalMs, [this] {
        std::lock_guard lock(mutex_);
        return NotificationRoundLocked();
    });
    {
        std::lock_guard lock(mutex_);
        // After the swap the local holds the replaced notifier, which is destroyed when the
        // function returns, once the lock is released.
        notifier.swap(notifier_);
    }
    // The notifier replaced ends here, unlocked.
}

std::string Simulator::Notify() {
    std::shared_ptr<Notifier> notifier;
    Notifier::Frames frames;
    {
        std::lock_guard lock(mutex_);
        if (!notifier_) {
            return "no host to notify";
        }
        // The copy keeps the notifier alive through Send even if NotifyTo or Stop replaces it
        // meanwhile. Send runs unlocked, so the reader keeps answering while it waits.
        notifier = notifier_;
        frames = NotificationRoundLocked();
    }
    return notifier->Send(std::move(frames));
}

std::vector<std::vector<std::uint8_t>> Simulator::NotificationRoundLocked() {
    // The counter is incremented before use, so the first round passes 1.
    return NotificationFrames(options_, reader_->field(), ++notificationRounds_);
}

}  // namespace sim
