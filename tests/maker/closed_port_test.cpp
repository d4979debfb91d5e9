// A call that found a port open and then waited for the port's lock while another thread closed
// the port touches nothing once the close has begun: not the device, whose other users (a port
// opened again at once on the same device) it would disturb, nor the port's log or lock file;
// it fails with QS_PORT_ERR_CLOSED_DURING_CALL. That holds whether it waited ahead of the close
// (it gets the lock first) or behind it.
//
// The order is made, not waited for: a holder thread keeps the port's lock, held on its way back
// from the first call that its library makes on the device (this program's own definitions of
// those C library calls come first and pass them on); the late call queues on the lock, the
// close queues behind it, and, for a late call behind the close, a signal to the late call's
// thread sends it to the back of the queue (an interrupted wait for a lock starts again behind
// the waiters there). Each step waits until the thread sleeps where it should, as the kernel
// tells it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "tests/maker/call_on_thread.h"
#include "tests/maker/next_definition.h"
#include "tests/maker/process_sockets.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/sim_fixture.h"

namespace {

using vorn_test::CallOnThread;
using Clock = std::chrono::steady_clock;

constexpr auto kMoment = std::chrono::seconds(5);

// The part a thread plays; the stand-ins watch only the threads that play one.
enum class Role { kNone, kHolder, kLate };
thread_local Role role = Role::kNone;

// Holds the device calls of a role until it is released, and records those of the late call.
class StandIn {
public:
    // The next device call of `which` waits until Release.
    void Hold(Role which) {
        std::lock_guard lock(mutex_);
        holding_.insert(which);
    }
    void Release(Role which) {
        std::lock_guard lock(mutex_);
        holding_.erase(which);
        changed_.notify_all();
    }
    // Waits (at most 20 s) until a device call of `which` is held.
    bool WaitUntilHeld(Role which) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return held_.count(which) > 0; });
    }
    std::vector<std::string> LateCalls() {
        std::lock_guard lock(mutex_);
        return lateCalls_;
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        holding_.clear();
        held_.clear();
        lateCalls_.clear();
        changed_.notify_all();
    }

    // Makes `call` (the C library's `name`), and holds it on its way back while its thread's
    // role is held: a held call returns what the device answered when it was made.
    template <typename Call>
    auto DeviceCall(const char* name, Call call) {
        const Role which = role;
        if (which == Role::kLate) {
            std::lock_guard lock(mutex_);
            lateCalls_.push_back(name);
        }
        const auto result = call();
        if (which != Role::kNone) {
            const int error = errno;
            std::unique_lock lock(mutex_);
            if (holding_.count(which) > 0) {
                held_.insert(which);
                changed_.notify_all();
                changed_.wait(lock, [&] { return holding_.count(which) == 0; });
            }
            errno = error;
        }
        return result;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<Role> holding_;
    std::set<Role> held_;
    std::vector<std::string> lateCalls_;
};

StandIn& Device() {
    static StandIn standIn;
    return standIn;
}

}  // namespace

using vorn_test::NextDefinition;

extern "C" int ioctl(int fd, unsigned long request, ...) {
    static const auto next = NextDefinition<int (*)(int, unsigned long, ...)>("ioctl");
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return Device().DeviceCall("ioctl", [&] { return next(fd, request, argument); });
}

extern "C" int tcflush(int fd, int queue) {
    static const auto next = NextDefinition<int (*)(int, int)>("tcflush");
    return Device().DeviceCall("tcflush", [&] { return next(fd, queue); });
}

extern "C" int tcgetattr(int fd, struct termios* settings) {
    static const auto next = NextDefinition<int (*)(int, struct termios*)>("tcgetattr");
    return Device().DeviceCall("tcgetattr", [&] { return next(fd, settings); });
}

extern "C" int tcsetattr(int fd, int actions, const struct termios* settings) {
    static const auto next = NextDefinition<int (*)(int, int, const struct termios*)>("tcsetattr");
    return Device().DeviceCall("tcsetattr", [&] { return next(fd, actions, settings); });
}

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
    static const auto next = NextDefinition<int (*)(struct pollfd*, nfds_t, int)>("poll");
    return Device().DeviceCall("poll", [&] { return next(fds, count, timeoutMs); });
}

