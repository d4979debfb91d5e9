// One reader object of the reader protocol library: its parameters, the port it talks
// through, its protocol log, the last frames and the last state, and the buffers of the
// command under way.
// Thread-safety: the parameters and texts are guarded by an inner lock; `commandMutex` is
// held for a whole command, so one reader object runs one command at a time.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "maker/common/frame_codec.h"
#include "maker/common/protocol_log.h"

namespace maker::qsvrx {

class ReaderObject {
public:
    explicit ReaderObject(int portHandle) : portHandle_(portHandle) {}

    std::mutex commandMutex;
    std::vector<std::uint8_t> request;  // the frame being sent (guarded by commandMutex)
    std::vector<std::uint8_t> answer;   // the frame received (guarded by commandMutex)

    // Results: 0, or a QSVRX_ERR_... code.
    int SetParameter(const std::string& key, const std::string& value);
    int GetParameter(const std::string& key, std::string* value) const;

    int portHandle() const;
    FrameFormat FormatFor(std::size_t dataLength) const;
    // The configuration block size of the reader type set in "ReaderType".
    std::size_t ConfigurationBlockSize() const;

    // Keeps the frames of an exchange and its outcome, and logs them.
    void RecordExchange(std::uint8_t controlByte, std::span<const std::uint8_t> sent,
                        std::span<const std::uint8_t> received, int result);
    // Keeps an outcome reached without an exchange (a refused answer, a bad request).
    void RecordResult(std::uint8_t controlByte, int result);
    // Logs a frame that came without a request (a notification), or the bytes of one that was
    // dropped, and `note` on what became of it; the last frames and state stay those of the
    // last command.
    void LogUnsolicited(std::span<const std::uint8_t> frame, const std::string& note);

    std::string LastFrameText(bool sent, bool blanks) const;
    int lastResult() const;
    int lastBusAddress() const;
    void SetLastBusAddress(std::uint8_t busAddress);

private:
    int OpenLog();  // caller holds mutex_

    mutable std::mutex mutex_;
    int portHandle_;
    bool advanced_ = false;
    unsigned readerType_ = 0;
    bool logProtocol_ = false;
    bool logFile_ = false;
    int logLevel_ = 1;
    std::string logFilename_ = "qsvrx_log.txt";
    ProtocolLog log_;
    std::vector<std::uint8_t> lastSent_;
    std::vector<std::uint8_t> lastReceived_;
    int lastResult_ = 0;
    int lastBusAddress_ = -1;
};

}  // namespace maker::qsvrx
