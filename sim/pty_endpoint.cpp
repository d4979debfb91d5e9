/*
 * Opens a raw pseudo-terminal pair and reads the master on a thread of its own. Each read is first
 * offered to the bootloader terminal. Otherwise it goes to a stream session, which passes complete
 * frames to the simulator along with a check of the slave's baud rate and writes any answer back.
 * Stop wakes the blocking read with a byte written on the slave, joins the thread, closes both
 * ends and removes the link.
 */
#include "sim/pty_endpoint.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "maker/common/baud_rates.h"
#include "sim/simulator.h"
#include "sim/stream_session.h"
#include "sim/terminal_line.h"

namespace sim {
namespace {

// Retries on EINTR; any other error, or a write of zero bytes, silently drops the rest.
void WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string PtyEndpoint::Start(const std::string& linkPath) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // If any of open, grant or unlock fails, errno names the first failure, since later steps are
    // skipped.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        return std::string("pseudo-terminal: ") + std::strerror(errno);
    }
    slaveName_ = ::ptsname(master_);
    slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    // The slave stays open and raw, so bytes cross the line unchanged, with no echo or line
    // editing.
    if (slave_ < 0 || ::tcgetattr(slave_, &raw) != 0) {
        return "pseudo-terminal slave: " + slaveName_;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
        if (::symlink(slaveName_.c_str(), linkPath.c_str()) != 0) {
            return "cannot link " + linkPath + ": " + std::strerror(errno);
        }
        link_ = linkPath;
    }
    thread_ = std::thread([this] { Run(); });
    return {};
}

speed_t PtyEndpoint::LineSpeed() const {
    termios line{};
    // Reads the slave's settings afresh on every call, so a speed change by the program shows at
    // the next read.
    return ::tcgetattr(slave_, &line) == 0 ? ::cfgetospeed(&line) : B0;
}

bool PtyEndpoint::LineMatches(const SerialLine& readerLine) const {
    return LineSpeed() == maker::TermiosSpeed(readerLine.baud);
}

void PtyEndpoint::Run() {
    StreamSession session([this](std::span<const std::uint8_t> frame) {
        return simulator_.Process(frame,
                                  [this](const SerialLine& line) { return LineMatches(line); });
    });
    // Pacing is decided once, when the thread starts.
    const bool paced = simulator_.options().paceSerial;
    // The terminal writes straight to the master; every exit path below drops it from the
    // simulator before returning.
    const auto terminal = std::make_shared<TerminalLine>(TerminalLine{
        [this](std::span<const std::uint8_t> bytes) { WriteAll(master_, bytes); }, true});
    const speed_t terminalSpeed = maker::TermiosSpeed(kTerminalBaud);
    // Taken before the first read, so the first bytes also count as heard if the line was at the
    // terminal speed then.
    speed_t speedAtLastRead = LineSpeed();
    std::uint8_t buffer[4096];
    for (;;) {
        // A plain blocking read: Stop wakes it by writing into the line from the slave side.
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // Checked before the bytes are used, so the wake byte from Stop is never processed.
        if (stopping_) {
            simulator_.DropTerminalLine(terminal.get());
            return;
        }
        if (n <= 0) {
            // EINTR and EAGAIN retry; end of file or any other error ends the thread the same way
            // a stop does.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            simulator_.DropTerminalLine(terminal.get());
            return;
        }
        const std::span<const std::uint8_t> received(buffer, static_cast<std::size_t>(n));
        const speed_t speed = LineSpeed();
        // Bytes are heard when either this read or the previous one saw the terminal speed; the
        // old speed then counts for this one read only.
        const bool terminalHears = speed == terminalSpeed || speedAtLastRead == terminalSpeed;
        speedAtLastRead = speed;
        // Input the terminal takes never reaches the frame session.
        if (simulator_.TerminalInput(received, terminal, terminalHears)) {
            continue;
        }
        if (paced) {
            // At the reader's line, which an update may have changed.
            const SerialLine line = simulator_.Line();
            session.PaceAt(line.baud, line.frame);
        }
        // An empty result means no complete answer, so nothing is written and AfterSend is not
        // called.
        const auto answer = session.Feed(received);
        if (!answer.empty()) {
            WriteAll(master_, answer);
            simulator_.AfterSend();
        }
    }
}

void PtyEndpoint::Stop() {
    // The flag is set before the wake byte, so the woken read sees it; an endpoint that never
    // started has no thread to wake.
    if (thread_.joinable()) {
        stopping_ = true;
        const char wake = 0;
        [[maybe_unused]] const ssize_t n = ::write(slave_, &wake, 1);
        thread_.join();
    }
    // Closed only after the join, so the thread never reads a closed descriptor. They are reset to
    // -1, so a second Stop, as from the destructor, closes nothing twice.
    for (int* fd : {&master_, &slave_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    if (!link_.empty()) {
        ::unlink(link_.c_str());
        link_.clear();
    }
}

}  // namespace sim