extern "C" ssize_t send(int fd, const void* data, size_t length, int flags) {
    static const auto next = NextDefinition<ssize_t (*)(int, const void*, size_t, int)>("send");
    return Device().DeviceCall("send", [&] { return next(fd, data, length, flags); });
}

extern "C" ssize_t recv(int fd, void* buffer, size_t length, int flags) {
    static const auto next = NextDefinition<ssize_t (*)(int, void*, size_t, int)>("recv");
    return Device().DeviceCall("recv", [&] { return next(fd, buffer, length, flags); });
}

namespace {

void Ignore(int) {}

// Sends `waiter`, which sleeps on the lock at `lock`, to the back of the lock's queue: a
// signal ends its wait, which it then starts again. False when that is not seen within 20 s.
bool MoveToBackOfQueue(CallOnThread& waiter, unsigned long lock) {
    struct sigaction action {};
    action.sa_handler = Ignore;
    ::sigaction(SIGUSR2, &action, nullptr);
    const pid_t tid = waiter.tid();
    if (::syscall(SYS_tgkill, ::getpid(), tid, SIGUSR2) != 0) {
        return false;
    }
    // Delivered once it is no longer pending for the thread.
    const std::string status = "/proc/self/task/" + std::to_string(tid) + "/status";
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::ifstream file(status);
        std::string line;
        unsigned long long pending = ~0ull;
        while (std::getline(file, line)) {
            if (line.rfind("SigPnd:", 0) == 0) {
                pending = std::stoull(line.substr(7), nullptr, 16);
            }
        }
        if ((pending & (1ull << (SIGUSR2 - 1))) == 0) {
            break;
        }
        if (Clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return waiter.WaitsOnLock(lock).has_value();
}

// The address of the lock that both threads sleep on, once they do (at most 20 s).
std::optional<unsigned long> SameLock(CallOnThread& first, CallOnThread& second) {
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < giveUp) {
        const auto a = vorn_test::SleepOf(first.tid());
        const auto b = vorn_test::SleepOf(second.tid());
        if (a && b && a->call == SYS_futex && b->call == SYS_futex &&
            a->firstArgument == b->firstArgument) {
            return a->firstArgument;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

struct LateCall {
    std::optional<int> result;             // nullopt when it did not end
    std::vector<std::string> deviceCalls;  // the C library's calls it made
};

// Where the late call waits for the port's lock: ahead of the close, which began after it
// queued, or behind it.
enum class Queue { kAheadOfClose, kBehindClose };

const char* NameOf(Queue queue) {
    return queue == Queue::kAheadOfClose ? "queued ahead of the close" : "queued behind the close";
}

// Runs `late` on a port in the order above: `hold` (run as the holder) keeps the port's lock,
// `late` queues on it, then `close`; with kBehindClose, `late` goes behind `close`, and its
// device calls are held until `afterClose` has looked at what it left. Once `close` has
// returned (its result is checked), `afterClose` runs; then the late call ends. Nothing is
// held any more when it returns.
LateCall LateCallOnClosingPort(Queue queue, const std::function<int()>& hold,
                               const std::function<int()>& late, const std::function<int()>& close,
                               const std::function<void()>& afterClose) {
    Device().Reset();
    Device().Hold(Role::kHolder);
    if (queue == Queue::kBehindClose) {
        Device().Hold(Role::kLate);
    }
    CallOnThread holder([&] {
        role = Role::kHolder;
        return hold();
    });
    LateCall outcome;
    if (!Device().WaitUntilHeld(Role::kHolder)) {
        ADD_FAILURE() << "the holder made no device call";
        Device().Reset();
        return outcome;
    }
    CallOnThread lateCall([&] {
        role = Role::kLate;
        return late();
    });
    EXPECT_TRUE(lateCall.WaitsOnLock().has_value());
    CallOnThread closing(close);
    const auto lock = SameLock(lateCall, closing);
    EXPECT_TRUE(lock.has_value()) << "the close does not wait for the port's lock";
    if (lock && queue == Queue::kBehindClose) {
        EXPECT_TRUE(MoveToBackOfQueue(lateCall, *lock));
    }
    Device().Release(Role::kHolder);
    EXPECT_EQ(closing.ResultWithin(kMoment), 0);

    afterClose();
    Device().Release(Role::kLate);
    outcome.result = lateCall.ResultWithin(kMoment);
    EXPECT_TRUE(outcome.result.has_value()) << "the late call does not end";
    holder.ResultWithin(kMoment);
    outcome.deviceCalls = Device().LateCalls();
    Device().Reset();
    return outcome;
}

// The descriptors of this process open on `path`.
int DescriptorsOn(const std::string& path) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == path) {
            ++count;
        }
    }
    return count;
}

std::string Joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& call : calls) {
        text += call + " ";
    }
    return text;
}

