// One open serial port of the serial library: its line, settings, transfer mode and protocol
// log ("QSCOM_LogFile_V<version>_COM<N>.txt" in the working directory).
// Thread-safety: all members are safe to call from any thread; one lock serialises the
// transfers and settings of the port, and no call holds it for longer than its own bound
// (a write: the time the line needs for the request at the settings in force, plus the
// time-out) or past Close. Close releases the device under the lock: a call that gets the lock
// once Close has begun (it found the port before, and waited for the lock, ahead of Close or
// behind it) fails with QS_PORT_ERR_CLOSED_DURING_CALL and touches neither the device nor the
// log, which a port opened again since may use.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "maker/common/port_transfer.h"
#include "maker/common/protocol_log.h"
#include "maker/qscom/serial_line.h"

namespace maker::qscom {

constexpr const char* kVersion = "03.04.00";

class SerialPort {
public:
    SerialPort(int number, std::string path, std::unique_ptr<SerialLine> line);

    int number() const { return number_; }
    // True the first time it is asked after the line was lost.
    bool TakeLoss();

    // Results: 0 (or a byte count for the transfers), else the negative QS_PORT_ERR_...
    // offset; a line that is out of step (SerialLine::InStep) refuses the transfers, the
    // commands and the changes of line settings. *outputDiscarded tells whether a change of
    // the line settings discarded output that did not leave in time (the change was made; the
    // protocol log says so).
    int SetParameter(const std::string& key, const std::string& value, bool* outputDiscarded);
    int GetParameter(const std::string& key, std::string* value) const;
    int DoCommand(const std::string& command, const std::string& value);
    int Transceive(std::span<const std::uint8_t> send, std::span<std::uint8_t> answer);
    int Transmit(std::span<const std::uint8_t> data);
    int Receive(std::span<std::uint8_t> buffer);

    // Ends every call under way at once (its waits on the far end are cut short, and it
    // fails), waits for it to return, closes the line (SerialLine::Close, with the time-out as
    // the bound of a network serial port's close) and logs the closing.
    void Close();

private:
    // The line and the transfers on it, from the opening to Close.
    struct OpenLine {
        explicit OpenLine(std::unique_ptr<SerialLine> opened)
            : line(std::move(opened)), transfer(*line) {}
        std::unique_ptr<SerialLine> line;
        PortTransfer transfer;
    };

    // True once Close has begun: a call that gets the lock then leaves the device and the log
    // alone.
    bool Closing() const;
    // 0 when the port is open and its line in step, else the error of a call on the line.
    int LineUsable() const;
    // Logs that the line fell out of step, once in each opening of the log.
    void LogIfOutOfStep();
    TransferMode Mode() const;
    int ChangeLine(const LineSettings& wanted, bool* outputDiscarded);
    void Log(int level, const std::string& text);
    void LogData(bool sent, std::span<const std::uint8_t> bytes);
    // Tells how much of a request of `size` bytes went out when its write failed.
    void LogUnsent(const char* what, std::size_t size, int result);
    void LogOutcome(const char* what, int result);
    int SetLogFile(bool on);

    mutable std::mutex mutex_;
    const int number_;
    const std::string path_;
    std::unique_ptr<OpenLine> open_;  // null once the port is closed
    bool outOfStepLogged_ = false;
    LineSettings settings_;
    int timeoutMs_ = 3000;
    bool useFrames_ = true;
    bool txTimeControl_ = false;
    int txDelayMs_ = 0;
    int logLevel_ = 0;
    ProtocolLog log_;
};

}  // namespace maker::qscom
