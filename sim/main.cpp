// vorn-reader-sim: a simulated reader on TCP/IP, a pseudo-terminal, an RFC 2217 network
// serial port or the simulated USB bus. Prints "ready" once it listens (the places it
// listens at go to standard error) and runs until SIGTERM or SIGINT. Options: see
// sim/command_line.h.
#include <csignal>
#include <cstdio>

#include "sim/command_line.h"
#include "sim/simulator.h"

int main(int argc, char** argv) {
    sim::CommandLine commandLine;
    std::string error;
    if (!sim::ParseCommandLine({argv + 1, argv + argc}, &commandLine, &error)) {
        std::fprintf(stderr, "vorn-reader-sim: %s\n", error.c_str());
        return 2;
    }
    // Block the ending signals before any thread starts, so that only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    sim::Simulator simulator(commandLine.options);
    for (const sim::Fault& fault : commandLine.faults) {
        simulator.InjectFault(fault);
    }
    for (const sim::FlashFault& fault : commandLine.flashFaults) {
        simulator.InjectFlashFault(fault);
    }
    for (const sim::TerminalFault& fault : commandLine.terminalFaults) {
        simulator.InjectTerminalFault(fault);
    }
    if (const std::string failure = simulator.Start(); !failure.empty()) {
        std::fprintf(stderr, "vorn-reader-sim: %s\n", failure.c_str());
        return 1;
    }
    const sim::Endpoints endpoints = simulator.endpoints();
    if (endpoints.tcpPort != 0) {
        std::fprintf(stderr, "tcp %s:%d\n", commandLine.options.tcpHost.c_str(), endpoints.tcpPort);
    }
    if (endpoints.rfc2217Port != 0) {
        std::fprintf(stderr, "rfc2217 %s:%d\n", commandLine.options.rfc2217Host.c_str(),
                     endpoints.rfc2217Port);
    }
    if (!endpoints.ptyPath.empty()) {
        std::fprintf(stderr, "pty %s\n", endpoints.ptyPath.c_str());
    }
    if (!endpoints.usbSocket.empty()) {
        std::fprintf(stderr, "usb %s\n", endpoints.usbSocket.c_str());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    simulator.Stop();
    return 0;
}
