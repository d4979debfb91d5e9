// A change of line settings through the serial library never overtakes the bytes written
// before it: a terminal device is changed only once its driver has sent the output, and a
// network serial port (RFC 2217), whose far end applies a setting as it arrives, gets the
// change only once the line has had the time to carry those bytes at the settings in force.
//
// A pseudo-terminal drains at once, so what the library asks of the driver is seen here by
// standing in for the C library's terminal calls (this program's own definitions come first),
// which record each call and pass it on.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "maker/common/rfc2217.h"
#include "reader/qscom.h"
#include "sim/socket_server.h"
#include "tests/maker/sim_fixture.h"

namespace {

// The terminal calls made while recording: "drain", or "set" with the moment it asked for.
struct TerminalCalls {
    std::mutex mutex;
    bool recording = false;
    std::vector<std::string> calls;

    void Note(std::string call) {
        std::lock_guard lock(mutex);
        if (recording) {
            calls.push_back(std::move(call));
        }
    }
};

TerminalCalls& Recorded() {
    static TerminalCalls calls;
    return calls;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int tcdrain(int fd) {
    static const auto next = Next<int (*)(int)>("tcdrain");
    Recorded().Note("drain");
    return next(fd);
}

extern "C" int tcsetattr(int fd, int actions, const struct termios* settings) {
    static const auto next = Next<int (*)(int, int, const struct termios*)>("tcsetattr");
    Recorded().Note(actions == TCSANOW     ? "set now"
                    : actions == TCSADRAIN ? "set after drain"
                                           : "set after flush");
    return next(fd, actions, settings);
}

namespace {

class OpenPort {
public:
    explicit OpenPort(int number) : handle_(QSCOM_OpenPort(std::to_string(number).c_str())) {}
    ~OpenPort() {
        if (handle_ > 0) {
            QSCOM_ClosePort(handle_);
        }
    }
    int get() const { return handle_; }

private:
    int handle_;
};

const unsigned char kResetLine[] = {'R', 'E', 'S', 'E', 'T', '\r'};

TEST(SerialDrain, TerminalDeviceIsChangedOnlyOnceItsOutputIsSent) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    vorn_test::PortOverride override(21, ::ptsname(master));
    OpenPort port(21);
    ASSERT_GT(port.get(), 0);
    ASSERT_EQ(QSCOM_SetPortPara(port.get(), "Baud", "38400"), 0);

    for (const auto& [key, value] : {std::pair{"Baud", "115200"}, std::pair{"Frame", "8N1"}}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(QSCOM_Transmit(port.get(), kResetLine, sizeof kResetLine), 6);
        {
            std::lock_guard lock(Recorded().mutex);
            Recorded().calls.clear();
            Recorded().recording = true;
        }
        EXPECT_EQ(QSCOM_SetPortPara(port.get(), key, value), 0);
        std::lock_guard lock(Recorded().mutex);
        Recorded().recording = false;
        const std::vector<std::string>& calls = Recorded().calls;
        ASSERT_FALSE(calls.empty());
        const bool drained =
            calls.front() == "set after drain" || (calls.front() == "drain" && calls.size() > 1);
        EXPECT_TRUE(drained) << calls.front();
    }
    ::close(master);
}

// A network serial port that records when each piece of data and each baud rate arrives.
class RecordingNetworkPort {
public:
    using Clock = std::chrono::steady_clock;

    RecordingNetworkPort() {
        EXPECT_EQ(server_.ListenTcp("127.0.0.1", 0), 0);
        server_.Start([this](int fd) { Serve(fd); });
    }
    std::string path() const { return "rfc2217://127.0.0.1:" + std::to_string(server_.port()); }

    // The moment the baud rate `baud` was set, once it has come (at most 10 s).
    std::optional<Clock::time_point> BaudSetAt(std::uint32_t baud) {
        std::unique_lock lock(mutex_);
        const auto set = [&] {
            for (const auto& [when, value] : bauds_) {
                if (value == baud) {
                    return std::optional(when);
                }
            }
            return std::optional<Clock::time_point>();
        };
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return set().has_value(); });
        return set();
    }
    std::size_t DataReceived() {
        std::lock_guard lock(mutex_);
        return data_;
    }

private:
    void Serve(int fd) {
        namespace t = maker::rfc2217;
        t::Decoder decoder;
        std::vector<std::uint8_t> data;
        std::vector<t::Command> commands;
        std::uint8_t buffer[512];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            const Clock::time_point now = Clock::now();
            data.clear();
            commands.clear();
            decoder.Feed({buffer, static_cast<std::size_t>(n)}, data, commands);
            std::lock_guard lock(mutex_);
            data_ += data.size();
            for (const t::Command& command : commands) {
                if (command.verb == t::kSb && command.option == t::kOptionComPort &&
                    command.value.size() == 5 && command.value[0] == t::kSetBaudRate) {
                    const std::uint32_t baud = (std::uint32_t{command.value[1]} << 24) |
                                               (command.value[2] << 16) | (command.value[3] << 8) |
                                               command.value[4];
                    bauds_.emplace_back(now, baud);
                }
            }
            changed_.notify_all();
        }
    }

    sim::SocketServer server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<Clock::time_point, std::uint32_t>> bauds_;
    std::size_t data_ = 0;
};

TEST(SerialDrain, NetworkSerialPortIsChangedOnlyOnceTheLineCarriedTheBytes) {
    struct Case {
        const char* frame;
        int bitsPerCharacter;
    };
    for (const Case c : {Case{"8E1", 11}, Case{"8N2", 11}, Case{"7N1", 9}}) {
        SCOPED_TRACE(c.frame);
        RecordingNetworkPort far;
        vorn_test::PortOverride override(22, far.path());
        OpenPort port(22);
        ASSERT_GT(port.get(), 0);
        ASSERT_EQ(QSCOM_SetPortPara(port.get(), "Baud", "9600"), 0);
        ASSERT_EQ(QSCOM_SetPortPara(port.get(), "Frame", c.frame), 0);

        const std::vector<unsigned char> bytes(200, 0x55);
        const auto written = RecordingNetworkPort::Clock::now();
        ASSERT_EQ(QSCOM_Transmit(port.get(), bytes.data(), static_cast<int>(bytes.size())), 200);
        ASSERT_EQ(QSCOM_SetPortPara(port.get(), "Baud", "115200"), 0);
        const auto changed = far.BaudSetAt(115200);
        ASSERT_TRUE(changed.has_value());
        EXPECT_EQ(far.DataReceived(), bytes.size());
        // 200 characters of this frame at 9600 baud.
        const auto carried =
            std::chrono::microseconds(200LL * c.bitsPerCharacter * 1'000'000 / 9600);
        EXPECT_GE(*changed - written, carried);
    }
}

}  // namespace
