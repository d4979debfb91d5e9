/*
 * Serves every call on one serial port under the port's mutex. A call first checks that the port
 * is open and, for transfers, commands and changes of line settings, that its line is still in
 * step. It then runs on the OpenLine's PortTransfer, or on the SerialLine itself, with a
 * TransferMode built from the settings in force at that moment. Afterwards it logs the request,
 * the answer, any part of a request left unsent and a fall out of step. Only Baud and Frame reach
 * the line, through Apply; the other parameters stay in the port and are read on each call. Close
 * raises the line's wake signal before it takes the mutex, so that a blocked call returns; it then
 * ends the line and drops it.
 */
#include "maker/qscom/serial_port.h"

#include "maker/common/frame_text.h"
#include "maker/common/text.h"
#include "reader/qs_port_errors.h"

namespace maker::qscom {
namespace {

// The upper bound, in milliseconds, for both Timeout and TxDelayTime; each accepts 0 to 99999.
constexpr int kMaxTimeoutMs = 99999;
// The most characters LineDataText may produce for one logged TX or RX line, however long the data
// is.
constexpr std::size_t kMaxLoggedChars = 4096;

}  // namespace

SerialPort::SerialPort(int number, std::string path, std::unique_ptr<SerialLine> line)
    : number_(number), path_(std::move(path)), open_(std::make_unique<OpenLine>(std::move(line))) {
    // Puts the port's default settings_ on the new line before any call can run on it.
    open_->line->Apply(settings_, timeoutMs_);
}

bool SerialPort::TakeLoss() {
    std::lock_guard lock(mutex_);
    // Checked under the lock, and false once the port is closed (open_ is null), so a loss is
    // reported at most once through PortTransfer::TakeLoss.
    return open_ && open_->transfer.TakeLoss();
}

bool SerialPort::Closing() const {
    // Callers hold the mutex. The line's Interrupted turns true as soon as Close raises the wake
    // signal, before Close gets the lock, so a call queued behind Close sees it here. Testing
    // !open_ first keeps the dereference off a null pointer.
    return !open_ || open_->line->Interrupted();
}

int SerialPort::LineUsable() const {
    if (Closing()) {
        return -QS_PORT_ERR_CLOSED_DURING_CALL;
    }
    return open_->line->InStep() ? 0 : -QS_PORT_ERR_OUT_OF_STEP;
}

void SerialPort::LogIfOutOfStep() {
    // Marks the notice as logged only when a log is open, so a log opened later still gets it.
    if (!outOfStepLogged_ && !open_->line->InStep() && log_.IsOpen()) {
        outOfStepLogged_ = true;
        Log(0,
            "the line is out of step: a send that gave up cut a control sequence short; the port "
            "must be opened again, and until then every transfer, command and change of the line "
            "settings is refused");
    }
}

TransferMode SerialPort::Mode() const {
    // Counts one start bit, the data bits, one parity bit unless parity is 'N', and the stop bits;
    // for 8N1 that is 1 + 8 + 0 + 1 = 10 bits per character.
    const int bitsPerCharacter =
        1 + settings_.dataBits + (settings_.parity == 'N' ? 0 : 1) + settings_.stopBits;
    return {timeoutMs_, useFrames_, RawGapMs(settings_.baud), settings_.baud, bitsPerCharacter};
}

void SerialPort::Log(int level, const std::string& text) {
    if (level <= logLevel_ && log_.IsOpen()) {
        log_.Line(Format("COM%d %s", number_, text.c_str()));
    }
}

void SerialPort::LogData(bool sent, std::span<const std::uint8_t> bytes) {
    if (logLevel_ >= 1 && log_.IsOpen()) {
        const Direction direction = sent ? Direction::kRequest : Direction::kAnswer;
        Log(1, Format("%s %zu: %s", sent ? "TX" : "RX", bytes.size(),
                      LineDataText(bytes, direction, kMaxLoggedChars).c_str()));
    }
}

void SerialPort::LogUnsent(const char* what, std::size_t size, int result) {
    const std::size_t sent = open_->transfer.sent();
    // No line is written when the call succeeded or when every byte went out; in the second case
    // the failure came while waiting for the answer.
    if (result >= 0 || sent == size) {
        return;
    }
    // The far end may hold a part of the request.
    if (result == -QS_PORT_ERR_WRITE_TIMEOUT) {
        Log(0, Format("%s gave up: %zu of %zu bytes went out; the line took no more within the "
                      "time it needs for them at %ld baud, %s, plus the time-out of %d ms",
                      what, sent, size, settings_.baud, FrameText(settings_).c_str(), timeoutMs_));
    } else {
        Log(0, Format("%s: %zu of %zu bytes went out", what, sent, size));
    }
}

void SerialPort::LogOutcome(const char* what, int result) {
    if (result < 0) {
        Log(0, Format("%s failed: error offset %d", what, -result));
    } else if (logLevel_ >= 2) {
        Log(2, Format("%s: %d bytes (%s, time-out %d ms)", what, result,
                      useFrames_ ? "frames" : "raw", timeoutMs_));
    }
}

int SerialPort::SetLogFile(bool on) {
    if (!on) {
        Log(0, "log closed");
        log_.Close();
        return 0;
    }
    const std::string name = Format("QSCOM_LogFile_V%s_COM%d.txt", kVersion, number_);
    const bool wasOpen = log_.IsOpen();
    if (!log_.Open(name)) {
        return -QS_PORT_ERR_LOG_FILE;
    }
    // settings_ and timeoutMs_ are those in force, so the header of a new log states the line as
    // it stands.
    Log(0, Format("log opened on %s, %ld baud, %s, time-out %d ms", path_.c_str(), settings_.baud,
                  FrameText(settings_).c_str(), timeoutMs_));
    // A log switched on to find out why calls are refused says so first.
    if (!wasOpen) {
        // When the log was already open, the flag stays set and a notice already written is not
        // repeated.
        outOfStepLogged_ = false;
    }
    LogIfOutOfStep();
    return 0;
}

int SerialPort::ChangeLine(const LineSettings& wanted, bool* outputDiscarded) {
    if (const int unusable = LineUsable(); unusable < 0) {
        return unusable;
    }
    // Apply can itself send a control command and leave the line out of step, hence the check
    // right after it.
    const LineChange change = open_->line->Apply(wanted, timeoutMs_);
    LogIfOutOfStep();
    if (!change.drained) {
        *outputDiscarded = true;
        // settings_ still holds the old values at this point, so the message names the settings
        // under which the discarded bytes were written.
        Log(0, Format("output did not drain in time at %ld baud, %s: %zu bytes discarded before "
                      "the change",
                      settings_.baud, FrameText(settings_).c_str(), change.discarded));
    }
    if (change.error == 0) {
        // settings_ changes only on success; a failed Apply keeps the old settings, so Mode and
        // GetParameter still describe the line.
        settings_ = wanted;
    }
    return change.error;
}

int SerialPort::SetParameter(const std::string& key, const std::string& value,
                             bool* outputDiscarded) {
    std::lock_guard lock(mutex_);
    *outputDiscarded = false;
    // Only Closing is checked here, not LineUsable: Timeout, LogFile, LogLevel and the other
    // port-side values stay settable on an out-of-step line. Baud and Frame reach ChangeLine,
    // which refuses them there.
    if (Closing()) {
        return -QS_PORT_ERR_CLOSED_DURING_CALL;
    }
    int result = 0;
    if (EqualsNoCase(key, "Baud")) {
        // Accepts 1 to 4,000,000, and then only a rate that IsSupportedBaud allows.
        const auto baud = ParseDecimal(value, 1, 4000000);
        if (!baud || !IsSupportedBaud(*baud)) {
            result = -QS_PORT_ERR_PARAMETER_VALUE;
        } else {
            LineSettings wanted = settings_;
            wanted.baud = *baud;
            result = ChangeLine(wanted, outputDiscarded);
        }
    } else if (EqualsNoCase(key, "Frame")) {
        // ParseFrame writes into a copy of settings_, so a value it rejects leaves the port
        // unchanged.
        LineSettings wanted = settings_;
        result = ParseFrame(value, &wanted) ? ChangeLine(wanted, outputDiscarded)
                                            : -QS_PORT_ERR_PARAMETER_VALUE;
    } else if (EqualsNoCase(key, "Timeout")) {
        const auto timeout = ParseDecimal(value, 0, kMaxTimeoutMs);
        result =
            timeout ? (timeoutMs_ = static_cast<int>(*timeout), 0) : -QS_PORT_ERR_PARAMETER_VALUE;
    } else if (EqualsNoCase(key, "UseVORN")) {
        const auto flag = ParseDecimal(value, 0, 1);
        result = flag ? (useFrames_ = *flag == 1, 0) : -QS_PORT_ERR_PARAMETER_VALUE;
    } else if (EqualsNoCase(key, "LogFile")) {
        const auto flag = ParseDecimal(value, 0, 1);
        result = flag ? SetLogFile(*flag == 1) : -QS_PORT_ERR_PARAMETER_VALUE;
    } else if (EqualsNoCase(key, "LogLevel")) {
        const auto level = ParseDecimal(value, 0, 2);
        result = level ? (logLevel_ = static_cast<int>(*level), 0) : -QS_PORT_ERR_PARAMETER_VALUE;
    } else if (EqualsNoCase(key, "TxTimeControl")) {
        const auto flag = ParseDecimal(value, 0, 1);
        result = flag ? (txTimeControl_ = *flag == 1, 0) : -QS_PORT_ERR_PARAMETER_VALUE;
    } else if (EqualsNoCase(key, "TxDelayTime")) {
        const auto delay = ParseDecimal(value, 0, kMaxTimeoutMs);
        result = delay ? (txDelayMs_ = static_cast<int>(*delay), 0) : -QS_PORT_ERR_PARAMETER_VALUE;
    } else if (EqualsNoCase(key, "PortNr") || EqualsNoCase(key, "PortPath")) {
        // Both keys can be read, but they are fixed for the life of the port.
        result = -QS_PORT_ERR_NOT_SUPPORTED;
    } else {
        result = -QS_PORT_ERR_UNKNOWN_PARAMETER;
    }
    // Every attempt is logged, refused or not, whenever a log is open; Log filters only on level
    // 0, which always passes.
    Log(0, Format("set %s=%s: %s", key.c_str(), value.c_str(), result == 0 ? "OK" : "refused"));
    return result;
}

int SerialPort::GetParameter(const std::string& key, std::string* value) const {
    std::lock_guard lock(mutex_);
    if (Closing()) {
        return -QS_PORT_ERR_CLOSED_DURING_CALL;
    }
    if (EqualsNoCase(key, "Baud")) {
        *value = std::to_string(settings_.baud);
    } else if (EqualsNoCase(key, "Frame")) {
        *value = FrameText(settings_);
    } else if (EqualsNoCase(key, "Timeout")) {
        *value = std::to_string(timeoutMs_);
    } else if (EqualsNoCase(key, "UseVORN")) {
        *value = useFrames_ ? "1" : "0";
    } else if (EqualsNoCase(key, "LogFile")) {
        *value = log_.IsOpen() ? "1" : "0";
    } else if (EqualsNoCase(key, "LogLevel")) {
        *value = std::to_string(logLevel_);
    } else if (EqualsNoCase(key, "TxTimeControl")) {
        *value = txTimeControl_ ? "1" : "0";
    } else if (EqualsNoCase(key, "TxDelayTime")) {
        *value = std::to_string(txDelayMs_);
    } else if (EqualsNoCase(key, "PortNr")) {
        *value = std::to_string(number_);
    } else if (EqualsNoCase(key, "PortPath")) {
        *value = path_;
    } else {
        return -QS_PORT_ERR_UNKNOWN_PARAMETER;
    }
    return 0;
}

int SerialPort::DoCommand(const std::string& command, const std::string& value) {
    std::lock_guard lock(mutex_);
    // This check comes before the value is parsed, so an out-of-step or closing port returns that
    // error even for a malformed value.
    if (const int unusable = LineUsable(); unusable < 0) {
        return unusable;
    }
    const bool on = EqualsNoCase(value, "ON");
    // The value must be ON or OFF in any case; anything else is refused before the command name is
    // looked at.
    if (!on && !EqualsNoCase(value, "OFF")) {
        return -QS_PORT_ERR_PARAMETER_VALUE;
    }
    int result;
    if (EqualsNoCase(command, "SetRTS")) {
        result = open_->line->SetRts(on, timeoutMs_);
    } else if (EqualsNoCase(command, "SetDTR")) {
        result = open_->line->SetDtr(on, timeoutMs_);
    } else {
        // An unknown command returns without logging.
        return -QS_PORT_ERR_UNKNOWN_COMMAND;
    }
    LogIfOutOfStep();
    Log(0, Format("%s %s: %s", command.c_str(), value.c_str(), result == 0 ? "OK" : "failed"));
    return result;
}

int SerialPort::Transceive(std::span<const std::uint8_t> send, std::span<std::uint8_t> answer) {
    std::lock_guard lock(mutex_);
    if (const int unusable = LineUsable(); unusable < 0) {
        return unusable;
    }
    // The request is logged before the write, so it is on record even when the write fails partway
    // through.
    LogData(true, send);
    const int result = open_->transfer.Transceive(send, answer, Mode());
    LogUnsent("transceive", send.size(), result);
    LogIfOutOfStep();
    if (result > 0) {
        // Only the `result` bytes actually received are logged, not the whole answer buffer.
        LogData(false, answer.first(static_cast<std::size_t>(result)));
    }
    LogOutcome("transceive", result);
    return result;
}

int SerialPort::Transmit(std::span<const std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (const int unusable = LineUsable(); unusable < 0) {
        return unusable;
    }
    LogData(true, data);
    const int result = open_->transfer.Transmit(data, Mode());
    LogUnsent("transmit", data.size(), result);
    LogIfOutOfStep();
    LogOutcome("transmit", result);
    return result;
}

int SerialPort::Receive(std::span<std::uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    if (const int unusable = LineUsable(); unusable < 0) {
        return unusable;
    }
    const int result = open_->transfer.Receive(buffer, Mode());
    if (result > 0) {
        LogData(false, buffer.first(static_cast<std::size_t>(result)));
    }
    LogOutcome("receive", result);
    return result;
}

void SerialPort::Close() {
    // Without the lock: a call that waits on the far end holds it, and ends once woken. Only
    // Close ends the line, so it is still there.
    open_->line->Interrupt();
    std::lock_guard lock(mutex_);
    // The port's time-out becomes the stall limit that the line's Close gets.
    open_->line->Close(std::chrono::milliseconds(timeoutMs_));
    Log(0, "port closed");
    log_.Close();
    // Destroys the transfer and the line. Any call that gets the lock afterwards sees !open_
    // through Closing.
    open_.reset();
}

}  // namespace maker::qscom
