// The update log of a run: a plain 8-bit text file with CR LF line ends, made of a header
// block (program version, date, time, reader, port, firmware file and the reader's
// information report) and the lines that the run appends one at a time. Every append opens
// and closes the file, so that the log can be read while the run goes on.
//
// Thread-safety: no state; two threads must not write the same log at once.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "fwupdate/port_handle_kind.h"

// What the header shows. The port fields that the port kind does not use stay empty.
struct UpdateLogHeader {
    std::tm localTime{};
    unsigned readerType = 0;
    std::string modelName;
    PortHandleKind port = PortHandleKind::kNone;
    std::string portNumber;   // serial (empty: cannot be read) and TCP/IP
    int busAddress = 0;       // serial
    std::string usbDeviceId;  // hexadecimal text
    std::string hostAddress;
    std::string firmwarePath;
    std::string readerInfoReport;
};

// The header block, ending in a separator line and an empty line.
std::string FormatUpdateLogHeader(const UpdateLogHeader& header);

// Creates (or truncates) the log `path` and writes `header`: 0, or -129 when the file cannot
// be created.
int CreateUpdateLogFile(const std::string& path, std::string_view header);

// Appends `text` to the file `path` as it is; a file that cannot be opened is left alone.
void AppendToLogFile(const std::string& path, std::string_view text);
