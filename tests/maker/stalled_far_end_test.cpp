// Far ends that stop taking bytes or never answer: a pseudo-terminal whose other side is never
// read, a network serial port (RFC 2217) and a TCP/IP peer that accept and never read, a
// simulated USB device that never reads or, back from a reset, accepts no connection. Every
// write of the serial, TCP/IP and USB libraries ends at its bound (the time the line needs to
// carry the request at the settings in force, plus the port's time-out; over TCP/IP and USB the
// time-out alone), and closing the port from another thread ends a call that waits on the far
// end at once.
//
// Each library call runs on a thread of its own and is watched with a generous bound, so that
// a call that never ends fails its case instead of hanging the program; the far end then goes
// away, which frees the call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "sim/socket_server.h"
#include "tests/maker/call_on_thread.h"
#include "tests/maker/sim_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;
using vorn_test::CallOnThread;

// "Within a moment": generous for a loaded machine, far below any wait of the failing cases
// (37 s for a frame at 9600 baud, a minute's time-out, or for ever).
constexpr auto kMoment = std::chrono::seconds(5);
constexpr std::size_t kFrameSize = 32000;
constexpr std::uint32_t kDeviceId = 0x00000042;

// How long a line at `baud` with `bitsPerCharacter` needs for `count` characters.
Clock::duration LineTime(long baud, int bitsPerCharacter, std::size_t count) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(count) * bitsPerCharacter / static_cast<double>(baud)));
}

// A far end that accepts connections and never reads from them, over TCP/IP on the loopback
// address or on a Unix-domain socket.
class UnreadingPeer {
public:
    UnreadingPeer() {
        EXPECT_EQ(server_.ListenTcp("127.0.0.1", 0), 0);
        server_.Start(HoldUnread);
    }
    explicit UnreadingPeer(const std::string& unixPath) {
        EXPECT_EQ(server_.ListenUnix(unixPath), 0);
        server_.Start(HoldUnread);
    }
    int port() const { return server_.port(); }
    // Ends every connection and stops listening.
    void Release() { server_.Stop(); }

private:
    static void HoldUnread(int fd) {
        pollfd p{fd, POLLRDHUP, 0};
        while ((::poll(&p, 1, -1) >= 0 || errno == EINTR) &&
               (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) {
        }
    }
    sim::SocketServer server_;
};

// A Unix-domain listener whose queue of connects is full, and which never accepts one.
class RefusingListener {
public:
    explicit RefusingListener(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ::unlink(path.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 0), 0);
        for (int i = 0; i < 64; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                EXPECT_EQ(errno, EAGAIN);
                ::close(fd);
                return;
            }
            waiting_.push_back(fd);
        }
        ADD_FAILURE() << "the listener's queue never filled";
    }
    ~RefusingListener() { Release(); }
    void Release() {
        for (int fd : waiting_) {
            ::close(fd);
        }
        waiting_.clear();
        if (listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        }
    }

private:
    int listener_ = -1;
    std::vector<int> waiting_;
};

// An open port of one of the libraries whose far end takes no bytes and never answers.
class StalledPort {
public:
    virtual ~StalledPort() = default;
    int handle() const { return handle_; }
    int Code(int offset) const { return errorBase_ - offset; }

    virtual int Transmit(const Bytes& data) = 0;
    virtual int Transceive(const Bytes& request) = 0;
    virtual int Set(const char* key, const char* value) = 0;
    virtual std::string ErrorText(int code) = 0;
    int Close() {
        closed_ = true;
        return CloseHandle();
    }
    // The far end goes away: frees a call that the library left waiting on it.
    virtual void Release() = 0;

protected:
    explicit StalledPort(int errorBase) : errorBase_(errorBase) {}
    virtual int CloseHandle() = 0;
    // For the destructor of each kind, before its far end goes.
    void CloseIfOpen() {
        if (handle_ > 0 && !closed_) {
            Close();
        }
    }

    int handle_ = 0;

private:
    const int errorBase_;
    bool closed_ = false;
};

// Serial port 31: on a pseudo-terminal whose other side is never read, or on a network serial
// port whose server never reads.
class StalledSerialPort : public StalledPort {
public:
    enum class Line { kPseudoTerminal, kNetwork };
    static constexpr int kNumber = 31;

