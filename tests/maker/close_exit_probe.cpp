// A program that sends over a port library and ends right after, for the close tests that look
// at what the far end gets once the program has ended: the program's end must not cut short a
// close that is still letting the far end take the bytes, and must close a port the program left
// open as a close would.
//
// Usage: close_exit_probe tcp|rfc2217 <port on 127.0.0.1> <sizes> [<time-out in ms> [<end>]]
// <sizes> are the sizes of the sends, with commas between. Sends vorn_test::TestPayload(<size>)
// for each in turn, with the time-out (by default a long one), until a send fails, and then, as
// <end> tells:
//   close          closes the port (the default);
//   leave-open     leaves the port open;
//   leave-sending  makes the last send on a thread of its own, and leaves the port open while
//                  that send waits on the far end;
// and returns from main. Its one line of output tells what the calls returned and the steady
// clock's time (in nanoseconds) as main returns, from which a test measures how long the exit
// took. The exit status is 0 when every call succeeded (with leave-sending: the sends before the
// last, and the last is waiting on the far end), 3 when, with leave-open, the sends before the
// last were whole and the last gave up for the time-out (it was cut), else 1.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/never_destroyed.h"
#include "tests/maker/call_on_thread.h"
#include "tests/maker/probe_ports.h"
#include "tests/maker/test_payload.h"

namespace {

constexpr const char* kLongTimeout = "60000";
constexpr int kSerialPortNumber = 45;
constexpr int kSendGaveUp = 3;

using Port = vorn_test::ProbePort;

// What the last send, left under way, uses: it goes on as the program ends, until the exit closes
// the port under it, so none of it is ever destroyed.
struct SendLeftUnderWay {
    Port port;
    std::vector<unsigned char> payload;
    std::atomic<pid_t> tid{0};
    std::atomic<bool> ended{false};
};

// Makes the send on a thread of its own, which is never joined: it ends once the exit has closed
// the port. True once the send waits on the far end (its thread sleeps in the kernel other than
// for a lock), false when it ended first or after 20 s.
bool LeaveSending(const Port& port, int handle, const std::vector<unsigned char>& payload) {
    static platform::NeverDestroyed<SendLeftUnderWay> left(port, payload);
    SendLeftUnderWay& send = left.Get();
    std::thread([&send, handle] {
        send.tid = static_cast<pid_t>(::syscall(SYS_gettid));
        send.port.transmit(handle, send.payload);
        send.ended = true;
    }).detach();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!send.ended && std::chrono::steady_clock::now() < giveUp) {
        if (const pid_t tid = send.tid; tid != 0) {
            if (const auto sleep = vorn_test::SleepOf(tid); sleep && sleep->call != SYS_futex) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string end = argc == 6 ? argv[5] : "close";
    if (argc < 4 || argc > 6 || (end != "close" && end != "leave-open" && end != "leave-sending")) {
        std::fprintf(stderr,
                     "usage: %s tcp|rfc2217 <port> <sizes> [<time-out in ms> "
                     "[close|leave-open|leave-sending]]\n",
                     argv[0]);
        return 2;
    }
    const char* timeout = argc >= 5 ? argv[4] : kLongTimeout;
    std::vector<std::vector<unsigned char>> payloads;
    for (const char* size = argv[3]; *size != 0;) {
        char* next = nullptr;
        payloads.push_back(vorn_test::TestPayload(std::strtoul(size, &next, 10)));
        if (next == size || (*next != ',' && *next != 0)) {
            std::fprintf(stderr, "%s: the sizes are numbers with commas between\n", argv[0]);
            return 2;
        }
        size = *next == ',' ? next + 1 : next;
    }
    const Port port = vorn_test::ProbePortOf(argv[1], std::atoi(argv[2]), kSerialPortNumber);
    const int gaveUp = port.errorBase - QS_PORT_ERR_WRITE_TIMEOUT;

    const int handle = port.open();
    bool ok = handle > 0 && port.setTimeout(handle, timeout) == 0;
    const std::size_t sentAtOnce = payloads.size() - (end == "leave-sending" ? 1 : 0);
    int sent = 0;  // the result of the last send made here
    for (std::size_t i = 0; ok && i < sentAtOnce; ++i) {
        sent = port.transmit(handle, payloads[i]);
        ok = sent == static_cast<int>(payloads[i].size());
    }
    bool sending = false;
    if (ok && end == "leave-sending") {
        sending = LeaveSending(port, handle, payloads.back());
        ok = sending;
    }
    const int closed = handle <= 0 ? -1 : end == "close" ? port.close(handle) : 0;

    const auto returning = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("handle %d sent %d sending %d closed %d returning %lld\n", handle, sent,
                sending ? 1 : 0, closed,
                static_cast<long long>(std::chrono::nanoseconds(returning).count()));
    std::fflush(stdout);
    if (ok && closed == 0) {
        return 0;
    }
    return end == "leave-open" && sent == gaveUp && closed == 0 ? kSendGaveUp : 1;
}
