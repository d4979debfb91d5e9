// A program that ends right after its close, or with its port left open (close_exit_probe), run
// by the close tests as a process of its own: starting it, and waiting for it to end.
// Thread-safety: the test's thread.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/maker/probe_program.h"

namespace vorn_test {

// What a program's exit may take beyond the time-out that bounds it, on a busy machine: room, not
// a measure. Waiting for a far end that reads for seconds would take far longer.
inline constexpr std::chrono::milliseconds kExitLeeway{2000};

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
    std::vector<std::string> arguments{VORN_CLOSE_EXIT_PROBE, run.line, std::to_string(run.port),
                                       run.sizes};
    if (run.timeout != nullptr || run.end != "close") {
        arguments.push_back(run.timeout != nullptr ? run.timeout : "60000");
        arguments.push_back(run.end);
    }
    return StartProbeProgram(std::move(arguments));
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
