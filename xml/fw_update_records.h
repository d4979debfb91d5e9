// The parsed content of a firmware update file, as the update engine and the wizard use it:
// one FwUpdReaderRecord with what the target reader must meet, and one FwUpdControllerPart
// per controller of the file with its identification, checksums and, when the data blocks
// were read, its decoded image, whole or by partition.
//
// QSDM_FwUpdBase holds them; the firmware file classes fill them when reading and take their
// content from them when writing.
//
// Thread-safety: plain values; one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Controller type code of a firmware part. The SVE.JOTA module banks (0x60001 and up) are
// codes of the same kind that have no name of their own here.
enum FwControllerType : std::uint32_t {
    kFwControllerFpga = 1,
    kFwControllerRfc = 2,
    kFwControllerAcc = 3,
    kFwControllerBootloader = 4,
    kFwControllerKeyboard = 5,
    kFwControllerHbn = 6,  // gate people counter
    kFwControllerScr = 7,  // accepted, never flashed
    kFwControllerWlan = 8,
    kFwControllerLed = 9,  // gate LED controller
    kFwControllerHwn = 10,
};

// Whether `code` is one of the SVE.JOTA module bank codes (0x60001 to 0x60073, with gaps).
bool IsSveJotaBank(std::uint32_t code);
// Whether `code` is a controller type code of a firmware part: 1 to 10 or a module bank.
bool IsFwControllerType(std::uint32_t code);

// One bit per port type that a firmware file names in its `port-type` elements.
enum FirmwarePortTypeBits : std::uint32_t {
    kFirmwarePortSerial = 0x01,
    kFirmwarePortSerialRs4xx = 0x02,
    kFirmwarePortLan = 0x04,  // "TCP" and "LAN"
    kFirmwarePortWlan = 0x08,
    kFirmwarePortUsb = 0x10,
    kFirmwarePortBluetooth = 0x20,
};

// A version as the file holds it: (major << 16) | (minor << 8) | revision, 8 bits each.
inline constexpr std::uint32_t MakeFirmwareVersion(std::uint32_t major, std::uint32_t minor,
                                                   std::uint32_t revision) {
    return (major & 0xFF) << 16 | (minor & 0xFF) << 8 | (revision & 0xFF);
}

// The `reader` element: what the target reader must meet. A new record and a reset one have
// every flag false, every number 0, empty texts and empty containers.
struct FwUpdReaderRecord {
    // Controller type codes 1 to 8 have a presence flag for their required version.
    static constexpr std::uint32_t kVersionCodeCount = 8;

    bool hasDeviceId = false;
    bool hasCustomerId = false;
    bool hasReaderFunctions = false;
    bool hasTransponderDriver = false;
    bool hasRegion = false;
    bool hasPortTypes = false;  // at least one `port-type`, known or not
    bool hasFirmwareIdentifier = false;
    // Indexed by controller type code - 1; the flag of code 6 is never set by reading.
    std::array<bool, kVersionCodeCount> hasMinFirmwareVersion{};
    bool hasOptionalItems = false;
    bool hasReaderRevisions = false;   // format 2
    bool hasReaderAssemblies = false;  // format 2

    std::uint32_t readerType = 0;
    std::uint32_t deviceId = 0;
    std::uint32_t customerId = 0;
    std::uint32_t readerFunctions = 0;
    std::uint32_t transponderDriver = 0;
    std::uint32_t region = 0;
    std::uint32_t portTypes = 0;  // FirmwarePortTypeBits

    std::string firmwareIdentifier;
    // Written into a file; reading drops it.
    std::string readerName;

    // Controller type code to required version (MakeFirmwareVersion), ascending by code; the
    // first element of a code in a file wins.
    std::map<std::uint32_t, std::uint32_t> minFirmwareVersions;
    std::vector<std::string> optionalItems;      // document order
    std::vector<std::uint8_t> readerRevisions;   // format 2, document order
    std::vector<std::uint8_t> readerAssemblies;  // format 2, document order

    void Reset() { *this = FwUpdReaderRecord{}; }
    bool operator==(const FwUpdReaderRecord&) const = default;
};

// One `controller` element: a part of the firmware for one controller of the reader.
//
// A part holds its image either whole (`data`) or cut into numbered partitions; a part with
// partitions has no data and a data length of 0. The partition maps, when the data blocks
// were read, hold exactly the numbers of the checksum and data length maps.
struct FwUpdControllerPart {
    // The format allows 63 characters of `firmware-version`; the field keeps the terminator.
    static constexpr std::size_t kFirmwareVersionCapacity = 64;

    bool hasPartitions = false;
    bool hasBank = false;
    bool accReset = false;
    bool rfcReset = false;
    bool hasOptionalInfo = false;
    bool verifyRevisionCode = false;
    bool verifyFlashSize = false;

    // The decoded image of a part without partitions, when the data blocks were read; its
    // size is the part's data size. The update engine's decoders replace it by the image.
    std::vector<std::uint8_t> data;
    std::uint32_t dataLength = 0;      // base64 characters, from `data-length`
    std::uint32_t controllerType = 0;  // FwControllerType
    std::uint32_t controllerSubType = 0;
    std::uint32_t bankNumber = 0;
    std::uint32_t manufacturerId = 0;
    std::uint32_t chipTypeId = 0;
    std::uint32_t revisionCode = 0;
    std::uint32_t flashSize = 0;
    // CRC-16 (start 0xFFFF) over the decoded bytes of the whole image.
    std::uint32_t checksum = 0;
    // Zero-terminated text of `firmware-version`; set through SetFirmwareVersion.
    char firmwareVersion[kFirmwareVersionCapacity] = {};

    // Keyed by partition number, ascending.
    std::map<std::uint32_t, std::vector<std::uint8_t>> partitionData;  // when read
    std::map<std::uint32_t, std::uint32_t> partitionDataLength;
    std::map<std::uint32_t, std::uint32_t> partitionChecksum;

    // Copies `text` into firmwareVersion; -107 (and the field unchanged) when it does not fit.
    int SetFirmwareVersion(std::string_view text);
    std::string_view FirmwareVersion() const;

    bool operator==(const FwUpdControllerPart&) const = default;
};
