// A program that ends with ports of the socket libraries in use, for the tests of what the end of
// a process does to them: a loss that a call of another thread meets while the exit closes the
// ports left open, and the exit of a child made by fork(), which shares its parent's sockets.
//
// Usage:
//   port_end_probe loss-at-exit tcp|rfc2217 <far end 1> <far end 2>
//   port_end_probe loss-at-exit usb <far end 1> <USB bus folder>
//     Opens port 1 (over TCP/IP for usb) and sends it 48 KB (its far end is not to read them yet,
//     so that the exit's close of it waits), then opens port 2 (for usb: device kUsbDevice on the
//     bus) with a handler of its QS_EVENT_LOST, and starts a
//     receive on port 2 on a thread of its own, which reports "worker received <result> handler
//     <0|1>". Once that receive waits on the far end, main returns; once the exit closes port 1,
//     a second thread reports "exit closing" (the far end of port 2 is then to end its
//     connection, and that of port 1 to read again).
//   port_end_probe fork tcp|rfc2217 <far end A> <far end X or 0> <far end C or 0>
//     With a far end X, first sends it 48 KB and closes the port while that far end does not
//     read, so that the close is still under way. Sends port A a request, then forks. The child
//     opens port C when there is one, sends it 16 KB, leaves it open, and ends with exit(). The
//     parent waits for the child, receives the answer to the request, sends the request again
//     and receives its answer, closes port A, reports "child <exit status> received <result>
//     again <result> closed <result>", and returns from main (the exit waits for the close of X,
//     whose far end is to read again then).
// The exit status is 0 when every call before main returned succeeded as described, else 1.
#include <dirent.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "platform/never_destroyed.h"
#include "tests/maker/call_on_thread.h"
#include "tests/maker/far_end_request.h"
#include "tests/maker/probe_ports.h"
#include "tests/maker/test_payload.h"

