// Text building shared by the reader-information report and the peripheral devices: printf-
// style appending to a std::string and the lines that both print the same way.
//
// Thread-safety: functions without state.
#pragma once

#include <cstdint>
#include <string>

// Appends the printf-style formatted text; the whole text, however long.
void AppendFormatted(std::string& text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The names of the port types whose bits are set in `portTypes` ("Serial", "RS4xx", "LAN",
// "WLAN", "USB", "Bluetooth" for bits 0 to 5, "Discovery" for bit 7), separated by ", ".
void AppendPortTypeNames(std::string& text, std::uint8_t portTypes);

// The lines of the numbers of inputs, outputs and relays.
void AppendIoCapabilityLines(std::string& text, int inputs, int outputs, int relays);

// "%02X" of each byte, without separators.
void AppendHexBytes(std::string& text, const std::uint8_t* bytes, int count);
