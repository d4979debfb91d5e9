// The two kinds of line behind a serial port: a local terminal device driven with termios
// (a real port or a pseudo-terminal), and a network serial port driven with RFC 2217.
//
// A change of line settings never overtakes bytes already written: they leave at the settings
// they were written under. A terminal device waits for its driver to drain the output, but no
// longer than the line needs to carry what the driver holds, plus a margin (output_drain.h);
// what has not left by then is discarded, as it would go out at the new settings, and the
// change is made all the same. A network serial port cannot tell when its far end has sent
// them, so the change waits until the line, at the settings in force, has had the time to
// carry every byte written.
//
// A write gives up at its deadline when the line takes no more bytes. On a network serial port
// every data byte 0xFF goes out doubled and every control command as a Telnet sequence; a
// write that gives up after the network took part of such a unit leaves the far end reading
// what follows as part of it, so the line is then out of step (InStep) until the port is
// opened again, and the port refuses every transfer, command and change of settings on it.
// Interrupt ends, at once, every wait of a call under way on the line (a write, a receive, the
// wait for the output to leave before a change), so that closing the port never waits on the
// far end.
//
// Thread-safety: one thread at a time per line (the port's lock); Interrupt from any thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "maker/common/byte_channel.h"
#include "maker/common/fd_channel.h"
#include "maker/common/rfc2217.h"
#include "maker/common/wake_signal.h"
#include "maker/qscom/line_settings.h"

namespace maker::qscom {

// What a change of line settings did.
struct LineChange {
    int error = 0;  // 0, or the negative QS_PORT_ERR_... offset (the settings stay)
    // False when output written before did not leave in time and was discarded; the change
    // was made.
    bool drained = true;
    std::size_t discarded = 0;  // the bytes discarded, as far as the driver tells
};

class SerialLine : public ByteChannel {
public:
    // Changes the line settings once what was written has left (see above). `timeoutMs`
    // bounds the sending of a control command that makes the change on the far end.
    virtual LineChange Apply(const LineSettings& settings, int timeoutMs) = 0;
    virtual int SetDtr(bool on, int timeoutMs) = 0;
    virtual int SetRts(bool on, int timeoutMs) = 0;

    // Ends the waits of a call under way at once, and those of every later call: the port is
    // being closed.
    void Interrupt() { wake_.Raise(); }
    // Ends the line once no call uses it any more. A terminal device's driver lets its output
    // drain as the descriptor closes; a network serial port hands its socket to the closer
    // (socket_closer.h), which gives up once the server has taken nothing for `stallLimit`.
    virtual void Close(std::chrono::milliseconds stallLimit) = 0;
    bool Interrupted() const { return wake_.raised(); }

    // False once a write gave up inside a unit of the line's own protocol (see above).
    bool InStep() const { return inStep_; }

protected:
    WakeSignal wake_;
    bool inStep_ = true;
};

// Opens the line at `path` (a device path or "rfc2217://host:port"); on failure `error` holds
// the negative QS_PORT_ERR_... offset.
std::unique_ptr<SerialLine> OpenSerialLine(const std::string& path, int* error);

class TermiosLine : public SerialLine {
public:
    explicit TermiosLine(int fd) : fd_(fd, &wake_) {}
    void Close(std::chrono::milliseconds) override {}  // the descriptor closes with the line
    LineChange Apply(const LineSettings& settings, int timeoutMs) override;
    int SetDtr(bool on, int timeoutMs) override;
    int SetRts(bool on, int timeoutMs) override;
    IoResult Write(std::span<const std::uint8_t> bytes,
                   std::chrono::steady_clock::time_point deadline) override {
        return fd_.Write(bytes, deadline);
    }

protected:
    IoResult ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) override;
    void DiscardPending() override;

private:
    int SetModemLine(int bit, bool on);
    FdChannel fd_;
    // As last applied; until then the library's default, which the port applies as it opens.
    LineSettings settings_;
};

class Rfc2217Line : public SerialLine {
public:
    explicit Rfc2217Line(int fd);
    void Close(std::chrono::milliseconds stallLimit) override { socket_.Close(stallLimit); }
    LineChange Apply(const LineSettings& settings, int timeoutMs) override;
    int SetDtr(bool on, int timeoutMs) override;
    int SetRts(bool on, int timeoutMs) override;
    IoResult Write(std::span<const std::uint8_t> bytes,
                   std::chrono::steady_clock::time_point deadline) override;

protected:
    IoResult ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) override;
    void DiscardPending() override;

private:
    // Sends control commands, waiting at most `timeoutMs` for the socket to take them.
    int Send(const std::vector<std::uint8_t>& bytes, int timeoutMs);
    // Writes `encoded` (whole Telnet units) and tells how much went out in whole units; the
    // line falls out of step when the write ends inside one.
    std::pair<IoStatus, rfc2217::WholeUnits> WriteUnits(
        std::span<const std::uint8_t> encoded, std::chrono::steady_clock::time_point deadline);
    SocketChannel socket_;
    LineSettings settings_;  // as last applied
    // When the line has carried the bytes written so far, counted from their writing.
    std::chrono::steady_clock::time_point carriedBy_{};
    rfc2217::Decoder decoder_;
    std::vector<std::uint8_t> decoded_;  // data decoded but not yet handed out
};

}  // namespace maker::qscom
