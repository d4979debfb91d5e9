#include "maker/qscom/line_settings.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace maker::qscom {

bool ParseFrame(std::string_view text, LineSettings* settings) {
    if (text.size() != 3 || text[0] < '5' || text[0] > '8' || (text[2] != '1' && text[2] != '2')) {
        return false;
    }
    const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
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
    static constexpr std::array<long, 22> kRates = {
        50,   75,   110,   134,   150,   200,    300,    600,    1200,   1800,   2400,
        4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 500000, 576000, 921600};
    return std::find(kRates.begin(), kRates.end(), baud) != kRates.end();
}

}  // namespace maker::qscom
