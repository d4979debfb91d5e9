/*
 * Formats the header block of an update log and writes the log through UpdateLogWriter. The writer
 * keeps one file open under a mutex and remembers its path. Create opens the file anew and writes
 * the header. Append reopens whenever no file or a different file is open, so the usual order is
 * Create, one Append per line, then Close.
 */
#include "fwupdate/update_log_file.h"

#include <charconv>

#include "datamodel/error_codes.h"
#include "fwupdate/fwupd_constants.h"
#include "fwupdate/log_names.h"

namespace {

constexpr std::string_view kSeparatorLine = "########################################\r\n";

// Some reader types carry a fixed line of their own instead of their model name.
std::string ReaderLine(const UpdateLogHeader& header) {
    // Reader types 11, 12 and 32 get fixed texts; every other type shows the header's model name,
    // which may be empty.
    switch (header.readerType) {
        case 11:
            return "#### Reader\t:\tRV VRX.ZUF\r\n";
        case 12:
            return "#### Reader\t:\tRV VRX.NYPO\r\n";
        case 32:
            return "#### Reader\t:\tRV RV VRX.P07.P3-B-DM\r\n";
        default:
            return "#### Reader\t:\t" + header.modelName + "\r\n";
    }
}

// The USB device ID text as a number; 0 when it is no hexadecimal number of 32 bits.
unsigned long DeviceIdValue(std::string_view text) {
    unsigned long value = 0;
    // from_chars reads hex digits as far as they go, so "0000ABCD" gives 43981 and "1Fzz" gives
    // 31. A text that does not start with a hex digit, or a value above 32 bits, gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && value <= 0xFFFFFFFFul ? value : 0;
}

// The rest of the port line; nothing for a port of no known kind, so that the file line
// follows on the same line, as it always has.
std::string PortLine(const UpdateLogHeader& header) {
    switch (header.port) {
        case PortHandleKind::kSerial: {
            // An empty serial port number is shown as the unreadable placeholder, not left blank.
            const std::string number =
                header.portNumber.empty() ? std::string(kUnreadablePortNumber) : header.portNumber;
            return "COM " + number + " with busaddress " + std::to_string(header.busAddress) +
                   "\r\n";
        }
        case PortHandleKind::kUsb:
            return "USB with serial number " + header.usbDeviceId + " (" +
                   std::to_string(DeviceIdValue(header.usbDeviceId)) + ")\r\n";
        case PortHandleKind::kTcp:
            return "TCP/IP with host address " + header.hostAddress + " and port number " +
                   header.portNumber + "\r\n";
        case PortHandleKind::kNone:
            break;
    }
    return {};
}

}  // namespace

std::string FormatUpdateLogHeader(const UpdateLogHeader& header) {
    std::string text;
    text += kSeparatorLine;
    text += "#### FlashWizard Ver. ";
    text += kFlashWizardVersion;
    text += "\r\n";
    text += kSeparatorLine;
    text += "#### Date\t:\t" + LogDateText(header.localTime) + "\r\n";
    text += "#### Time\t:\t" + LogTimeText(header.localTime) + "\r\n";
    text += ReaderLine(header);
    text += "#### Port\t:\t" + PortLine(header);
    text += "#### File\t:\t" + header.firmwarePath + "\r\n";
    text += kSeparatorLine;
    text += "#### Reader Info\r\n";
    text += header.readerInfoReport;
    text += kSeparatorLine;
    text += "\r\n";
    return text;
}

int UpdateLogWriter::Create(const std::string& path, std::string_view header) {
    const std::lock_guard lock(mutex_);
    // The path is forgotten before opening, so after a failed open the next Append tries to open
    // the file again.
    openPath_.clear();
    if (!file_.Open(path, true)) {
        return kQsdmErrFileOpen;
    }
    openPath_ = path;
    file_.Write(header);
    return 0;
}

void UpdateLogWriter::Append(const std::string& path, std::string_view text) {
    const std::lock_guard lock(mutex_);
    if (!file_.IsOpen() || openPath_ != path) {
        openPath_.clear();
        // If the file cannot be opened, this line is lost; openPath_ stays empty, so the next line
        // tries again.
        if (!file_.Open(path, false)) {
            return;
        }
        openPath_ = path;
    }
    file_.Write(text);
}

void UpdateLogWriter::Close() {
    const std::lock_guard lock(mutex_);
    file_.Close();
    // Clearing the path makes the next Append reopen the file, even under the same name.
    openPath_.clear();
}
