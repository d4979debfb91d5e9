// The update log of a run: a plain 8-bit text file with CR LF line ends, made of a header
// block (program version, date, time, reader, port, firmware file and the reader's
// information report) and the lines that the run appends one at a time. The file stays open
// for the run and every line goes to the operating system as it is appended, so that the log
// can be read while the run goes on and a crash loses no line.
//
// Thread-safety: FormatUpdateLogHeader keeps no state; an UpdateLogWriter may be used by
// several threads at once.
#pragma once

#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "fwupdate/port_handle_kind.h"
#include "platform/append_file.h"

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

// Writes the update log of a run, keeping the file open between lines. Lines go to the file
// named by the caller each time, so a caller that names another file (or the same file after
// Close) gets that file opened anew.
class UpdateLogWriter {
public:
    // Creates (or truncates) the log `path` and writes `header`: 0, or -129 when the file
    // cannot be created.
    int Create(const std::string& path, std::string_view header);
    // Appends `text` to the log `path` as it is; a file that cannot be opened is left alone.
    void Append(const std::string& path, std::string_view text);
    // Closes the file, so that it can be removed or renamed; the next line opens it again.
    void Close();

private:
    std::mutex mutex_;
    platform::AppendFile file_;
    std::string openPath_;  // the file that file_ holds open
};
