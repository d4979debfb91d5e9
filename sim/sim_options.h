// Options of the simulated reader: what it is (type, versions, login key, frame), where it
// listens, its flash loader, and its timings.
// Thread-safety: a plain value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/transponder_field.h"

namespace sim {

// Major, minor and developer revision of a firmware.
using FirmwareVersion = std::array<std::uint8_t, 3>;

// The hardware type a reader of `readerType` reports unless told otherwise: the studio-mini
// readers (82, 83) have their SAM fitted, since every version-2 firmware file counts as SAM
// firmware for them.
inline std::uint8_t DefaultHardwareType(std::uint32_t readerType) {
    constexpr std::uint8_t kSamFitted = 0x01;
    return readerType == 82 || readerType == 83 ? kSamFitted : 0x00;
}

// A serial line setting: baud rate and character frame (data bits, parity, stop bits: "8E1").
struct SerialLine {
    long baud = 38400;
    std::string frame = "8E1";

    bool operator==(const SerialLine&) const = default;
};

// The RF controller's CPU as the simulated reader reports it (page 0x12).
struct SimulatedCpu {
    static constexpr std::uint8_t kManufacturer = 0x01;
    static constexpr std::uint16_t kChipType = 0x0010;
    static constexpr std::uint8_t kRevision = 1;
    static constexpr std::uint32_t kFlashKb = 512;
};

struct SimOptions {
    std::uint32_t readerType = 83;
    FirmwareVersion firmware = {2, 1, 0};  // of the RF controller
    std::uint8_t bootloader[2] = {1, 4};
    // Of the RF controller (page 0x00 byte 3); none: the type's own (DefaultHardwareType).
    std::optional<std::uint8_t> hardwareType;
    std::uint8_t readerRevision = 1;  // page 0x00 byte 13; the sample files list it
    std::uint8_t region = 1;  // RF regulation (page 0x10 byte 6; block 0x43 of 92/93): 1 EU, 2 FCC
    std::uint8_t busAddress = 0;         // answers requests to this address and to 255
    std::vector<std::uint8_t> loginKey;  // empty: no login needed
    bool advancedOnly = false;           // answers standard frames with status 0x80
    std::uint8_t inputs = 0;             // what 0x74 reads
    // The login key once the reader has restarted into a firmware that its flash loader
    // installed, as a reader whose update resets its login; empty: no login needed from then
    // on; none: `loginKey` still.
    std::optional<std::vector<std::uint8_t>> loginKeyAfterUpdate;
    // The new firmware has reset the configuration to its factory values: the first read of
    // a configuration block after the update answers status 0x10.
    bool configurationResetByUpdate = false;
    // The button (bit 0 of the inputs) is pressed this long after the first poll that found
    // it clear; none: only when a test presses it.
    std::optional<int> buttonAfterMs;
    std::uint32_t flashKb = SimulatedCpu::kFlashKb;  // the RF controller's flash (page 0x12)
    // The WLAN module's version (page 0x09), and how long the module is gone installing an
    // image (function 0x06); it comes back with the minor number raised by one.
    std::array<std::uint16_t, 3> wlanModule = {1, 0, 0};
    int internalUpdateMs = 2000;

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
    // The line the serial transports answer at once the reader has restarted into a firmware
    // that its flash loader (or bootloader terminal) installed, as a reader whose new firmware
    // starts on its factory line; none: it keeps `baud` and `frame`.
    std::optional<SerialLine> lineAfterUpdate;
    // Serial lines (pseudo-terminal, RFC 2217) answer no sooner than the line, at its baud rate
    // and character frame, would have carried the request and the answer.
    bool paceSerial = false;

    // How long the reader is gone after 0x63, 0x64 or the reset of its flash loader.
    int rebootMs = 2000;
    // For tests: an outage that takes the reader away but keeps a stream connection open
    // lasts until a request comes in on a stream connection, in place of its set time, so
    // that the request surely meets the reader away.
    bool awayUntilRequest = false;

    // The flash loader.
    std::uint8_t loaderStartStatus = 0x00;  // what 0x55 answers (0x00 or 0x10)
    int loaderStartMs = 500;     // how long the ports that re-connect after 0x55 are gone
    int packetLength = 0;        // the package length the loader announces; 0: the type's own
    int loaderTimeoutMs = 2000;  // the time-out the loader announces
    // How long a loader that writes its flash after the upload takes to write; the reader
    // answers no reader information meanwhile.
    int flashWriteMs = 0;
    // The loaders that write their flash when told to (function 0x05): busy answers before the
    // write ends (-1: without end), the text they send meanwhile in pieces of at most
    // `updateFlashPiece` bytes, and the text of the closing answer.
    int updateFlashBusy = 0;
    std::string updateFlashText;
    int updateFlashPiece = 256;
    std::string updateFlashFinalText;
    // The RF controller's version after an update; unset: the version before it with the
    // minor number raised by one.
    std::optional<FirmwareVersion> newFirmware;
    std::string captureDir;  // where each received image is written; empty: nowhere

    // The devices on the reader's bus as (device type, bus address); empty: the type's own.
    std::vector<std::array<std::uint8_t, 2>> busDevices;
    // How long a device on the bus is gone after the reset of its loader.
    int busRebootMs = 1000;
    // Devices that never come back after that reset, by bus address.
    std::vector<std::uint8_t> busAbsentAfterReset;
    // Devices whose frames the reader refuses: (bus address, the 0x9F status).
    std::vector<std::array<std::uint8_t, 2>> busRefusals;
    // Reader-information pages the reader does not have (page 0x05: type 92 then updates
    // its RF controller through the bootloader terminal).
    std::vector<std::uint8_t> noPages;
    // The bootloader terminal: how long the flash takes after EOT, and the pace of the NCG
    // bytes while it waits for the first package.
    int terminalFlashMs = 500;
    int terminalNcgMs = 1000;
    std::vector<SimTag> tags;  // the transponders in the field (--tag)
    // Notification mode: the host the reader reports to (no port: none), and how long it waits
    // before it sends a round of its own (0: only when 0x34 or the simulator's owner asks).
    std::string notifyHost;
    int notifyPort = 0;
    int notifyIntervalMs = 0;
};

}  // namespace sim
