#include "sim/rfc2217_server.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "maker/common/rfc2217.h"
#include "sim/simulator.h"
#include "sim/stream_session.h"
#include "sim/terminal_line.h"

namespace sim {
namespace {

namespace t = maker::rfc2217;

void SendAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

struct NetworkLine {
    long baud;
    std::string frame;

    // Applies one COM-PORT-OPTION command; returns the server's answer to it.
    std::vector<std::uint8_t> Apply(const t::Command& command) {
        std::vector<std::uint8_t> reply;
        if (command.value.empty()) {
            return reply;
        }
        const std::uint8_t kind = command.value[0];
        const auto value = std::span<const std::uint8_t>(command.value).subspan(1);
        if (kind == t::kSetBaudRate && value.size() == 4) {
            const long wanted =
                (long{value[0]} << 24) | (value[1] << 16) | (value[2] << 8) | value[3];
            if (wanted != 0) {
                baud = wanted;
            }
        } else if (kind == t::kSetDataSize && value.size() == 1 && value[0] >= 5 && value[0] <= 8) {
            frame[0] = static_cast<char>('0' + value[0]);
        } else if (kind == t::kSetParity && value.size() == 1 && value[0] >= 1 && value[0] <= 3) {
            frame[1] = value[0] == t::kParityNone ? 'N' : value[0] == t::kParityOdd ? 'O' : 'E';
        } else if (kind == t::kSetStopSize && value.size() == 1 && value[0] >= 1 && value[0] <= 2) {
            frame[2] = static_cast<char>('0' + value[0]);
        }
        t::AppendComPortCommand(reply, static_cast<std::uint8_t>(kind + t::kServerOffset), value);
        return reply;
    }
};

// Accepts the options a network serial port has, refuses the others.
std::vector<std::uint8_t> Negotiate(const t::Command& command) {
    const bool known = command.option == t::kOptionBinary || command.option == t::kOptionComPort ||
                       command.option == t::kOptionSuppressGoAhead;
    switch (command.verb) {
        case t::kWill:
            return {t::kIac, known ? t::kDo : t::kDont, command.option};
        case t::kDo:
            return {t::kIac, known ? t::kWill : t::kWont, command.option};
        default:
            return {};
    }
}

// Receives on `fd` until the peer closes it; `handle` turns what came into what goes back.
void ServeConnection(
    Simulator& simulator, int fd,
    const std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>& handle) {
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        const auto out = handle({buffer, static_cast<std::size_t>(n)});
        if (!out.empty()) {
            SendAll(fd, out);
            simulator.AfterSend();
        }
    }
}

}  // namespace

void ServeRfc2217(Simulator& simulator, int fd) {
    NetworkLine line{simulator.options().baud, simulator.options().frame};
    for (char& c : line.frame) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const long ownBaud = line.baud;
    const std::string ownFrame = line.frame;
    StreamSession session([&](std::span<const std::uint8_t> frame) {
        return simulator.Process(frame, line.baud == ownBaud && line.frame == ownFrame);
    });
    const bool paced = simulator.options().paceSerial;
    const auto terminal =
        std::make_shared<TerminalLine>(TerminalLine{[fd](std::span<const std::uint8_t> bytes) {
                                                        std::vector<std::uint8_t> escaped;
                                                        t::AppendEscaped(escaped, bytes);
                                                        SendAll(fd, escaped);
                                                    },
                                                    true});
    const auto feed = [&](std::span<const std::uint8_t> bytes) -> std::vector<std::uint8_t> {
        if (simulator.TerminalInput(bytes, terminal,
                                    line.baud == kTerminalBaud && line.frame == kTerminalFrame)) {
            return {};
        }
        if (paced) {
            session.PaceAt(line.baud, line.frame);  // the program may have changed the line
        }
        return session.Feed(bytes);
    };
    t::Decoder decoder;
    std::vector<std::uint8_t> data;
    std::vector<t::Command> commands;
    ServeConnection(simulator, fd, [&](std::span<const std::uint8_t> received) {
        data.clear();
        commands.clear();
        // Commands and data keep their order: settings apply to the data that follow them.
        std::vector<std::uint8_t> out;
        for (std::uint8_t byte : received) {
            decoder.Feed({&byte, 1}, data, commands);
            if (commands.empty()) {
                continue;
            }
            if (!data.empty()) {
                t::AppendEscaped(out, feed(data));
                data.clear();
            }
            for (const t::Command& command : commands) {
                const auto reply = command.verb == t::kSb && command.option == t::kOptionComPort
                                       ? line.Apply(command)
                                       : Negotiate(command);
                out.insert(out.end(), reply.begin(), reply.end());
            }
            commands.clear();
        }
        if (!data.empty()) {
            t::AppendEscaped(out, feed(data));
        }
        return out;
    });
    simulator.DropTerminalLine(terminal.get());
}

void ServeStream(Simulator& simulator, int fd, bool terminalInterface) {
    StreamSession session(
        [&](std::span<const std::uint8_t> frame) { return simulator.Process(frame, true); });
    const auto terminal = std::make_shared<TerminalLine>(
        TerminalLine{[fd](std::span<const std::uint8_t> bytes) { SendAll(fd, bytes); }, false});
    ServeConnection(simulator, fd, [&](std::span<const std::uint8_t> received) {
        if (terminalInterface && simulator.TerminalInput(received, terminal, true)) {
            return std::vector<std::uint8_t>{};
        }
        return session.Feed(received);
    });
    simulator.DropTerminalLine(terminal.get());
}

}  // namespace sim