// The lines of a port log, without their time stamps ("hh:mm:ss.mmm ").
std::vector<std::string> LogLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        lines.push_back(line.size() > 13 ? line.substr(13) : line);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(ClosedSerialPort, ACallThatWaitedForTheLockWhileThePortClosedTouchesNothing) {
    constexpr int kNumber = 41;
    const std::vector<unsigned char> request = {0x05, 0xFF, 0x52, 0xD9, 0x8E};
    struct Case {
        const char* name;
        std::function<int(int handle)> call;
        const char* logged;  // what the call writes into the port log
    };
    const Case cases[] = {
        {"a request on a line that a time-out left with a late answer to drop",
         [&](int handle) {
             unsigned char answer[64];
             return QSCOM_Transceive(handle, request.data(), static_cast<int>(request.size()),
                                     answer, sizeof answer);
         },
         "transceive"},
        {"a change of the baud rate",
         [](int handle) { return QSCOM_SetPortPara(handle, "Baud", "57600"); }, "Baud=57600"},
        {"a switch of DTR", [](int handle) { return QSCOM_DoPortCmd(handle, "SetDTR", "OFF"); },
         "SetDTR"},
        {"switching the port log on",
         [](int handle) { return QSCOM_SetPortPara(handle, "LogFile", "1"); }, "LogFile"},
    };
    vorn_test::TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const std::string logName = "QSCOM_LogFile_V03.04.00_COM" + std::to_string(kNumber) + ".txt";
    for (const Queue queue : {Queue::kAheadOfClose, Queue::kBehindClose}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + NameOf(queue));
            std::filesystem::remove(logName);
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(master, 0);
            ASSERT_EQ(::grantpt(master), 0);
            ASSERT_EQ(::unlockpt(master), 0);
            const std::string device = ::ptsname(master);
            vorn_test::PortOverride override(kNumber, device);
            const int handle = QSCOM_OpenPort(std::to_string(kNumber).c_str());
            ASSERT_GT(handle, 0);
            ASSERT_EQ(QSCOM_SetPortPara(handle, "LogFile", "1"), 0);
            // Nothing answers on the line: the request times out, and the next call on the
            // port would first drop what may still come.
            ASSERT_EQ(QSCOM_SetPortPara(handle, "Timeout", "1"), 0);
            unsigned char answer[64];
            ASSERT_EQ(QSCOM_Transceive(handle, request.data(), static_cast<int>(request.size()),
                                       answer, sizeof answer),
                      QSCOM_ERROR_BASE - QS_PORT_ERR_TIMEOUT);
            const std::size_t loggedBefore = vorn_test::ReadFile(logName).size();

            const LateCall late = LateCallOnClosingPort(
                queue, [&] { return QSCOM_SetPortPara(handle, "Baud", "115200"); },
                [&] { return c.call(handle); }, [&] { return QSCOM_ClosePort(handle); },
                [&] { EXPECT_EQ(DescriptorsOn(device), 0) << "the device is still open"; });
            EXPECT_EQ(late.result, QSCOM_ERROR_BASE - QS_PORT_ERR_CLOSED_DURING_CALL);
            EXPECT_TRUE(late.deviceCalls.empty())
                << "the late call touched the device: " << Joined(late.deviceCalls);
            // The holder's change and the closing, nothing else.
            const std::string logged = vorn_test::ReadFile(logName).substr(loggedBefore);
            const std::vector<std::string> lines = LogLines(logged);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "COM" + std::to_string(kNumber) + " port closed") << logged;
            EXPECT_EQ(logged.find(c.logged), std::string::npos)
                << "the late call wrote into the log: " << logged;
            ::close(master);
        }
    }
    std::filesystem::current_path(previous);
}

