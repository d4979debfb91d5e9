// TerminalPort: raw character transfers with a reader's bootloader terminal, past the reader
// protocol library. A serial port is driven through the serial-port library with "UseVORN"
// "0" just before and "1" right after every receive (a transmit leaves it alone); a USB
// device through the USB library on the reader's terminal interface.
//
// Time-outs are given in program milliseconds. While the program clock runs faster than real
// time (tests), a port time-out shrinks with it, but never below one real second (or its own
// length when that is shorter), so that a busy machine still meets an answering reader; at
// the normal speed the values pass unchanged.
//
// Thread-safety: none; one object lives on the update worker for one procedure.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fwupdate/port_handle_kind.h"

class QSDM_FwUpdModule;

class TerminalPort {
public:
    // The port of the engine's reader object as it is now.
    explicit TerminalPort(QSDM_FwUpdModule& engine);

    PortHandleKind kind() const { return kind_; }
    bool serial() const { return kind_ == PortHandleKind::kSerial; }
    bool usb() const { return kind_ == PortHandleKind::kUsb; }

    // Sends `data` and receives the answer into `answer`: the number of bytes received or a
    // negative library error. On a serial port the "Timeout" is `timeoutMs` for this exchange
    // only; on a USB port the device's time-out applies. Nothing is sent on other ports.
    int Transceive(std::span<const std::uint8_t> data, std::span<std::uint8_t> answer,
                   int timeoutMs);
    // The number of bytes sent or a negative library error.
    int Transmit(std::span<const std::uint8_t> data);
    int Transmit(const std::string& text);
    // Receives into `buffer`: the number of bytes received or a negative library error. On a
    // serial port a `timeoutMs` above 0 applies to this receive only.
    int Receive(std::span<std::uint8_t> buffer, int timeoutMs = 0);

    // The port's (serial) or device's (USB) "Timeout" from now on.
    void SetTimeout(int timeoutMs);
    // Serial line parameters ("Baud", "Frame"); empty when they cannot be read.
    std::string SerialParameter(const char* key) const;
    void SetSerialParameter(const char* key, const std::string& value);

    // A program time-out as the port time-out to set (see above).
    static int PortTimeoutMs(int programMs);

private:
    // Runs `transfer` with "UseVORN" "0" and, when `timeoutMs` > 0, that serial time-out,
    // putting both back afterwards.
    template <typename Transfer>
    int RawSerial(int timeoutMs, Transfer transfer);

    QSDM_FwUpdModule& engine_;
    int handle_;
    PortHandleKind kind_;
};

// What a terminal sent, as a text to report: printable characters, tabs and line ends as
// they are, every other byte as "\xNN".
std::string TerminalText(std::span<const std::uint8_t> bytes);
