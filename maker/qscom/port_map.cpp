#include "maker/qscom/port_map.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "maker/common/sockets.h"
#include "maker/common/text.h"
#include "reader/qs_port_errors.h"

namespace maker::qscom {

std::string PortPath(int number) {
    const std::string variable = "VORN_COM" + std::to_string(number);
    // An override applies to one port only; an empty value counts as unset.
    if (const char* path = std::getenv(variable.c_str()); path != nullptr && *path != 0) {
        return path;
    }
    struct Range {
        int first;
        const char* prefix;
    };
    // The ranges run from the highest first, so the first match is the right one. For example, 70
    // is below 193 and 129 but not below 65, giving "/dev/ttyUSB5". A number below 1 gives an
    // empty path.
    static constexpr Range kRanges[] = {
        {193, "/dev/ttyAMA"}, {129, "/dev/ttyACM"}, {65, "/dev/ttyUSB"}, {1, "/dev/ttyS"}};
    for (const Range& range : kRanges) {
        if (number >= range.first) {
            return range.prefix + std::to_string(number - range.first);
        }
    }
    return {};
}

bool IsNetworkPort(const std::string& path, std::string* host, int* port) {
    const std::string prefix = kNetworkPortPrefix;
    if (path.size() <= prefix.size() || !EqualsNoCase(path.substr(0, prefix.size()), prefix)) {
        return false;
    }
    // A port of 0 or below is rejected even when the text splits.
    return SplitHostPort(path.substr(prefix.size()), host, port) && *port > 0;
}

int DetectPort(int number) {
    const std::string path = PortPath(number);
    std::string host;
    int port = 0;
    if (IsNetworkPort(path, &host, &port)) {
        // A network port is reported present without connecting to it.
        return 0;
    }
    // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -QS_PORT_ERR_NOT_PRESENT;
    }
    termios settings{};
    // A path that opens but is not a terminal counts as absent.
    bool present = ::tcgetattr(fd, &settings) == 0;
    // The kernel lists every possible 8250 port; only those with a UART behind them count.
    serial_struct info{};
    // A device without TIOCGSERIAL support keeps the result of tcgetattr.
    if (present && ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN) {
        present = false;
    }
    ::close(fd);
    return present ? 0 : -QS_PORT_ERR_NOT_PRESENT;
}

}  // namespace maker::qscom