namespace {

using vorn_test::ProbePort;
using Bytes = ProbePort::Bytes;

constexpr const char* kLongTimeout = "60000";
constexpr std::size_t kHeldBack = 48 * 1024;  // more than the far end's buffer holds
constexpr std::size_t kChildSends = 16 * 1024;
constexpr int kPort1 = 46, kPort2 = 47, kPortC = 48;
// The device opened on the simulated USB bus (port_end_test.cpp knows it too).
constexpr unsigned int kUsbDevice = 0x0E4D0001;

// A line to standard output, written at once with the system's call: the threads that report
// run while the program ends, once the C library's streams may be flushed and closed.
void Report(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
}

// Waits until thread `tid` sleeps in the kernel in a call that `wanted` accepts (at most 20 s).
template <typename Wanted>
bool WaitForSleep(pid_t tid, Wanted wanted) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (const auto sleep = vorn_test::SleepOf(tid); sleep && wanted(sleep->call)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// What the threads of loss-at-exit use: they run on while the program ends, so none of it is
// ever destroyed.
struct LossAtExit {
    ProbePort port;
    int handle = 0;
    Bytes buffer = Bytes(64);
    std::atomic<bool> handlerCalled{false};
    std::atomic<pid_t> workerTid{0};
    std::atomic<bool> mainReturned{false};
};

void OnLost(void* user, int, int) {
    static_cast<LossAtExit*>(user)->handlerCalled = true;
}

int LossAtExitRun(const ProbePort& port1, const ProbePort& port2) {
    static platform::NeverDestroyed<LossAtExit> state;
    LossAtExit& run = state.Get();
    run.port = port2;

    const int handle1 = port1.open();
    if (handle1 <= 0 || port1.setTimeout(handle1, kLongTimeout) != 0 ||
        port1.transmit(handle1, vorn_test::TestPayload(kHeldBack)) != static_cast<int>(kHeldBack)) {
        return 1;
    }
    run.handle = port2.open();
    QS_EVENT_INIT lost{&run, QS_EVENT_LOST, OnLost};
    if (run.handle <= 0 || port2.setTimeout(run.handle, kLongTimeout) != 0 ||
        port2.addEventHandler(run.handle, &lost) != 0) {
        return 1;
    }
    std::thread([&run] {
        run.workerTid = static_cast<pid_t>(::syscall(SYS_gettid));
        const int received = run.port.receive(run.handle, &run.buffer);
        Report("worker received " + std::to_string(received) + " handler " +
               std::to_string(run.handlerCalled ? 1 : 0));
    }).detach();
    while (run.workerTid == 0) {
        std::this_thread::yield();
    }
    if (!WaitForSleep(run.workerTid, [](long call) { return call != SYS_futex; })) {
        return 1;
    }
    // The exit closes port 1 first (it was opened first), in the exiting thread, and waits for
    // its far end there: the main thread then sleeps in a poll.
    std::thread([&run] {
        while (!run.mainReturned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (WaitForSleep(::getpid(),
                         [](long call) { return call == SYS_poll || call == SYS_ppoll; })) {
            Report("exit closing");
        }
    }).detach();
    run.mainReturned = true;
    return 0;
}

// The threads of this process.
std::set<pid_t> Threads() {
    std::set<pid_t> threads;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* task = ::readdir(tasks)) {
            if (const int tid = std::atoi(task->d_name); tid > 0) {
                threads.insert(static_cast<pid_t>(tid));
            }
        }
        ::closedir(tasks);
    }
    return threads;
}

// Waits until every other thread of this process sleeps in the kernel other than on a lock (at
// most 20 s each). A fork copies the locks that other threads hold at that moment, held for good
// in the child: the C library takes care of its own allocator, but the sanitizers' allocator does
// not, so the probe forks only once the closer's thread waits on its sockets (and a sanitizer's
// own thread sleeps).
bool WaitUntilOtherThreadsSleep() {
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    for (const pid_t tid : Threads()) {
        if (tid != self && !WaitForSleep(tid, [](long call) { return call != SYS_futex; })) {
            return false;
        }
    }
    return true;
}

int ForkRun(const ProbePort& portA, const ProbePort* portX, const ProbePort* portC) {
    if (portX != nullptr) {
        const int handleX = portX->open();
        if (handleX <= 0 || portX->setTimeout(handleX, kLongTimeout) != 0 ||
            portX->transmit(handleX, vorn_test::TestPayload(kHeldBack)) !=
                static_cast<int>(kHeldBack) ||
            portX->close(handleX) != 0) {
            return 1;
        }
    }
    const int handleA = portA.open();
    const Bytes& request = vorn_test::kFarEndRequest;
    if (handleA <= 0 || portA.setTimeout(handleA, "20000") != 0 ||
        portA.transmit(handleA, request) != static_cast<int>(request.size())) {
        return 1;
    }
    std::fflush(stdout);
    if (!WaitUntilOtherThreadsSleep()) {
        return 1;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return 1;
    }
    if (child == 0) {
        bool ok = true;
        if (portC != nullptr) {
            const int handleC = portC->open();
            ok = handleC > 0 && portC->setTimeout(handleC, kLongTimeout) == 0 &&
                 portC->transmit(handleC, vorn_test::TestPayload(kChildSends)) ==
                     static_cast<int>(kChildSends);
        }
        std::exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const int answerLength = static_cast<int>(vorn_test::FarEndAnswer().size());
    Bytes answer(64);
    const int received = portA.receive(handleA, &answer);
    const int sentAgain = portA.transmit(handleA, request);
    const int receivedAgain =
        sentAgain == static_cast<int>(request.size()) ? portA.receive(handleA, &answer) : sentAgain;
    const int closed = portA.close(handleA);
    Report("child " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " received " +
           std::to_string(received) + " again " + std::to_string(receivedAgain) + " closed " +
           std::to_string(closed));
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && received == answerLength &&
                    receivedAgain == answerLength && closed == 0;
    return ok ? 0 : 1;
}

int Usage(const char* name) {
    std::fprintf(stderr,
                 "usage: %s loss-at-exit tcp|rfc2217 <far end 1> <far end 2>\n"
                 "       %s loss-at-exit usb <far end 1> <USB bus folder>\n"
                 "       %s fork tcp|rfc2217 <far end A> <far end X or 0> <far end C or 0>\n",
                 name, name, name);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string line = argc > 2 ? argv[2] : "";
    if (line != "tcp" && line != "rfc2217" && (line != "usb" || mode != "loss-at-exit")) {
        return Usage(argv[0]);
    }
    if (mode == "loss-at-exit" && argc == 5) {
        if (line == "usb") {
            return LossAtExitRun(vorn_test::ProbePortOf("tcp", std::atoi(argv[3]), kPort1),
                                 vorn_test::ProbeUsbPort(argv[4], kUsbDevice));
        }
        return LossAtExitRun(vorn_test::ProbePortOf(line, std::atoi(argv[3]), kPort1),
                             vorn_test::ProbePortOf(line, std::atoi(argv[4]), kPort2));
    }
    if (mode == "fork" && argc == 6) {
        const ProbePort portA = vorn_test::ProbePortOf(line, std::atoi(argv[3]), kPort1);
        const ProbePort portX = vorn_test::ProbePortOf(line, std::atoi(argv[4]), kPort2);
        const ProbePort portC = vorn_test::ProbePortOf(line, std::atoi(argv[5]), kPortC);
        return ForkRun(portA, std::atoi(argv[4]) > 0 ? &portX : nullptr,
                       std::atoi(argv[5]) > 0 ? &portC : nullptr);
    }
    return Usage(argv[0]);
}
