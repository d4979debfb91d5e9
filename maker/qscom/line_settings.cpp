#include "maker/qscom/line_settings.h"

#include "maker/common/baud_rates.h"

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
    return TermiosSpeed(baud) != B0;
}

}  // namespace maker::qscom
