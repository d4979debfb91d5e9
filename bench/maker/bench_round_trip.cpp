// 0x52 round trips per second through the stand-in libraries to the simulated reader, side by
// side with a bare echo of the same request bytes over the same kind of channel: TCP/IP
// loopback and a pseudo-terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "maker/common/frame_codec.h"
#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsvrx.h"
#include "sim/simulator.h"

namespace {

// One 0x52 request frame with no data, addressed as 0xFF like the library calls below, so the echo
// benchmarks carry the same bytes as the reader round trips.
std::vector<std::uint8_t> Request52() {
    std::vector<std::uint8_t> frame;
    maker::AppendFrame(frame, maker::FrameFormat::kStandard, 0xFF, 0x52, {});
    return frame;
}

// A single read may return only part of the bytes, so it loops; it returns false on an error or
// when the peer has closed (read returns 0).
bool ReadExactly(int fd, std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Echoes every byte read from `fd` until it closes.
void Echo(int fd) {
    // Returns on end of stream, on a read error, or when a write does not take every byte just
    // read.
    std::uint8_t buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0 || ::write(fd, buffer, static_cast<std::size_t>(n)) != n) {
            return;
        }
    }
}

// Turns off Nagle's algorithm so each small frame is sent at once instead of waiting to be merged
// with later data.
void SetNoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The address is zeroed, so port 0 lets the kernel pick a free loopback port; getsockname writes
// that port back into `address`, which the client then connects to.
void BM_EchoTcp(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Accepts the single client connection and echoes on it until the client closes.
    std::thread server([listener] {
        const int fd = ::accept(listener, nullptr, nullptr);
        SetNoDelay(fd);
        Echo(fd);
        ::close(fd);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    SetNoDelay(client);
    const auto request = Request52();
    // Room for 16 bytes, and ReadExactly waits for request.size() bytes, so the request frame must
    // not be longer than 16.
    std::uint8_t answer[16];
    // One round trip per iteration: the whole frame goes out and the same number of bytes must
    // come back.
    for (auto _ : state) {
        if (::write(client, request.data(), request.size()) !=
                static_cast<ssize_t>(request.size()) ||
            !ReadExactly(client, answer, request.size())) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    ::close(client);
    // The client's close ends the server's read with 0, so the join can return.
    server.join();
    ::close(listener);
    // One item per iteration, so the rate is round trips per second.
    state.SetItemsProcessed(state.iterations());
}

// The same request through the reader library to the simulator; a nonzero result from the 0x52
// call stops the loop.
void BM_Qsvrx0x52Tcp(benchmark::State& state) {
    sim::SimOptions options;
    options.tcp = true;
    sim::Simulator simulator(options);
    if (!simulator.Start().empty()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    const int socket = QSTCP_Connect("127.0.0.1", simulator.endpoints().tcpPort);
    const int reader = QSVRX_NewReader(socket);
    for (auto _ : state) {
        if (QSVRX_0x52_GetBaud(reader, 0xFF) != 0) {
            state.SkipWithError("0x52 failed");
            break;
        }
    }
    QSVRX_DeleteReader(reader);
    QSTCP_DisConnect(socket);
    state.SetItemsProcessed(state.iterations());
}

void BM_EchoPty(benchmark::State& state) {
    // The slave side can be opened by its name only after grantpt and unlockpt on the master.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    // Raw mode turns off echo, line buffering and character translation, so the frame bytes pass
    // through unchanged and a read does not wait for a line end.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    std::thread server([master] { Echo(master); });
    const auto request = Request52();
    std::uint8_t answer[16];
    for (auto _ : state) {
        if (::write(slave, request.data(), request.size()) !=
                static_cast<ssize_t>(request.size()) ||
            !ReadExactly(slave, answer, request.size())) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    ::close(slave);  // the master's read ends with the last slave
    server.join();
    ::close(master);
    state.SetItemsProcessed(state.iterations());
}

void BM_Qsvrx0x52Pty(benchmark::State& state) {
    // The process id in the link name keeps runs that happen at the same time from using the same
    // path.
    const std::string link =
        (std::filesystem::temp_directory_path() / ("vorn-bench-pty-" + std::to_string(::getpid())))
            .string();
    sim::SimOptions options;
    options.ptyLink = link;
    sim::Simulator simulator(options);
    if (!simulator.Start().empty()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    ::setenv("VORN_COM250", link.c_str(), 1);
    const int port = QSCOM_OpenPort("250");
    const int reader = QSVRX_NewReader(port);
    for (auto _ : state) {
        if (QSVRX_0x52_GetBaud(reader, 0xFF) != 0) {
            state.SkipWithError("0x52 failed");
            break;
        }
    }
    QSVRX_DeleteReader(reader);
    QSCOM_ClosePort(port);
    ::unsetenv("VORN_COM250");
    state.SetItemsProcessed(state.iterations());
}

// Real time, because the main thread spends most of each round trip waiting on another thread or
// process, which its CPU time would not show.
BENCHMARK(BM_EchoTcp)->UseRealTime();
BENCHMARK(BM_Qsvrx0x52Tcp)->UseRealTime();
BENCHMARK(BM_EchoPty)->UseRealTime();
BENCHMARK(BM_Qsvrx0x52Pty)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
