/*
 * Parses and prints the three-character frame of a serial line, checks baud rates against the
 * termios speed table, and computes how long characters take on the wire.
 */
#include "maker/qscom/line_settings.h"

#include "maker/common/baud_rates.h"
#include "platform/ascii.h"

namespace maker::qscom {

bool ParseFrame(std::string_view text, LineSettings* settings) {
    // Example: "7o2" passes, giving dataBits 7, parity 'O' and stopBits 2, and FrameText then
    // gives "7O2".
    if (text.size() != 3 || text[0] < '5' || text[0] > '8' || (text[2] != '1' && text[2] != '2')) {
        return false;
    }
    const char parity = platform::ToUpperAscii(text[1]);
    if (parity != 'N' && parity != 'E' && parity != 'O') {
        return false;
    }
    settings->dataBits = text[0] - '0';
    settings->parity = parity;
    settings->stopBits = text[2] - '0';
    return true;
}

std::string FrameText(const LineSettings& settings) {
    return {static_cast<char>('0' + settings.dataBits), settings.parity,
            static_cast<char>('0' + settings.stopBits)};
}

bool IsSupportedBaud(long baud) {
    // A rate that TermiosSpeed maps to B0 counts as unsupported.
    return TermiosSpeed(baud) != B0;
}

std::chrono::nanoseconds CarryTime(const LineSettings& settings, std::size_t count) {
    // A zero or negative baud gives no time rather than a division by zero.
    if (settings.baud <= 0) {
        return {};
    }
    // Example: 8E1 is 1+8+1+1 = 11 bits per character. At 38400 baud, 10 characters take
    // 110,000,000,000 / 38400 = 2,864,583 ns after integer division.
    const long long bits =
        1 + settings.dataBits + (settings.parity == 'N' ? 0 : 1) + settings.stopBits;
    return std::chrono::nanoseconds(static_cast<long long>(count) * bits * 1'000'000'000LL /
                                    settings.baud);
}

}  // namespace maker::qscom
