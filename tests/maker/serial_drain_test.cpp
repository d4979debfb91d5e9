// A change of line settings through the serial library never overtakes the bytes written
// before it: a terminal device is changed only once its driver has sent the output, and a
// network serial port (RFC 2217), whose far end applies a setting as it arrives, gets the
// change only once the line has had the time to carry those bytes at the settings in force.
// A terminal whose output does not drain (flow control holds it back, an adapter stalls) holds
// the change no longer than the line needs to carry what the driver holds, plus a margin.
//
// A pseudo-terminal drains at once, so the tests stand in for the driver: this program's own
// definitions of the C library's terminal calls come first, answer the library's questions
// about the output queue and the transmitter as each case says, record every call, and pass
// the rest on. The driver's own drain (tcdrain, TCSADRAIN) waits, as a real one does, until
// the queue is empty; on a stalled line only the end of the test releases it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "maker/common/rfc2217.h"
#include "reader/qscom.h"
#include "sim/socket_server.h"
#include "tests/maker/next_definition.h"
#include "tests/maker/sim_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// How the stand-in driver drains while a case runs. Unless it stalls, its queue empties at the
// line's pace, counted from the start of the case, and its transmitter then sends on for the
// characters given.
struct Drain {
    static constexpr int kNotReported = -1;
    static constexpr int kStalls = -2;

    std::size_t queued = 0;  // bytes it holds when the change is asked for
    bool queueStalls = false;
    int transmitter = kNotReported;  // characters it sends after the queue, or kStalls
};

class StandInDriver {
public:
    // `character`: how long the line takes for a character at the settings in force.
    void Start(const Drain& drain, std::chrono::nanoseconds character) {
        std::lock_guard lock(mutex_);
        drain_ = drain;
        start_ = Clock::now();
        character_ = character;
        active_ = true;
        released_ = false;
        calls_.clear();
    }
    // Ends the case, and with it any drain of the driver's own that still waits.
    std::vector<std::string> Stop() {
        std::lock_guard lock(mutex_);
        active_ = false;
        released_ = true;
        changed_.notify_all();
        return calls_;
    }

    // The answer to TIOCOUTQ; nullopt when no case runs.
    std::optional<int> Queue() {
        std::lock_guard lock(mutex_);
        if (!active_) {
            return std::nullopt;
        }
        const std::size_t queued = QueuedNow();
        calls_.push_back("queue " + std::to_string(queued));
        changed_.notify_all();
        return static_cast<int>(queued);
    }
    // Waits (at most 20 s) until the library has asked how much output the driver holds.
    bool WaitUntilQueueAsked() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] {
            return std::any_of(calls_.begin(), calls_.end(),
                               [](const std::string& call) { return call.rfind("queue", 0) == 0; });
        });
    }
    // The answer to TIOCSERGETLSR: the status, or -1 when the driver does not report it;
    // nullopt when no case runs.
    std::optional<int> Transmitter() {
        std::lock_guard lock(mutex_);
        if (!active_) {
            return std::nullopt;
        }
        if (drain_.transmitter == Drain::kNotReported) {
            calls_.push_back("transmitter not reported");
            return -1;
        }
        const bool busy =
            QueuedNow() > 0 || drain_.transmitter == Drain::kStalls ||
            Clock::now() <
                start_ + character_ * static_cast<long long>(drain_.queued + drain_.transmitter);
        calls_.push_back(busy ? "transmitter busy" : "transmitter empty");
        return busy ? 0 : TIOCSER_TEMT;
    }
    void DiscardOutput() {
        std::lock_guard lock(mutex_);
        if (active_) {
            calls_.push_back("discard output");
            drain_ = {};
        }
    }
    // Records a call; a drain of the driver's own waits until the queue is empty.
    void Call(const std::string& call, bool drains) {
        std::unique_lock lock(mutex_);
        if (!active_) {
            return;
        }
        calls_.push_back(call);
        if (drains) {
            changed_.wait_until(lock, drain_.queueStalls ? Clock::time_point::max() : DrainedAt(),
                                [this] { return released_; });
        }
    }