    StalledSerialPort(Line line, const char* baud, const char* frame, int timeoutMs)
        : StalledPort(QSCOM_ERROR_BASE) {
        if (line == Line::kNetwork) {
            peer_ = std::make_unique<UnreadingPeer>();
            Open("rfc2217://127.0.0.1:" + std::to_string(peer_->port()));
        } else {
            master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            EXPECT_EQ(::grantpt(master_), 0);
            EXPECT_EQ(::unlockpt(master_), 0);
            Open(::ptsname(master_));
        }
        EXPECT_EQ(Set("Baud", baud), 0);
        EXPECT_EQ(Set("Frame", frame), 0);
        EXPECT_EQ(Set("Timeout", std::to_string(timeoutMs).c_str()), 0);
        EXPECT_EQ(Set("LogLevel", "1"), 0);
        EXPECT_EQ(Set("LogFile", "1"), 0);
    }
    ~StalledSerialPort() override {
        CloseIfOpen();
        Release();
    }
    static std::string LogName() {
        return "QSCOM_LogFile_V03.04.00_COM" + std::to_string(kNumber) + ".txt";
    }

    int Transmit(const Bytes& data) override {
        return QSCOM_Transmit(handle_, data.data(), static_cast<int>(data.size()));
    }
    int Transceive(const Bytes& request) override {
        unsigned char answer[256];
        return QSCOM_Transceive(handle_, request.data(), static_cast<int>(request.size()), answer,
                                sizeof answer);
    }
    int Set(const char* key, const char* value) override {
        return QSCOM_SetPortPara(handle_, key, value);
    }
    std::string ErrorText(int code) override {
        char text[QSCOM_MAX_TEXT] = {};
        QSCOM_GetErrorText(code, text);
        return text;
    }
    void Release() override {
        if (peer_) {
            peer_->Release();
        }
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

protected:
    int CloseHandle() override { return QSCOM_ClosePort(handle_); }

private:
    void Open(const std::string& path) {
        vorn_test::PortOverride override(kNumber, path);
        handle_ = QSCOM_OpenPort(std::to_string(kNumber).c_str());
        EXPECT_GT(handle_, 0);
    }

    std::unique_ptr<UnreadingPeer> peer_;
    int master_ = -1;
};

class StalledTcpSocket : public StalledPort {
public:
    explicit StalledTcpSocket(int timeoutMs) : StalledPort(QSTCP_ERROR_BASE) {
        handle_ = QSTCP_Connect("127.0.0.1", peer_.port());
        EXPECT_GT(handle_, 0);
        EXPECT_EQ(Set("Timeout", std::to_string(timeoutMs).c_str()), 0);
    }
    ~StalledTcpSocket() override { CloseIfOpen(); }

    int Transmit(const Bytes& data) override {
        return QSTCP_Transmit(handle_, data.data(), static_cast<int>(data.size()));
    }
    int Transceive(const Bytes& request) override {
        unsigned char answer[256];
        return QSTCP_Transceive(handle_, request.data(), static_cast<int>(request.size()), answer,
                                sizeof answer);
    }
    int Set(const char* key, const char* value) override {
        return QSTCP_SetSocketPara(handle_, key, value);
    }
    std::string ErrorText(int code) override {
        char text[QSTCP_MAX_TEXT] = {};
        QSTCP_GetErrorText(code, text);
        return text;
    }
    void Release() override { peer_.Release(); }

protected:
    int CloseHandle() override { return QSTCP_DisConnect(handle_); }

private:
    UnreadingPeer peer_;
};

// A device on a simulated bus of its own that never reads; or, `acceptsNone`, that resets
// after the open and comes back with a full queue of connects, accepting none.
class StalledUsbDevice : public StalledPort {
public:
    StalledUsbDevice(int timeoutMs, bool acceptsNone)
        : StalledPort(QSUSB_ERROR_BASE), path_(bus_ / "00000042") {
        ::setenv("VORN_USB_BUS", bus_.path().c_str(), 1);
        peer_ = std::make_unique<UnreadingPeer>(path_);
        handle_ = QSUSB_OpenDevice(kDeviceId);
        EXPECT_GT(handle_, 0);
        EXPECT_EQ(Set("Timeout", std::to_string(timeoutMs).c_str()), 0);
        if (acceptsNone) {
            peer_->Release();
            refusing_ = std::make_unique<RefusingListener>(path_);
        }
    }
    ~StalledUsbDevice() override {
        CloseIfOpen();
        Release();
        ::unsetenv("VORN_USB_BUS");
    }

    int Transmit(const Bytes& data) override {
        return QSUSB_Transmit(handle_, QSUSB_INTERFACE_FRAMES, data.data(),
                              static_cast<int>(data.size()));
    }
    int Transceive(const Bytes& request) override {
        unsigned char answer[256];
        return QSUSB_Transceive(handle_, QSUSB_INTERFACE_FRAMES, 0, request.data(),
                                static_cast<int>(request.size()), answer, sizeof answer);
    }
    int Set(const char* key, const char* value) override {
        return QSUSB_SetDevicePara(handle_, key, value);
    }
    std::string ErrorText(int code) override {
        char text[QSUSB_MAX_TEXT] = {};
        QSUSB_GetErrorText(code, text);
        return text;
    }
    void Release() override {
        peer_->Release();
        if (refusing_) {
            refusing_->Release();
        }
    }

protected:
    int CloseHandle() override { return QSUSB_CloseDevice(handle_); }

private:
    vorn_test::TempFolder bus_;
    const std::string path_;
    std::unique_ptr<UnreadingPeer> peer_;
    std::unique_ptr<RefusingListener> refusing_;
};

// Makes a new temporary folder the working directory (where the serial library writes its port
// log) for the life of the guard.
class WorkInTemporaryFolder {
public:
    WorkInTemporaryFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder_.path());
    }
    ~WorkInTemporaryFolder() { std::filesystem::current_path(previous_); }
    std::string operator/(const std::string& name) const { return folder_ / name; }

