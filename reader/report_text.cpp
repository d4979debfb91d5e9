/*
 * Builds report text by appending to a std::string. AppendFormatted first measures the printf
 * output, then formats it into a buffer of exactly that size, so the text is never cut short. The
 * other helpers print port-type names, I/O counts and hex bytes; they either call AppendFormatted
 * or append literals directly.
 */
#include "reader/report_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void AppendFormatted(std::string& text, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measure;
    va_copy(measure, arguments);
    // A null buffer of size 0 makes vsnprintf only count the characters. It works on a copy
    // because a va_list cannot be read twice, and the real pass needs `arguments` unread. A zero
    // or negative (encoding error) length appends nothing.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        std::vector<char> formatted(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(formatted.data(), formatted.size(), format, arguments);
        text.append(formatted.data(), static_cast<std::size_t>(length));
    }
    va_end(arguments);
}

void AppendPortTypeNames(std::string& text, std::uint8_t portTypes) {
    static constexpr const char* kNames[] = {"Serial", "RS4xx", "LAN", "WLAN", "USB", "Bluetooth"};
    for (int bit = 0; bit < 6; ++bit) {
        if ((portTypes & (1u << bit)) == 0) {
            continue;
        }
        text += kNames[bit];
        // More names follow when a higher bit is set.
        const unsigned bitsSoFar = (2u << bit) - 1;
        if (portTypes > bitsSoFar) {
            text += ", ";
        }
    }
    if ((portTypes & 0x80) != 0) {
        text += "Discovery";
    }
}

void AppendIoCapabilityLines(std::string& text, int inputs, int outputs, int relays) {
    AppendFormatted(text, "\tNumber of Inputs:......%d\r\n", inputs);
    AppendFormatted(text, "\tNumber of Outputs:.....%d\r\n", outputs);
    AppendFormatted(text, "\tNumber of Relays:......%d\r\n", relays);
}

void AppendHexBytes(std::string& text, const std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        AppendFormatted(text, "%02X", bytes[i]);
    }
}