private:
    Clock::time_point DrainedAt() const {
        return start_ + character_ * static_cast<long long>(drain_.queued);
    }
    std::size_t QueuedNow() const {
        if (drain_.queueStalls || drain_.queued == 0) {
            return drain_.queued;
        }
        const auto sent = static_cast<std::size_t>((Clock::now() - start_) / character_);
        return drain_.queued - std::min(sent, drain_.queued);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool active_ = false;
    bool released_ = false;
    Drain drain_;
    Clock::time_point start_;
    std::chrono::nanoseconds character_{1};
    std::vector<std::string> calls_;
};

StandInDriver& Driver() {
    static StandInDriver driver;
    return driver;
}

}  // namespace

using vorn_test::NextDefinition;

extern "C" int ioctl(int fd, unsigned long request, ...) {
    static const auto next = NextDefinition<int (*)(int, unsigned long, ...)>("ioctl");
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (request == TIOCOUTQ) {
        if (const auto queued = Driver().Queue()) {
            *static_cast<int*>(argument) = *queued;
            return 0;
        }
    } else if (request == TIOCSERGETLSR) {
        if (const auto status = Driver().Transmitter()) {
            if (*status < 0) {
                errno = ENOTTY;
                return -1;
            }
            *static_cast<unsigned int*>(argument) = static_cast<unsigned int>(*status);
            return 0;
        }
    }
    return next(fd, request, argument);
}

extern "C" int tcdrain(int fd) {
    static const auto next = NextDefinition<int (*)(int)>("tcdrain");
    Driver().Call("drain", true);
    return next(fd);
}

extern "C" int tcflush(int fd, int queue) {
    static const auto next = NextDefinition<int (*)(int, int)>("tcflush");
    if (queue == TCOFLUSH || queue == TCIOFLUSH) {
        Driver().DiscardOutput();
    }
    return next(fd, queue);
}

extern "C" int tcsetattr(int fd, int actions, const struct termios* settings) {
    static const auto next = NextDefinition<int (*)(int, int, const struct termios*)>("tcsetattr");
    Driver().Call(actions == TCSANOW     ? "set now"
                  : actions == TCSADRAIN ? "set after drain"
                                         : "set after flush",
                  actions != TCSANOW);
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

class PseudoTerminal {
public:
    PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        EXPECT_GE(master_, 0);
        EXPECT_EQ(::grantpt(master_), 0);
        EXPECT_EQ(::unlockpt(master_), 0);
    }
    ~PseudoTerminal() { ::close(master_); }
    std::string path() const { return ::ptsname(master_); }

private:
    int master_;
};

const unsigned char kResetLine[] = {'R', 'E', 'S', 'E', 'T', '\r'};

std::string Parameter(int port, const char* key) {
    char value[QSCOM_MAX_TEXT] = {};
    QSCOM_GetPortPara(port, key, value);
    return value;
}

