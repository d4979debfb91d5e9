// Options of the simulated reader: what it is (type, versions, login key, frame), where it
// listens, and its timings.
// Thread-safety: a plain value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct SimOptions {
    std::uint32_t readerType = 83;
    std::uint8_t firmware[3] = {2, 1, 0};  // RF controller major, minor, developer revision
    std::uint8_t bootloader[2] = {1, 4};
    std::uint8_t hardwareType = 0;
    std::uint8_t busAddress = 0;         // answers requests to this address and to 255
    std::vector<std::uint8_t> loginKey;  // empty: no login needed
    bool advancedOnly = false;           // answers standard frames with status 0x80
    std::uint8_t inputs = 0;             // what 0x74 reads

    // Transports; a port of 0 picks a free one (see Simulator::endpoints()).
    bool tcp = false;
    std::string tcpHost = "127.0.0.1";
    int tcpPort = 0;
    std::string ptyLink;  // a symbolic link to the pseudo-terminal's slave, when set
    bool rfc2217 = false;
    std::string rfc2217Host = "127.0.0.1";
    int rfc2217Port = 0;
    std::string usbBus;  // the bus folder, when the reader sits on the simulated USB bus
    std::uint32_t deviceId = 0x00010001;
    std::string pcscName;  // "PCSC-Name" of the USB description

    // Line settings a serial transport answers at.
    long baud = 38400;
    std::string frame = "8E1";

    int rebootMs = 2000;  // how long the reader is gone after 0x63 or 0x64
};

}  // namespace sim
