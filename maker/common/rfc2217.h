// Telnet with the COM Port Control option (RFC 2217), as a network serial port speaks it:
// the escaping of data bytes, the decoding of a received stream into data and commands, and
// the COM-PORT-OPTION subnegotiations for baud rate, data size, parity, stop bits, DTR and RTS.
// Thread-safety: a decoder belongs to one stream; the functions are pure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace maker::rfc2217 {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;

constexpr std::uint8_t kOptionBinary = 0;
constexpr std::uint8_t kOptionSuppressGoAhead = 3;
constexpr std::uint8_t kOptionComPort = 44;

// COM-PORT-OPTION commands of the client; the server answers each with the command + 100.
constexpr std::uint8_t kSignature = 0;
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kFlowControlSuspend = 8;
constexpr std::uint8_t kFlowControlResume = 9;
constexpr std::uint8_t kPurgeData = 12;  // the last command
constexpr std::uint8_t kServerOffset = 100;

constexpr std::uint8_t kParityNone = 1;
constexpr std::uint8_t kParityOdd = 2;
constexpr std::uint8_t kParityEven = 3;
constexpr std::uint8_t kStopOne = 1;
constexpr std::uint8_t kStopTwo = 2;
constexpr std::uint8_t kControlDtrOn = 8;
constexpr std::uint8_t kControlDtrOff = 9;
constexpr std::uint8_t kControlRtsOn = 11;
constexpr std::uint8_t kControlRtsOff = 12;

// Appends `data` with every 0xFF doubled.
void AppendEscaped(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data);

// Appends IAC SB COM-PORT-OPTION command value... IAC SE.
void AppendComPortCommand(std::vector<std::uint8_t>& out, std::uint8_t command,
                          std::span<const std::uint8_t> value);

// Appends a 4-byte baud rate, most significant byte first, as SET-BAUDRATE carries it.
void AppendBaudRateCommand(std::vector<std::uint8_t>& out, std::uint8_t command,
                           std::uint32_t baud);

// How much of an encoded stream went out in whole Telnet units: a data byte with its escape,
// a negotiation (IAC verb option) or a subnegotiation (IAC SB ... IAC SE). A stream cut inside
// a unit leaves the far end reading what follows as part of it.
struct WholeUnits {
    std::size_t units = 0;  // the whole units among the bytes that went out
    std::size_t bytes = 0;  // their length: less than what went out when a unit was cut
};

// The whole units among the first `sent` bytes of `encoded`, a stream this side encoded.
WholeUnits WholeUnitsSent(std::span<const std::uint8_t> encoded, std::size_t sent);

struct Command {
    std::uint8_t verb = 0;            // kWill, kWont, kDo, kDont, or kSb for a subnegotiation
    std::uint8_t option = 0;          // the option it concerns
    std::vector<std::uint8_t> value;  // the subnegotiation's bytes after the option
};

class Decoder {
public:
    // Decodes `in`, appending data bytes to `data` and complete commands to `commands`.
    // A subnegotiation whose IAC SE never comes is given up as soon as a byte can no longer
    // belong to it (a COM-PORT-OPTION command longer than its value, or more than
    // kMaxSubnegotiation bytes); that byte and what follows are data again.
    void Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& data,
              std::vector<Command>& commands);

    static constexpr std::size_t kMaxSubnegotiation = 64;

private:
    enum class State { kData, kIac, kVerb, kSubOption, kSub, kSubIac };
    void TakeSubnegotiationByte(std::uint8_t byte, std::vector<std::uint8_t>& data);

    State state_ = State::kData;
    Command pending_;
};

}  // namespace maker::rfc2217
