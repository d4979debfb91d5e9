// An independent maker of firmware update files for the tests.
//
// It writes the file text itself, with a CRC-16 and a base64 encoder of its own, so that the
// readers are tested against files that the system's writer did not make. Only the key and
// the checksum start value come from the program (datamodel/program_keys.h). Every field has
// a knob, so that a test can make a valid file and then spoil exactly one thing, either
// through the description or by editing the text (ReplaceOnce).
//
// Thread-safety: plain values and pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fwtest {

struct GenOptionalInfo {
    std::uint32_t manufacturerId = 0;
    std::uint32_t chipTypeId = 0;
    std::uint32_t revisionCode = 0;
    std::uint32_t flashSize = 0;
    // Value of the `verify` attribute; none writes the element without attribute.
    std::optional<std::string> revisionVerify;
    std::optional<std::string> flashVerify;
};

struct GenPartition {
    std::string number;  // text of the `no` attribute
    std::vector<std::uint8_t> data;
    std::optional<std::uint32_t> checksum;    // none: the CRC of the data
    std::optional<std::uint32_t> dataLength;  // none: the length of the base64 text
};

struct GenController {
    std::uint32_t type = 2;
    std::uint32_t subType = 0;
    std::optional<std::uint32_t> bank;
    std::uint32_t accReset = 0;
    std::uint32_t rfcReset = 0;
    std::string firmwareVersion = "01.02.03";
    std::optional<GenOptionalInfo> optionalInfo;
    std::vector<std::uint8_t> data;  // ignored when partitions are given
    std::vector<GenPartition> partitions;
    std::optional<std::uint32_t> checksum;
    std::optional<std::uint32_t> dataLength;
};

struct GenFile {
    int format = 1;  // 1: root VORN, version 1.3; 2: root ORVI, version 2.0
    std::optional<std::string> documentVersion;  // none: "1.3" or "2.0"
    std::string minToolVersion = "8.2";          // format 2
    std::string vendor = "ORVI RADIOTECH";
    std::string documentType = "Reader Firmware Update File";

    std::string readerName = "Test reader";
    std::uint32_t readerType = 83;
    // (controller text such as "RFC", version text) per required version element.
    std::vector<std::pair<std::string, std::string>> requiredVersions;
    std::optional<std::uint32_t> deviceId, customerId, readerFunctions, transponderDriver, region;
    std::vector<std::string> portTypes;
    std::optional<std::string> firmwareIdentifier;
    std::vector<std::string> optionalItems;
    std::vector<std::uint32_t> readerRevisions{0};   // format 2
    std::vector<std::uint32_t> readerAssemblies{0};  // format 2

    std::vector<GenController> controllers;

    std::optional<std::uint32_t> checksum;  // none: the keyed document checksum
    std::size_t base64LineLength = 0;       // 0: each data text on one line
    std::string lineEnd = "\r\n";
};

// The file text.
std::string GenerateFirmwareFile(const GenFile& file);

// The keyed document checksum that a reader must compute for the file.
std::uint32_t DocumentChecksum(const GenFile& file);

// CRC-16 (polynomial 0x8408 reflected, no final XOR) from `start`, bit by bit.
std::uint32_t ReferenceCrc16(std::uint32_t start, const std::uint8_t* data, std::size_t length);

// Standard base64 with "=" fill.
std::string ReferenceBase64(const std::vector<std::uint8_t>& data);

// `count` bytes of a fixed pseudo-random sequence.
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed);

// A valid file of the given format with an RF-controller part, a partitioned ACC part and
// every optional reader element.
GenFile TypicalFile(int format);

// `text` with the first `from` replaced by `to`; fails the calling test when absent.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to);

}  // namespace fwtest
