/*
 * Holds the settings and last-exchange state of one reader object, and every member function
 * except OpenLog takes mutex_ for its whole body. SetParameter and GetParameter map
 * case-insensitive keys to the fields, opening or closing the protocol log as LogFile and
 * LogFilename change. The command path asks FormatFor and ConfigurationBlockSize how to build a
 * request. It then reports through RecordExchange or RecordResult, whose stored frames and result
 * are read back by SENDSTR, RECSTR and LastFrameText. Nothing is logged unless both LogFile and
 * LOGPROT are on.
 */
#include "maker/qsvrx/reader_object.h"

#include "maker/common/frame_text.h"
#include "maker/common/text.h"
#include "maker/qsvrx/texts.h"
#include "reader/qsvrx.h"

namespace maker::qsvrx {
namespace {

// Caps the text of one logged frame; parameter texts use QSVRX_MAX_PARA_TEXT - 1 instead.
constexpr std::size_t kMaxLoggedChars = 8192;

// Only what ParseDecimal accepts within 0 to 1 passes: "1" gives true, "0" false, and anything
// else nullopt, which the callers turn into QSVRX_ERR_PARAMETER_VALUE.
std::optional<bool> ParseSwitch(const std::string& value) {
    const auto flag = ParseDecimal(value, 0, 1);
    if (!flag) {
        return std::nullopt;
    }
    return *flag == 1;
}

}  // namespace

// A value that fails its check leaves the field unchanged and returns QSVRX_ERR_PARAMETER_VALUE.
int ReaderObject::SetParameter(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    if (EqualsNoCase(key, "PortHnd")) {
        const auto handle = ParseDecimal(value, 0, 0x7FFFFFFF);
        if (!handle) {
            return QSVRX_ERR_PARAMETER_VALUE;
        }
        portHandle_ = static_cast<int>(*handle);
    } else if (EqualsNoCase(key, "FRAMESUPPORT")) {
        if (EqualsNoCase(value, "STANDARD")) {
            advanced_ = false;
        } else if (EqualsNoCase(value, "ADVANCED")) {
            advanced_ = true;
        } else {
            return QSVRX_ERR_PARAMETER_VALUE;
        }
    } else if (EqualsNoCase(key, "ReaderType")) {
        const auto type = ParseDecimal(value, 0, 0xFFFFFFFFLL);
        if (!type) {
            return QSVRX_ERR_PARAMETER_VALUE;
        }
        readerType_ = static_cast<unsigned>(*type);
    } else if (EqualsNoCase(key, "LOGPROT")) {
        const auto flag = ParseSwitch(value);
        if (!flag) {
            return QSVRX_ERR_PARAMETER_VALUE;
        }
        logProtocol_ = *flag;
    } else if (EqualsNoCase(key, "LogFile")) {
        const auto flag = ParseSwitch(value);
        if (!flag) {
            return QSVRX_ERR_PARAMETER_VALUE;
        }
        logFile_ = *flag;
        // Turning logging on opens logFilename_ at once; if that fails the flag falls back to
        // false and OpenLog's error is returned.
        if (!logFile_) {
            log_.Close();
        } else if (const int error = OpenLog(); error < 0) {
            logFile_ = false;
            return error;
        }
    } else if (EqualsNoCase(key, "LogFilename")) {
        // An empty name is refused. While LogFile is on, a new name reopens the log and returns
        // OpenLog's result, and logFile_ stays on even if that open fails.
        if (value.empty()) {
            return QSVRX_ERR_PARAMETER_VALUE;
        }
        logFilename_ = value;
        if (logFile_) {
            return OpenLog();
        }
    } else if (EqualsNoCase(key, "LogLevel")) {
        // The level decides what RecordExchange writes: 0 only the result line, 1 also TX and the
        // RX of non-negative results, 2 also the RX of errors.
        const auto level = ParseDecimal(value, 0, 2);
        if (!level) {
            return QSVRX_ERR_PARAMETER_VALUE;
        }
        logLevel_ = static_cast<int>(*level);
    } else if (EqualsNoCase(key, "SENDSTR") || EqualsNoCase(key, "RECSTR") ||
               EqualsNoCase(key, "RecBusAdr")) {
        return QSVRX_ERR_READ_ONLY_PARAMETER;
    } else {
        return QSVRX_ERR_UNKNOWN_PARAMETER;
    }
    return 0;
}

// Each field comes back in the form SetParameter accepts. SENDSTR and RECSTR render the last
// frames with blanks, capped at QSVRX_MAX_PARA_TEXT - 1 characters.
int ReaderObject::GetParameter(const std::string& key, std::string* value) const {
    std::lock_guard lock(mutex_);
    if (EqualsNoCase(key, "PortHnd")) {
        *value = std::to_string(portHandle_);
    } else if (EqualsNoCase(key, "FRAMESUPPORT")) {
        *value = advanced_ ? "ADVANCED" : "STANDARD";
    } else if (EqualsNoCase(key, "ReaderType")) {
        *value = std::to_string(readerType_);
    } else if (EqualsNoCase(key, "LOGPROT")) {
        *value = logProtocol_ ? "1" : "0";
    } else if (EqualsNoCase(key, "LogFile")) {
        *value = logFile_ ? "1" : "0";
    } else if (EqualsNoCase(key, "LogFilename")) {
        *value = logFilename_;
    } else if (EqualsNoCase(key, "LogLevel")) {
        *value = std::to_string(logLevel_);
    } else if (EqualsNoCase(key, "SENDSTR")) {
        *value = FrameText(lastSent_, true, Direction::kRequest, QSVRX_MAX_PARA_TEXT - 1);
    } else if (EqualsNoCase(key, "RECSTR")) {
        *value = FrameText(lastReceived_, true, Direction::kAnswer, QSVRX_MAX_PARA_TEXT - 1);
    } else if (EqualsNoCase(key, "RecBusAdr")) {
        // lastBusAddress_ stays -1 until SetLastBusAddress runs, so until then this key fails.
        if (lastBusAddress_ < 0) {
            return QSVRX_ERR_PARAMETER_VALUE;
        }
        *value = std::to_string(lastBusAddress_);
    } else {
        return QSVRX_ERR_UNKNOWN_PARAMETER;
    }
    return 0;
}

int ReaderObject::OpenLog() {
    return log_.Open(logFilename_) ? 0 : QSVRX_ERR_LOG_FILE;
}

int ReaderObject::portHandle() const {
    std::lock_guard lock(mutex_);
    return portHandle_;
}

// Advanced when FRAMESUPPORT is ADVANCED or the data do not fit a standard frame. With STANDARD
// set, data too long for kStandard still get kAdvanced.
FrameFormat ReaderObject::FormatFor(std::size_t dataLength) const {
    std::lock_guard lock(mutex_);
    return advanced_ || !FitsFormat(FrameFormat::kStandard, dataLength) ? FrameFormat::kAdvanced
                                                                        : FrameFormat::kStandard;
}

// Reader types 43, 44 and 94 give 32, type 140 gives 64, and every other type, including the
// initial 0, gives 16.
std::size_t ReaderObject::ConfigurationBlockSize() const {
    std::lock_guard lock(mutex_);
    switch (readerType_) {
        case 43:
        case 44:
        case 94:
            return 32;
        case 140:
            return 64;
        default:
            return 16;
    }
}

// Frames and result are stored whatever the log settings, so SENDSTR and RECSTR follow the latest
// exchange.
void ReaderObject::RecordExchange(std::uint8_t controlByte, std::span<const std::uint8_t> sent,
                                  std::span<const std::uint8_t> received, int result) {
    std::lock_guard lock(mutex_);
    lastSent_.assign(sent.begin(), sent.end());
    lastReceived_.assign(received.begin(), received.end());
    lastResult_ = result;
    if (!logFile_ || !logProtocol_) {
        return;
    }
    if (logLevel_ >= 1) {
        log_.Line("TX " + FrameText(sent, true, Direction::kRequest, kMaxLoggedChars));
        // An empty answer is never logged.
        if (!received.empty() && (result >= 0 || logLevel_ >= 2)) {
            log_.Line("RX " + FrameText(received, true, Direction::kAnswer, kMaxLoggedChars));
        }
    }
    log_.Line(Format("0x%02X: %s", controlByte, ResultText(result).c_str()));
}

// Only lastResult_ changes; SENDSTR and RECSTR keep the frames of the previous exchange.
void ReaderObject::RecordResult(std::uint8_t controlByte, int result) {
    std::lock_guard lock(mutex_);
    lastResult_ = result;
    if (logFile_ && logProtocol_) {
        log_.Line(Format("0x%02X: %s", controlByte, ResultText(result).c_str()));
    }
}

void ReaderObject::LogUnsolicited(std::span<const std::uint8_t> frame, const std::string& note) {
    std::lock_guard lock(mutex_);
    if (!logFile_ || !logProtocol_) {
        return;
    }
    // The frame bytes need level 1 and a non-empty frame, while the note is written at any level.
    if (logLevel_ >= 1 && !frame.empty()) {
        log_.Line("RX " + FrameText(frame, true, Direction::kAnswer, kMaxLoggedChars));
    }
    log_.Line(note);
}

std::string ReaderObject::LastFrameText(bool sent, bool blanks) const {
    std::lock_guard lock(mutex_);
    return sent ? FrameText(lastSent_, blanks, Direction::kRequest, QSVRX_MAX_PARA_TEXT - 1)
                : FrameText(lastReceived_, blanks, Direction::kAnswer, QSVRX_MAX_PARA_TEXT - 1);
}

int ReaderObject::lastResult() const {
    std::lock_guard lock(mutex_);
    return lastResult_;
}

int ReaderObject::lastBusAddress() const {
    std::lock_guard lock(mutex_);
    return lastBusAddress_;
}

// A byte of 0 to 255 replaces the initial -1, after which RecBusAdr can be read.
void ReaderObject::SetLastBusAddress(std::uint8_t busAddress) {
    std::lock_guard lock(mutex_);
    lastBusAddress_ = busAddress;
}

}  // namespace maker::qsvrx