private:
    vorn_test::TempFolder folder_;
    const std::filesystem::path previous_;
};

using PortMaker = std::function<std::unique_ptr<StalledPort>()>;

PortMaker Serial(StalledSerialPort::Line line, const char* baud, const char* frame, int timeoutMs) {
    return [=] { return std::make_unique<StalledSerialPort>(line, baud, frame, timeoutMs); };
}
PortMaker Tcp(int timeoutMs) {
    return [=] { return std::make_unique<StalledTcpSocket>(timeoutMs); };
}
PortMaker Usb(int timeoutMs, bool acceptsNone = false) {
    return [=] { return std::make_unique<StalledUsbDevice>(timeoutMs, acceptsNone); };
}

// A request frame of the reader protocol (0x52) that no far end here answers.
const Bytes kSmallRequest = {0x05, 0xFF, 0x52, 0xD9, 0x8E};

// Runs `call` on a thread of its own and gives its result once it has ended within `bound`;
// a call that outlasts it fails the case, and the far end goes away to end it.
std::optional<int> Watched(StalledPort& port, std::function<int()> call, Clock::duration bound) {
    CallOnThread running(std::move(call));
    const std::optional<int> result = running.ResultWithin(bound);
    if (!result) {
        ADD_FAILURE() << "the call waits longer than "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(bound).count()
                      << " ms";
        port.Release();
    }
    return result;
}

// Sends frames of kFrameSize bytes until one fails; each call must end within `bound`
// (plus a moment). The failing call's result, or nullopt once a call outlasted its bound.
std::optional<int> SendUntilRefused(StalledPort& port, Clock::duration bound) {
    const Bytes frame(kFrameSize, 0x55);
    for (int sent = 0; sent < 2000; ++sent) {
        const std::optional<int> result = Watched(
            port, [&] { return port.Transmit(frame); }, bound + kMoment);
        if (!result || *result < 0) {
            return result;
        }
        EXPECT_EQ(*result, static_cast<int>(kFrameSize));
    }
    ADD_FAILURE() << "the far end took 2000 frames";
    return std::nullopt;
}

TEST(StalledFarEnd, EveryWriteEndsAtTheLinesTimeForTheRequestPlusTheTimeOut) {
    using Line = StalledSerialPort::Line;
    struct Case {
        const char* name;
        PortMaker open;
        Clock::duration bound;  // of a write of kFrameSize bytes
        int failure;            // the error offset of the call that gives up
    };
    using std::chrono::milliseconds;
    const Case cases[] = {
        {"pseudo-terminal, 921600 baud, 8N1, time-out 100 ms",
         Serial(Line::kPseudoTerminal, "921600", "8N1", 100),
         LineTime(921600, 10, kFrameSize) + milliseconds(100), QS_PORT_ERR_WRITE_TIMEOUT},
        {"pseudo-terminal, 230400 baud, 7E2, time-out 200 ms",
         Serial(Line::kPseudoTerminal, "230400", "7E2", 200),
         LineTime(230400, 11, kFrameSize) + milliseconds(200), QS_PORT_ERR_WRITE_TIMEOUT},
        {"network serial port, 921600 baud, 8E1, time-out 100 ms",
         Serial(Line::kNetwork, "921600", "8E1", 100),
         LineTime(921600, 11, kFrameSize) + milliseconds(100), QS_PORT_ERR_WRITE_TIMEOUT},
        {"network serial port, 460800 baud, 8O2, time-out 0 ms",
         Serial(Line::kNetwork, "460800", "8O2", 0), LineTime(460800, 12, kFrameSize),
         QS_PORT_ERR_WRITE_TIMEOUT},
        {"TCP/IP, time-out 100 ms", Tcp(100), milliseconds(100), QS_PORT_ERR_WRITE_TIMEOUT},
        {"TCP/IP, time-out 400 ms", Tcp(400), milliseconds(400), QS_PORT_ERR_WRITE_TIMEOUT},
        {"USB, time-out 150 ms", Usb(150), milliseconds(150), QS_PORT_ERR_WRITE_TIMEOUT},
        {"USB, back from a reset accepting no connection, time-out 150 ms", Usb(150, true),
         milliseconds(150), QS_PORT_ERR_CONNECT_TIMEOUT},
    };
    WorkInTemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto port = c.open();
        ASSERT_GT(port->handle(), 0);
        const std::optional<int> refused = SendUntilRefused(*port, c.bound);
        if (!refused) {
            continue;
        }
        EXPECT_EQ(*refused, port->Code(c.failure));
        EXPECT_NE(port->ErrorText(*refused).find("time-out"), std::string::npos)
            << port->ErrorText(*refused);
        // A request and its answer on the stalled line end too: its write gives up as well,
        // unless the network found room for it in the meantime, and then its receive.
        const Bytes frame(kFrameSize, 0x55);
        const std::optional<int> exchanged = Watched(
            *port, [&] { return port->Transceive(frame); }, c.bound + kMoment);
        if (exchanged && *exchanged != port->Code(c.failure)) {
            EXPECT_EQ(*exchanged, port->Code(QS_PORT_ERR_TIMEOUT));
        }
        EXPECT_EQ(port->Close(), 0);
    }
    // The serial port log tells how much of each refused frame went out.
    const std::string log = vorn_test::ReadFile(folder / StalledSerialPort::LogName());
    EXPECT_NE(log.find("transmit gave up: "), std::string::npos) << log;
    EXPECT_NE(log.find(" of 32000 bytes went out; the line took no more"), std::string::npos);
    EXPECT_NE(log.find("transceive gave up: "), std::string::npos);
}

