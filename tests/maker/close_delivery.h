// What the close tests share: a port that sends a payload and closes at once, the check that
// the far end got every byte of it and an orderly end, and a program that ends right after its
// close, or with its port left open. Thread-safety: the test's thread.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/maker/recording_far_end.h"
#include "tests/maker/socket_port_libraries.h"
#include "tests/maker/test_payload.h"

namespace vorn_test {

// The far end's pace, in bytes per tick of RecordingFarEnd::kTick (10 ms).
inline constexpr std::size_t k200KBPerSecond = 2000;
inline constexpr std::size_t k2MBPerSecond = 20000;
inline constexpr std::size_t k64KB = 64 * 1024;
inline constexpr std::size_t k4MB = 4 * 1024 * 1024;
// The far end's receive buffer (the kernel doubles it).
inline constexpr int kSmallReceiveBuffer = 16384;
// What a program's exit may take beyond the time-out that bounds it, on a busy machine: room, not
// a measure. Waiting for a far end that reads for seconds would take far longer.
inline constexpr std::chrono::milliseconds kExitLeeway{2000};
// Room for a send of megabytes to a far end that reads slowly, not a bound.
inline constexpr const char* kLongTimeout = "60000";

// Sends `payload` to the far end, which reads at `bytesPerTick` from now on, with the port's
// time-out `timeout`, and closes the port at once.
inline void SendAndClose(const SocketPortLibrary& library, RecordingFarEnd& far, int handle,
                         std::size_t bytesPerTick, const std::vector<unsigned char>& payload,
                         const char* timeout = kLongTimeout) {
    far.ReadAtMostPerTick(bytesPerTick);
    ASSERT_EQ(library.setTimeout(handle, timeout), 0);
    ASSERT_EQ(library.transmit(handle, payload), static_cast<int>(payload.size()));
    ASSERT_EQ(library.close(handle), 0);
}

// The far end got the `before` bytes it had already, then every byte of `payload`, and the
// connection ended in order, within `within`.
inline void ExpectDelivered(RecordingFarEnd& far, std::size_t before,
                            const std::vector<unsigned char>& payload,
                            std::chrono::seconds within = std::chrono::seconds(20)) {
    const std::optional<FarEndConnection> ended = far.WhenEnded(0, within);
    ASSERT_TRUE(ended.has_value()) << "the connection does not end";
    const std::vector<unsigned char>& data = ended->decoded.data;
    ASSERT_GE(data.size(), before);
    EXPECT_EQ(data.size() - before, payload.size())
        << "of " << payload.size() << " bytes, " << data.size() - before << " arrived";
    EXPECT_TRUE(std::equal(data.begin() + static_cast<long>(before), data.end(), payload.begin(),
                           payload.end()))
        << "the bytes that arrived are not those sent";
    EXPECT_EQ(ended->end, FarEndConnection::End::kOrderly) << "the connection was reset";
}

// A close_exit_probe under way: its process, and the read end of its output.
struct ExitProbe {
    pid_t pid = -1;
    int output = -1;
};

// What close_exit_probe is to do (see its usage).
struct ExitProbeRun {
    std::string line;               // "tcp" or "rfc2217"
    int port = 0;                   // of the far end on 127.0.0.1
    std::string sizes;              // of the sends, with commas between
    const char* timeout = nullptr;  // the port's time-out; none: a long one
    std::string end = "close";      // "close", "leave-open" or "leave-sending"
};

// Starts close_exit_probe, which sends to the far end as `run` tells, closes the port or leaves
// it open, and returns from main.
inline ExitProbe StartExitProbe(const ExitProbeRun& run) {
    std::string line = run.line;
    std::string portText = std::to_string(run.port);
    std::string sizes = run.sizes;
    std::string timeout = run.timeout != nullptr ? run.timeout : "60000";
    std::string end = run.end;
    std::vector<char*> argv{const_cast<char*>(VORN_CLOSE_EXIT_PROBE), line.data(), portText.data(),
                            sizes.data()};
    if (run.timeout != nullptr || end != "close") {
        argv.push_back(timeout.data());
        argv.push_back(end.data());
    }
    argv.push_back(nullptr);
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    if (child < 0) {
        ::close(output[0]);
        return {};
    }
    return {child, output[0]};
}

// Starts close_exit_probe, which sends `size` bytes to the far end on `line` with the port's
// time-out `timeout` (none: a long one) and closes the port.
inline ExitProbe StartExitProbe(const char* line, int port, std::size_t size,
                                const char* timeout = nullptr) {
    return StartExitProbe({line, port, std::to_string(size), timeout});
}

// How a probe ended.
struct ExitProbeEnd {
    std::size_t index = 0;  // of the probe among those waited for
    int status = 0;         // as waitpid tells it
    // From the return of its main to the end of its process, as far as the wait saw it; nullopt
    // when the probe did not tell when its main returned.
    std::optional<std::chrono::nanoseconds> exiting;
};

// Whether an exit probe's wait status tells that every call succeeded (0), or, for a probe that
// left its port open, that its last send gave up for the time-out (kExitProbeSendGaveUp).
inline constexpr int kExitProbeSendGaveUp = 3;
inline bool ExitProbeEndedWith(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}
inline bool ExitProbeSucceeded(int status) {
    return ExitProbeEndedWith(status, 0);
}

// Waits for whichever of `probes` (that have not ended yet) ends next; nullopt when none is
// left. Each probe is waited for once.
inline std::optional<ExitProbeEnd> WaitForNextExitProbe(std::vector<ExitProbe>& probes) {
    int status = 0;
    const pid_t ended = ::waitpid(-1, &status, 0);
    const auto endedAt = std::chrono::steady_clock::now().time_since_epoch();
    const auto which = std::find_if(probes.begin(), probes.end(),
                                    [ended](const ExitProbe& p) { return p.pid == ended; });
    if (ended <= 0 || which == probes.end()) {
        return std::nullopt;
    }
    ExitProbeEnd end{static_cast<std::size_t>(which - probes.begin()), status, std::nullopt};
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(which->output, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(which->output);
    which->pid = -1;
    which->output = -1;
    const std::size_t returning = text.find("returning ");
    if (returning != std::string::npos) {
        const long long returnedAt = std::atoll(text.c_str() + returning + 10);
        end.exiting = std::chrono::duration_cast<std::chrono::nanoseconds>(endedAt) -
                      std::chrono::nanoseconds(returnedAt);
    }
    return end;
}

// Runs close_exit_probe as StartExitProbe does, to its end; true when it succeeded.
inline bool RunExitProbe(const char* line, int port, std::size_t size) {
    std::vector<ExitProbe> probes{StartExitProbe(line, port, size)};
    const std::optional<ExitProbeEnd> end =
        probes[0].pid > 0 ? WaitForNextExitProbe(probes) : std::nullopt;
    return end && ExitProbeSucceeded(end->status);
}

}  // namespace vorn_test
