#include "sim/rfc2217_server.h"

#include <sys/socket.h>

#include <array>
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

// COM-PORT-OPTION values the server answers with (RFC 2217).
constexpr std::uint8_t kControlFlowNone = 1;  // 0 asks; 2 and 3 are XON/XOFF and hardware
constexpr std::uint8_t kControlFlowHardware = 3;
constexpr std::uint8_t kControlBreakRequest = 4;
constexpr std::uint8_t kControlBreakOn = 5;
constexpr std::uint8_t kControlBreakOff = 6;
constexpr std::uint8_t kControlDtrRequest = 7;
constexpr std::uint8_t kControlRtsRequest = 10;
constexpr std::uint8_t kControlInboundFlowRequest = 13;
constexpr std::uint8_t kControlInboundFlowNone = 14;
constexpr std::uint8_t kControlInboundFlowLast = 19;

std::uint8_t ParityCode(char parity) {
    return parity == 'O' ? t::kParityOdd : parity == 'E' ? t::kParityEven : t::kParityNone;
}

// The line settings in force on the network serial port. Every SET command is answered with
// the setting in force after it: a value of 0 asks for it, and a value the line does not
// take (MARK or SPACE parity, 1.5 stop bits, flow control) leaves it as it was.
struct NetworkLine {
    long baud;
    std::string frame;  // data bits, parity, stop bits: "8E1"
    bool dtr = true;
    bool rts = true;
    bool breakOn = false;

    // Applies one COM-PORT-OPTION command; returns the server's answer to it.
    std::vector<std::uint8_t> Apply(const t::Command& command) {
        std::vector<std::uint8_t> reply;
        if (command.value.empty()) {
            return reply;
        }
        const std::uint8_t kind = command.value[0];
        const auto value = std::span<const std::uint8_t>(command.value).subspan(1);
        const auto answer = static_cast<std::uint8_t>(kind + t::kServerOffset);
        if (kind == t::kSetBaudRate && value.size() == 4) {
            const long wanted =
                (long{value[0]} << 24) | (value[1] << 16) | (value[2] << 8) | value[3];
            if (wanted != 0) {
                baud = wanted;
            }
            t::AppendBaudRateCommand(reply, answer, static_cast<std::uint32_t>(baud));
            return reply;
        }
        if (value.size() != 1) {
            t::AppendComPortCommand(reply, answer, value);
            return reply;
        }
        const std::uint8_t inForce = Set(kind, value[0]);
        t::AppendComPortCommand(reply, answer, {&inForce, 1});
        return reply;
    }

private:
    // Applies a one-byte command and returns the value in force for it; commands this line
    // does not know are answered with their own value.
    std::uint8_t Set(std::uint8_t kind, std::uint8_t wanted) {
        switch (kind) {
            case t::kSetDataSize:
                if (wanted >= 5 && wanted <= 8) {
                    frame[0] = static_cast<char>('0' + wanted);
                }
                return static_cast<std::uint8_t>(frame[0] - '0');
            case t::kSetParity:
                if (wanted >= t::kParityNone && wanted <= t::kParityEven) {
                    frame[1] = wanted == t::kParityNone ? 'N' : wanted == t::kParityOdd ? 'O' : 'E';
                }
                return ParityCode(frame[1]);
            case t::kSetStopSize:
                if (wanted == t::kStopOne || wanted == t::kStopTwo) {
                    frame[2] = static_cast<char>('0' + wanted);
                }
                return static_cast<std::uint8_t>(frame[2] - '0');
            case t::kSetControl:
                return Control(wanted);
            default:
                return wanted;
        }
    }

    std::uint8_t Control(std::uint8_t wanted) {
        // Break, DTR and RTS each take three values: ask, on, off.
        if (wanted >= kControlBreakRequest && wanted <= kControlBreakOff) {
            return Switch(breakOn, wanted, kControlBreakOn, kControlBreakOff);
        }
        if (wanted >= kControlDtrRequest && wanted <= t::kControlDtrOff) {
            return Switch(dtr, wanted, t::kControlDtrOn, t::kControlDtrOff);
        }
        if (wanted >= kControlRtsRequest && wanted <= t::kControlRtsOff) {
            return Switch(rts, wanted, t::kControlRtsOn, t::kControlRtsOff);
        }
        // The line has no flow control, outbound or inbound.
        if (wanted <= kControlFlowHardware) {
            return kControlFlowNone;
        }
        if (wanted >= kControlInboundFlowRequest && wanted <= kControlInboundFlowLast) {
            return kControlInboundFlowNone;
        }
        return wanted;
    }

    static std::uint8_t Switch(bool& state, std::uint8_t wanted, std::uint8_t on,
                               std::uint8_t off) {
        if (wanted == on || wanted == off) {
            state = wanted == on;
        }
        return state ? on : off;
    }
};

// The Telnet option negotiation of the server, which never starts one itself: the options a
// network serial port has are accepted, the others refused, and a request for what is already
// in force is not answered again, so that two sides never loop (RFC 1143).
class Negotiation {
public:
    std::vector<std::uint8_t> Answer(const t::Command& command) {
        const std::uint8_t option = command.option;
        const bool known = option == t::kOptionBinary || option == t::kOptionComPort ||
                           option == t::kOptionSuppressGoAhead;
        switch (command.verb) {
            case t::kWill:  // the client will use the option
                return Enable(peer_[option], known, t::kDo, t::kDont, option);
            case t::kWont:
                return Disable(peer_[option], t::kDont, option);
            case t::kDo:  // the client asks the server to use it
                return Enable(own_[option], known, t::kWill, t::kWont, option);
            case t::kDont:
                return Disable(own_[option], t::kWont, option);
            default:
                return {};
        }
    }

private:
    static std::vector<std::uint8_t> Enable(bool& enabled, bool agreed, std::uint8_t yes,
                                            std::uint8_t no, std::uint8_t option) {
        if (enabled) {
            return {};
        }
        enabled = agreed;
        return {t::kIac, agreed ? yes : no, option};
    }
    static std::vector<std::uint8_t> Disable(bool& enabled, std::uint8_t no, std::uint8_t option) {
        if (!enabled) {
            return {};
        }
        enabled = false;
        return {t::kIac, no, option};
    }

    std::array<bool, 256> peer_{};  // options the client uses
    std::array<bool, 256> own_{};   // options the server uses
};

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
    // A connection starts at the line the reader answers at, until the program sets its own.
    const SerialLine start = simulator.Line();
    NetworkLine line{start.baud, start.frame};
    StreamSession session([&](std::span<const std::uint8_t> frame) {
        return simulator.Process(frame, [&line](const SerialLine& readerLine) {
            return line.baud == readerLine.baud && line.frame == readerLine.frame;
        });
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
    Negotiation negotiation;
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
                                       : negotiation.Answer(command);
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

void ServeStream(Simulator& simulator, int fd, StreamPort port) {
    const bool terminalInterface = port == StreamPort::kUsb;
    StreamSession session(
        [&](std::span<const std::uint8_t> frame) { return simulator.ProcessStream(frame, port); });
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
