// The names of the log files of an update run: the run suffix that tells runs apart (reader,
// date, time, port), the update log, and the two library logs under the names they are
// written under and the names they are kept under after a run.
//
// Texts that come from outside the program (the reader's model name, port numbers, device
// IDs, host addresses, library versions) lose their path separators before they become part
// of a name, so that a model name such as "RV VRX.YOC.U45/27-GA" cannot lead a log into
// another folder.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "fwupdate/port_handle_kind.h"

// What a port number that cannot be read is written as.
inline constexpr char kUnreadablePortNumber[] = "XX";

// `text` without path separators ('/' and '\') and zero bytes.
std::string FileNamePart(std::string_view text);

// What the run suffix is made of. `portText` is the port number on a serial port (empty when
// it cannot be read), the device ID on USB and the host address on TCP/IP.
struct RunSuffixParts {
    std::string modelName;
    std::tm localTime{};
    PortHandleKind port = PortHandleKind::kNone;
    std::string portText;
    // Above 1 for a run whose names an earlier run of the same second has taken already.
    int repeat = 0;
};

// "_<model>_D<MMDDYY>_T<HHMMSS><port>[_<repeat>].txt", the port being "_SERIAL<n>", "_USB<id>",
// "_TCP<host>" or nothing.
std::string BuildRunSuffix(const RunSuffixParts& parts);

// The local date and time texts of the update log header: "MM/DD/YY" and "HH:MM:SS".
std::string LogDateText(const std::tm& localTime);
std::string LogTimeText(const std::tm& localTime);

// The update log: "FwUpdLogFile" and the suffix in the log directory (the working directory
// when empty). A name given by the caller of a direct or callback run replaces that: in the
// log directory as it is, or followed by the suffix without one.
std::string UpdateLogName(const std::string& logDirectory, const std::string& runSuffix,
                          const std::string& givenName = {});

// The reader protocol library's log while it is written, and kept after a run.
std::string ProtocolLogWritingName(const std::string& logDirectory);
std::string ProtocolLogKeptName(const std::string& logDirectory, const std::string& runSuffix);

// The serial library's log (always in the working directory) while it is written, and kept
// after a run. `portNumber` empty stands for a port number that cannot be read.
std::string PortLogWritingName(std::string_view libraryVersion, std::string_view portNumber);
std::string PortLogKeptName(std::string_view libraryVersion, const std::string& runSuffix);