TEST(SerialDrain, TerminalDeviceIsChangedOnceItsOutputIsSentOrTheLineHadTheTimeToSendIt) {
    struct Case {
        const char* name;
        const char* baud;  // in force before the change
        const char* frame;
        const char* key;  // the change
        const char* value;
        Drain drain;
        int bitsPerCharacter;  // of the frame in force
    };
    const Case cases[] = {
        {"queue drains", "38400", "8E1", "Baud", "115200", {200, false, Drain::kNotReported}, 11},
        {"queue drains, then the transmitter", "9600", "8N1", "Frame", "8E1", {64, false, 16}, 10},
        {"nothing queued", "115200", "8E1", "Frame", "8N1", {0, false, 0}, 11},
        {"stalled at 9600 baud",
         "9600",
         "8E1",
         "Baud",
         "115200",
         {300, true, Drain::kNotReported},
         11},
        {"stalled at 57600 baud, 7O2", "57600", "7O2", "Frame", "8N1", {1000, true, 0}, 11},
        {"stalled transmitter", "19200", "8N1", "Baud", "38400", {0, false, Drain::kStalls}, 10},
    };
    vorn_test::TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PseudoTerminal terminal;
        vorn_test::PortOverride override(21, terminal.path());
        OpenPort port(21);
        ASSERT_GT(port.get(), 0);
        ASSERT_EQ(QSCOM_SetPortPara(port.get(), "Baud", c.baud), 0);
        ASSERT_EQ(QSCOM_SetPortPara(port.get(), "Frame", c.frame), 0);
        ASSERT_EQ(QSCOM_SetPortPara(port.get(), "LogFile", "1"), 0);
        ASSERT_EQ(QSCOM_Transmit(port.get(), kResetLine, sizeof kResetLine), 6);

        const auto character =
            std::chrono::nanoseconds(c.bitsPerCharacter * 1'000'000'000LL / std::stol(c.baud));
        Driver().Start(c.drain, character);
        const auto asked = Clock::now();
        // The result, and the last error of the thread that asked for the change.
        auto change = std::async(std::launch::async, [&] {
            const int result = QSCOM_SetPortPara(port.get(), c.key, c.value);
            return std::pair(result, QSCOM_GetLastError());
        });
        const bool ended = change.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        const auto took = Clock::now() - asked;
        const std::vector<std::string> calls = Driver().Stop();  // releases a drain that waits
        ASSERT_TRUE(ended) << "the change waits without bound";
        const auto [result, lastError] = change.get();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Parameter(port.get(), c.key), c.value);

        std::string sequence;
        for (const std::string& call : calls) {
            sequence += call + "; ";
        }
        SCOPED_TRACE(sequence);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "set now");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "drain"), 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "set after drain"), 0);
        const bool stalls = c.drain.queueStalls || c.drain.transmitter == Drain::kStalls;
        QSCOM_SetPortPara(port.get(), "LogFile", "0");
        const std::string log = vorn_test::ReadFile(folder / "QSCOM_LogFile_V03.04.00_COM21.txt");
        std::filesystem::remove(folder / "QSCOM_LogFile_V03.04.00_COM21.txt");
        if (!stalls) {
            // Changed once the driver said the output had left.
            ASSERT_GE(calls.size(), 2u);
            const std::string& before = calls[calls.size() - 2];
            EXPECT_TRUE(before == "queue 0" || before == "transmitter empty" ||
                        before == "transmitter not reported")
                << before;
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "discard output"), 0);
            EXPECT_EQ(lastError, 0);
            EXPECT_EQ(log.find("did not drain"), std::string::npos) << log;
        } else {
            // The line had the time to carry what was queued, at the settings in force; what
            // was left is discarded rather than sent at the new settings.
            EXPECT_GE(took, character * static_cast<long long>(c.drain.queued));
            ASSERT_GE(calls.size(), 2u);
            EXPECT_EQ(calls[calls.size() - 2], "discard output");
            EXPECT_EQ(lastError, QSCOM_ERROR_BASE - QS_PORT_ERR_OUTPUT_NOT_DRAINED);
            const std::string line = std::string("COM21 output did not drain in time at ") +
                                     c.baud + " baud, " + c.frame + ": " +
                                     std::to_string(c.drain.queued) +
                                     " bytes discarded before the change";
            EXPECT_NE(log.find(line), std::string::npos) << log;
        }
    }
    std::filesystem::current_path(previous);
}

TEST(SerialDrain, ClosingThePortEndsTheWaitForTheOutputAtOnce) {
    // 30000 bytes that the driver holds at 9600 baud, 8E1: the wait for them could take 34 s.
    constexpr Drain kStalled{30000, true, Drain::kNotReported};
    constexpr auto kMoment = std::chrono::seconds(5);
    PseudoTerminal terminal;
    vorn_test::PortOverride override(23, terminal.path());
    const int port = QSCOM_OpenPort("23");
    ASSERT_GT(port, 0);
    ASSERT_EQ(QSCOM_SetPortPara(port, "Baud", "9600"), 0);
    ASSERT_EQ(QSCOM_SetPortPara(port, "Frame", "8E1"), 0);
    Driver().Start(kStalled, std::chrono::nanoseconds(11 * 1'000'000'000LL / 9600));
    auto change =
        std::async(std::launch::async, [&] { return QSCOM_SetPortPara(port, "Baud", "115200"); });
    ASSERT_TRUE(Driver().WaitUntilQueueAsked());  // the change waits for the output
    auto close = std::async(std::launch::async, [&] { return QSCOM_ClosePort(port); });
    const bool closed = close.wait_for(kMoment) == std::future_status::ready;
    const bool ended = change.wait_for(kMoment) == std::future_status::ready;
    Driver().Stop();
    EXPECT_TRUE(closed) << "closing waits for the output";
    EXPECT_TRUE(ended) << "the change goes on waiting after the port was closed";
    EXPECT_EQ(close.get(), 0);
    EXPECT_EQ(change.get(), QSCOM_ERROR_BASE - QS_PORT_ERR_CLOSED_DURING_CALL);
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