TEST(StalledFarEnd, ClosingThePortEndsACallThatWaitsOnTheFarEndAtOnce) {
    using Line = StalledSerialPort::Line;
    const Bytes frame(kFrameSize, 0x55);
    const auto transceiveFrame = [&](StalledPort& port) { return port.Transceive(frame); };
    const auto transceiveSmall = [](StalledPort& port) { return port.Transceive(kSmallRequest); };
    // Frames until the far end holds no more: the last one waits.
    const auto transmitUntilFull = [&](StalledPort& port) {
        int result = 0;
        for (int sent = 0; sent < 2000 && result >= 0; ++sent) {
            result = port.Transmit(frame);
        }
        return result;
    };
    struct Case {
        const char* name;
        PortMaker open;
        std::function<int(StalledPort&)> call;
    };
    const Case cases[] = {
        {"pseudo-terminal at 9600 baud: a frame that the line needs 37 s for",
         Serial(Line::kPseudoTerminal, "9600", "8E1", 3000), transceiveFrame},
        {"pseudo-terminal: an answer that never comes, time-out 60 s",
         Serial(Line::kPseudoTerminal, "115200", "8E1", 60000), transceiveSmall},
        {"network serial port at 9600 baud: frames beyond what the network holds",
         Serial(Line::kNetwork, "9600", "8E1", 3000), transmitUntilFull},
        {"network serial port at 9600 baud: a change of speed after a frame of 37 s",
         Serial(Line::kNetwork, "9600", "8E1", 3000),
         [&](StalledPort& port) {
             EXPECT_EQ(port.Transmit(frame), static_cast<int>(kFrameSize));
             return port.Set("Baud", "115200");
         }},
        {"network serial port: an answer that never comes, time-out 60 s",
         Serial(Line::kNetwork, "115200", "8E1", 60000), transceiveSmall},
        {"TCP/IP: frames beyond what the network holds, time-out 60 s", Tcp(60000),
         transmitUntilFull},
        {"TCP/IP: an answer that never comes, time-out 60 s", Tcp(60000), transceiveSmall},
        {"USB: frames beyond what the device holds, time-out 60 s", Usb(60000), transmitUntilFull},
        {"USB: an answer that never comes, time-out 60 s", Usb(60000), transceiveSmall},
        {"USB: back from a reset accepting no connection, time-out 60 s", Usb(60000, true),
         transceiveSmall},
    };
    WorkInTemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto port = c.open();
        ASSERT_GT(port->handle(), 0);
        CallOnThread waiting([&] { return c.call(*port); });
        EXPECT_TRUE(waiting.WaitsOnFarEnd());

        const std::optional<int> closed = Watched(
            *port, [&] { return port->Close(); }, kMoment);
        EXPECT_EQ(closed, 0);
        const std::optional<int> ended = waiting.ResultWithin(kMoment);
        EXPECT_EQ(ended, port->Code(QS_PORT_ERR_CLOSED_DURING_CALL));
        if (!ended) {
            port->Release();
        }
    }
    // What went out of the frame cut short is logged.
    const std::string log = vorn_test::ReadFile(folder / StalledSerialPort::LogName());
    EXPECT_NE(log.find(" of 32000 bytes went out\n"), std::string::npos) << log;
}

}  // namespace
