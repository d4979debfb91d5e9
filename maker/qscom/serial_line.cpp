/*
 * Opens a serial line as a local terminal device (TermiosLine) or as a TCP connection speaking RFC
 * 2217 (Rfc2217Line), and gives both settings changes, DTR and RTS, reads and discards of pending
 * input. A local settings change first waits, within bounds, for queued output to leave at the old
 * settings. A network line instead keeps carriedBy_, the time by which its written data should
 * have left the far end's line, and Apply waits until then. Both hand wake_ to their waits, so a
 * close ends them at once.
 */
#include "maker/qscom/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "maker/common/baud_rates.h"
#include "maker/common/sockets.h"
#include "maker/qscom/output_drain.h"
#include "maker/qscom/port_map.h"
#include "reader/qs_port_errors.h"
#include "reader/qstcp.h"

namespace maker::qscom {

std::unique_ptr<SerialLine> OpenSerialLine(const std::string& path, int* error) {
    std::string host;
    int port = 0;
    if (IsNetworkPort(path, &host, &port)) {
        // ConnectTcp's negative error code is passed on as it is.
        const int fd = ConnectTcp(host, port, QSTCP_CONNECT_TIMEOUT_MS);
        if (fd < 0) {
            *error = fd;
            return nullptr;
        }
        return std::make_unique<Rfc2217Line>(fd);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios probe{};
    // A path that opens but is not a terminal is refused, and its descriptor is closed.
    if (fd < 0 || ::tcgetattr(fd, &probe) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        *error = -QS_PORT_ERR_OPEN;
        return nullptr;
    }
    return std::make_unique<TermiosLine>(fd);
}

LineChange TermiosLine::Apply(const LineSettings& settings, int /*timeoutMs*/) {
    const speed_t speed = TermiosSpeed(settings.baud);
    termios t{};
    // An unsupported baud rate or unreadable attributes fail before anything on the line changes.
    if (speed == B0 || ::tcgetattr(fd_.fd(), &t) != 0) {
        return {-QS_PORT_ERR_LINE_SETTINGS};
    }
    ::cfmakeraw(&t);
    // CLOCAL ignores carrier and the other modem status lines, and CREAD turns the receiver on.
    // CRTSCTS is then cleared, so there is no hardware flow control.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // Any value other than 5, 6 or 7 gives eight data bits.
    t.c_cflag |= settings.dataBits == 5   ? CS5
                 : settings.dataBits == 6 ? CS6
                 : settings.dataBits == 7 ? CS7
                                          : CS8;
    if (settings.parity != 'N') {
        t.c_cflag |= PARENB | (settings.parity == 'O' ? PARODD : 0);
    }
    if (settings.stopBits == 2) {
        t.c_cflag |= CSTOPB;
    }
    // With VMIN and VTIME both 0, a read returns at once with whatever has arrived; the time-outs
    // come from fd_.Read.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    // The drain uses settings_, the settings still in force, because the queued bytes leave at the
    // old rate.
    const DrainOutcome drain = WaitForOutputToDrain(fd_.fd(), settings_, wake_);
    if (drain.interrupted) {
        return {-QS_PORT_ERR_CLOSED_DURING_CALL};
    }
    // Output that did not leave in time is flushed, so the new settings never apply to it halfway
    // through. The count discarded is reported.
    if (!drain.drained) {
        ::tcflush(fd_.fd(), TCOFLUSH);
    }
    // The drain outcome is kept for both the success and the failure return.
    const LineChange change{0, drain.drained, drain.left};
    int set;
    do {
        // tcsetattr is retried when a signal interrupts it.
        set = ::tcsetattr(fd_.fd(), TCSANOW, &t);
    } while (set != 0 && errno == EINTR);
    // A pseudo-terminal drops the parity bits, and the C library reports that as a failure
    // when nothing else changed. The line is set as far as such a line can be.
    constexpr tcflag_t kParity = PARENB | PARODD;
    termios applied{};
    // After EINVAL, the line counts as set when the applied flags equal the requested ones apart
    // from the parity bits.
    if (set == 0 || (errno == EINVAL && ::tcgetattr(fd_.fd(), &applied) == 0 &&
                     (applied.c_cflag & ~kParity) == (t.c_cflag & ~kParity))) {
        settings_ = settings;
        return change;
    }
    // Even on failure, the caller learns whether output was discarded.
    return {-QS_PORT_ERR_LINE_SETTINGS, change.drained, change.discarded};
}

int TermiosLine::SetModemLine(int bit, bool on) {
    // TIOCMBIS sets the given modem bit and TIOCMBIC clears it.
    if (::ioctl(fd_.fd(), on ? TIOCMBIS : TIOCMBIC, &bit) == 0) {
        return 0;
    }
    // Pseudo-terminals have no modem lines; a switch there changes nothing and is no error.
    return errno == ENOTTY || errno == EINVAL ? 0 : -QS_PORT_ERR_LINE_SETTINGS;
}

// The ioctl does not wait, so a local line ignores the time-out.
int TermiosLine::SetDtr(bool on, int /*timeoutMs*/) {
    return SetModemLine(TIOCM_DTR, on);
}
int TermiosLine::SetRts(bool on, int /*timeoutMs*/) {
    return SetModemLine(TIOCM_RTS, on);
}

IoResult TermiosLine::ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) {
    return fd_.Read(buffer, timeoutMs);
}

void TermiosLine::DiscardPending() {
    ::tcflush(fd_.fd(), TCIFLUSH);
    fd_.DiscardInput();
}

// socket_ gets wake_, so its waits end when the port closes. The connection opens by negotiating
// binary transmission both ways, the COM-PORT option and suppressed go-ahead.
Rfc2217Line::Rfc2217Line(int fd) : socket_(fd, &wake_) {
    using namespace rfc2217;
    Send({kIac, kWill, kOptionBinary, kIac, kDo, kOptionBinary, kIac, kWill, kOptionComPort, kIac,
          kDo, kOptionSuppressGoAhead},
         QSTCP_CONNECT_TIMEOUT_MS);
}

// Works out how many complete escaped units the bytes written hold; when the write stopped inside
// a unit, inStep_ is cleared.
std::pair<IoStatus, rfc2217::WholeUnits> Rfc2217Line::WriteUnits(
    std::span<const std::uint8_t> encoded, std::chrono::steady_clock::time_point deadline) {
    const IoResult result = socket_.Write(encoded, deadline);
    const rfc2217::WholeUnits whole = rfc2217::WholeUnitsSent(encoded, result.count);
    if (whole.bytes != result.count) {
        inStep_ = false;
    }
    return {result.status, whole};
}

int Rfc2217Line::Send(const std::vector<std::uint8_t>& bytes, int timeoutMs) {
    // A negative time-out is taken as 0, giving one attempt with no waiting.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // Maps the write status to the library's error codes; any status other than these three is a
    // write error.
    switch (WriteUnits(bytes, deadline).first) {
        case IoStatus::kOk:
            return 0;
        case IoStatus::kTimeout:
            return -QS_PORT_ERR_WRITE_TIMEOUT;
        case IoStatus::kCancelled:
            return -QS_PORT_ERR_CLOSED_DURING_CALL;
        default:
            return -QS_PORT_ERR_WRITE;
    }
}

LineChange Rfc2217Line::Apply(const LineSettings& settings, int timeoutMs) {
    using namespace rfc2217;
    // An unsupported rate is rejected before anything is sent.
    if (!IsSupportedBaud(settings.baud)) {
        return {-QS_PORT_ERR_LINE_SETTINGS};
    }
    // The far end applies a setting as it arrives, also to bytes still waiting in its UART.
    if (wake_.WaitUntil(carriedBy_)) {
        return {-QS_PORT_ERR_CLOSED_DURING_CALL};
    }
    // Baud rate, data size, parity and stop size go out together in one write.
    std::vector<std::uint8_t> commands;
    AppendBaudRateCommand(commands, kSetBaudRate, static_cast<std::uint32_t>(settings.baud));
    const std::uint8_t dataSize = static_cast<std::uint8_t>(settings.dataBits);
    // Any parity other than 'N' or 'O' is sent as even.
    const std::uint8_t parity = settings.parity == 'N'   ? kParityNone
                                : settings.parity == 'O' ? kParityOdd
                                                         : kParityEven;
    const std::uint8_t stop = settings.stopBits == 2 ? kStopTwo : kStopOne;
    AppendComPortCommand(commands, kSetDataSize, {&dataSize, 1});
    AppendComPortCommand(commands, kSetParity, {&parity, 1});
    AppendComPortCommand(commands, kSetStopSize, {&stop, 1});
    const int result = Send(commands, timeoutMs);
    // settings_ changes only once the commands are sent, so later writes reckon their carry time
    // at the new settings.
    if (result == 0) {
        settings_ = settings;
    }
    return {result};
}

int Rfc2217Line::SetDtr(bool on, int timeoutMs) {
    std::vector<std::uint8_t> command;
    const std::uint8_t value = on ? rfc2217::kControlDtrOn : rfc2217::kControlDtrOff;
    rfc2217::AppendComPortCommand(command, rfc2217::kSetControl, {&value, 1});
    return Send(command, timeoutMs);
}

int Rfc2217Line::SetRts(bool on, int timeoutMs) {
    std::vector<std::uint8_t> command;
    const std::uint8_t value = on ? rfc2217::kControlRtsOn : rfc2217::kControlRtsOff;
    rfc2217::AppendComPortCommand(command, rfc2217::kSetControl, {&value, 1});
    return Send(command, timeoutMs);
}

IoResult Rfc2217Line::Write(std::span<const std::uint8_t> bytes,
                            std::chrono::steady_clock::time_point deadline) {
    // AppendEscaped doubles each IAC byte of the data, as Telnet requires, so the encoded form can
    // be longer than the data.
    std::vector<std::uint8_t> escaped;
    escaped.reserve(bytes.size() + 8);
    rfc2217::AppendEscaped(escaped, bytes);
    // Carry time starts at the later of now and the previous carriedBy_. Example: on an idle 8E1
    // line at 38400 baud, 100 bytes sent set carriedBy_ about 28.6 ms after start.
    const auto start = std::chrono::steady_clock::now();
    // Each unit of escaped data is one data byte.
    const auto [status, whole] = WriteUnits(escaped, deadline);
    // Only what went out keeps a later change of settings waiting.
    carriedBy_ = std::max(carriedBy_, start) +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     CarryTime(settings_, whole.units));
    // The count is in data bytes, not encoded bytes, so callers compare it with what they passed.
    return {status, whole.units};
}