TEST(ClosedUsbDevice, ACallThatWaitedForTheLockWhileTheDeviceClosedTouchesNothing) {
    constexpr std::uint32_t kId = 0x00000051;
    vorn_test::TempFolder bus;
    ::setenv("VORN_USB_BUS", bus.path().c_str(), 1);
    sim::SimOptions options;
    options.usbBus = bus.path();
    options.deviceId = kId;
    auto simulator = vorn_test::StartSimulator(options);
    const std::vector<unsigned char> request = {0x05, 0xFF, 0x52, 0xD9, 0x8E};

    for (const Queue queue : {Queue::kAheadOfClose, Queue::kBehindClose}) {
        SCOPED_TRACE(NameOf(queue));
        const int handle = QSUSB_OpenDevice(kId);
        ASSERT_GT(handle, 0);
        const LateCall late = LateCallOnClosingPort(
            queue, [&] { return QSUSB_IsDevicePresent(handle); },
            [&] {
                unsigned char answer[64];
                return QSUSB_Transceive(handle, QSUSB_INTERFACE_FRAMES, 0, request.data(),
                                        static_cast<int>(request.size()), answer, sizeof answer);
            },
            [&] { return QSUSB_CloseDevice(handle); },
            [&] {
                // Closed means closed: a program may open the device again at once, also for
                // itself alone.
                ASSERT_EQ(QSUSB_SetDevicePara(0, "ExclusiveAccess", "1"), 0);
                const int again = QSUSB_OpenDevice(kId);
                EXPECT_GT(again, 0);
                if (again > 0) {
                    EXPECT_EQ(QSUSB_CloseDevice(again), 0);
                }
                QSUSB_SetDevicePara(0, "ExclusiveAccess", "0");
            });
        EXPECT_EQ(late.result, QSUSB_ERROR_BASE - QS_PORT_ERR_CLOSED_DURING_CALL);
        EXPECT_TRUE(late.deviceCalls.empty())
            << "the late call touched the device: " << Joined(late.deviceCalls);
    }
    ::unsetenv("VORN_USB_BUS");
}

// Whether every socket of this process connected to `port` is gone within a moment: a
// disconnect hands its socket over to be closed as soon as the far end has acknowledged what
// was sent and the end of the stream, which a far end that does not read still does.
bool SocketsToGone(int port) {
    return vorn_test::SocketsToGone(port, kMoment);
}

TEST(ClosedTcpSocket, ATransferThatWaitedForTheLockWhileTheSocketClosedTouchesNothing) {
    const std::vector<unsigned char>& request = vorn_test::kFarEndRequest;
    for (const Queue queue : {Queue::kAheadOfClose, Queue::kBehindClose}) {
        SCOPED_TRACE(NameOf(queue));
        vorn_test::RecordingFarEnd far(vorn_test::RecordingFarEnd::Line::kTcp);
        const int handle = QSTCP_Connect("127.0.0.1", far.port());
        ASSERT_GT(handle, 0);
        // The far end does not answer: the request times out, and the next transfer on the
        // socket would first drop what may still come.
        far.StopReading();
        ASSERT_EQ(QSTCP_SetSocketPara(handle, "Timeout", "1"), 0);
        unsigned char answer[64];
        ASSERT_EQ(QSTCP_Transceive(handle, request.data(), static_cast<int>(request.size()), answer,
                                   sizeof answer),
                  QSTCP_ERROR_BASE - QS_PORT_ERR_TIMEOUT);

        const LateCall late = LateCallOnClosingPort(
            queue,
            [&] {
                return QSTCP_Transmit(handle, request.data(), static_cast<int>(request.size()));
            },
            [&] {
                unsigned char lateAnswer[64];
                return QSTCP_Transceive(handle, request.data(), static_cast<int>(request.size()),
                                        lateAnswer, sizeof lateAnswer);
            },
            [&] { return QSTCP_DisConnect(handle); },
            [&] { EXPECT_TRUE(SocketsToGone(far.port())) << "the socket is still open"; });
        EXPECT_EQ(late.result, QSTCP_ERROR_BASE - QS_PORT_ERR_CLOSED_DURING_CALL);
        EXPECT_TRUE(late.deviceCalls.empty())
            << "the late call touched the socket: " << Joined(late.deviceCalls);
        far.ReadAgain();
    }
}

}  // namespace
