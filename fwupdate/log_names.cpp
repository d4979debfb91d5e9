/*
 * Builds log file names from a run suffix made of the model, the local date, the time and the
 * port, with path separators stripped from every outside text. The helpers choose between the log
 * directory and the working directory, and the serial library's two names share one prefix.
 */
#include "fwupdate/log_names.h"

#include "platform/path.h"

namespace {

std::string FormatTime(const std::tm& localTime, const char* format) {
    // The 32 characters hold every format used here. strftime returns 0 when its text does not
    // fit, which gives an empty string rather than stray bytes.
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, format, &localTime);
    return std::string(text, length);
}

std::string PortNumberText(std::string_view portNumber) {
    // Only serial ports go through here. USB and TCP texts are used as given, even when empty.
    return portNumber.empty() ? std::string(kUnreadablePortNumber) : FileNamePart(portNumber);
}

std::string InLogDirectory(const std::string& logDirectory, std::string_view name) {
    return logDirectory.empty() ? std::string(name) : platform::PathAppend(logDirectory, name);
}

std::string PortLogPrefix(std::string_view libraryVersion) {
    return "QSCOM_LogFile_V" + FileNamePart(libraryVersion);
}

}  // namespace

std::string FileNamePart(std::string_view text) {
    std::string part;
    part.reserve(text.size());
    for (const char character : text) {
        if (character != '/' && character != '\\' && character != '\0') {
            part += character;
        }
    }
    return part;
}

std::string BuildRunSuffix(const RunSuffixParts& parts) {
    std::string suffix = "_" + FileNamePart(parts.modelName);
    suffix += "_D" + FormatTime(parts.localTime, "%m%d%y");
    suffix += "_T" + FormatTime(parts.localTime, "%H%M%S");
    switch (parts.port) {
        case PortHandleKind::kSerial:
            suffix += "_SERIAL" + PortNumberText(parts.portText);
            break;
        case PortHandleKind::kUsb:
            suffix += "_USB" + FileNamePart(parts.portText);
            break;
        case PortHandleKind::kTcp:
            suffix += "_TCP" + FileNamePart(parts.portText);
            break;
        case PortHandleKind::kNone:
            break;
    }
    // A repeat of 0 or 1 adds nothing, so the second run in the same second gets "_2".
    if (parts.repeat > 1) {
        suffix += "_" + std::to_string(parts.repeat);
    }
    return suffix + ".txt";
}

std::string LogDateText(const std::tm& localTime) {
    return FormatTime(localTime, "%m/%d/%y");
}

std::string LogTimeText(const std::tm& localTime) {
    return FormatTime(localTime, "%H:%M:%S");
}

std::string UpdateLogName(const std::string& logDirectory, const std::string& runSuffix,
                          const std::string& givenName) {
    if (givenName.empty()) {
        return InLogDirectory(logDirectory, "FwUpdLogFile" + runSuffix);
    }
    return logDirectory.empty() ? givenName + runSuffix
                                : platform::PathAppend(logDirectory, givenName);
}

std::string ProtocolLogWritingName(const std::string& logDirectory) {
    return InLogDirectory(logDirectory, "qsvrx_log.txt");
}

std::string ProtocolLogKeptName(const std::string& logDirectory, const std::string& runSuffix) {
    return InLogDirectory(logDirectory, "QSVRX_LogFile" + runSuffix);
}

std::string PortLogWritingName(std::string_view libraryVersion, std::string_view portNumber) {
    // For library version "2.1" and port "3" this gives "QSCOM_LogFile_V2.1_COM3.txt". An empty
    // port gives "..._COMXX.txt".
    return PortLogPrefix(libraryVersion) + "_COM" + PortNumberText(portNumber) + ".txt";
}

std::string PortLogKeptName(std::string_view libraryVersion, const std::string& runSuffix) {
    // The kept name differs from the written one only in taking the run suffix in place of
    // "_COM<n>.txt".
    return PortLogPrefix(libraryVersion) + runSuffix;
}