IoResult Rfc2217Line::ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) {
    // Negotiation answers of the server arrive between the data; a read that brought only
    // those waits on for the rest of the time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<rfc2217::Command> commands;
    std::uint8_t raw[4096];
    // Reads until decoded data is at hand; the decoded commands are thrown away.
    while (decoded_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        const IoResult result =
            socket_.Read({raw, sizeof raw}, static_cast<int>(std::max<long long>(left, 0)));
        // A time-out, a failure or a read of 0 bytes ends the call with no data.
        if (result.status != IoStatus::kOk || result.count == 0) {
            return {result.status, 0};
        }
        commands.clear();
        decoder_.Feed({raw, result.count}, decoded_, commands);
    }
    // Decoded bytes that do not fit stay in decoded_ for the next call.
    const std::size_t count = std::min(buffer.size(), decoded_.size());
    std::memcpy(buffer.data(), decoded_.data(), count);
    decoded_.erase(decoded_.begin(), decoded_.begin() + static_cast<std::ptrdiff_t>(count));
    return {IoStatus::kOk, count};
}

void Rfc2217Line::DiscardPending() {
    std::vector<rfc2217::Command> commands;
    std::uint8_t raw[4096];
    // The loop ends once budget.Spend refuses more, so a far end that keeps sending cannot hold it
    // for ever.
    DiscardBudget budget;
    for (;;) {
        // A time-out of 0 takes only what has already arrived.
        const IoResult result = socket_.Read({raw, sizeof raw}, 0);
        if (result.status != IoStatus::kOk || result.count == 0) {
            break;
        }
        // Bytes still go through the decoder, so a command split across two reads is decoded
        // correctly; its output is then dropped.
        decoder_.Feed({raw, result.count}, decoded_, commands);
        decoded_.clear();
        commands.clear();
        if (!budget.Spend(result.count)) {
            break;
        }
    }
    // Data decoded by earlier reads is dropped as well.
    decoded_.clear();
}

}  // namespace maker::qscom
