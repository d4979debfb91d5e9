// Test fixture: writes byte images as S-record and Intel HEX text, independently of the
// decoders, so that tests and benchmarks can build record texts with correct (or deliberately
// broken) checksums.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fixture {

inline void AppendHexByte(std::string& text, unsigned byte) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", byte & 0xFF);
    text += pair;
}

inline void AppendHexValue(std::string& text, std::uint32_t value, int byteCount) {
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8) {
        AppendHexByte(text, value >> shift);
    }
}

// One S-record line without its line end. `type` is the digit after "S"; the address has
// 2 bytes for S0/S1/S5/S9, 3 for S2/S8 and 4 for S3/S7.
inline std::string SRecordLine(char type, std::uint32_t address,
                               const std::vector<std::uint8_t>& data = {}) {
    const int addressBytes = (type == '2' || type == '8')   ? 3
                             : (type == '3' || type == '7') ? 4
                                                            : 2;
    const unsigned count = addressBytes + static_cast<unsigned>(data.size()) + 1;
    std::string line = "S";
    line += type;
    AppendHexByte(line, count);
    AppendHexValue(line, address, addressBytes);
    unsigned sum = count;
    for (int shift = 0; shift < 8 * addressBytes; shift += 8) {
        sum += (address >> shift) & 0xFF;
    }
    for (const std::uint8_t byte : data) {
        AppendHexByte(line, byte);
        sum += byte;
    }
    AppendHexByte(line, 0xFF - (sum & 0xFF));
    return line;
}

// One Intel HEX line without its line end.
inline std::string IntelHexLine(unsigned type, std::uint16_t address,
                                const std::vector<std::uint8_t>& data = {}) {
    std::string line = ":";
    AppendHexByte(line, static_cast<unsigned>(data.size()));
    AppendHexValue(line, address, 2);
    AppendHexByte(line, type);
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    for (const std::uint8_t byte : data) {
        AppendHexByte(line, byte);
        sum += byte;
    }
    AppendHexByte(line, (0x100 - (sum & 0xFF)) & 0xFF);
    return line;
}

// The line with its checksum digits replaced by a value one higher.
inline std::string WithBadChecksum(std::string line) {
    const unsigned checksum = std::stoul(line.substr(line.size() - 2), nullptr, 16);
    line.resize(line.size() - 2);
    AppendHexByte(line, checksum + 1);
    return line;
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The image as S2 (type '2') or S3 (type '3') records of `recordLength` bytes from
// `baseAddress`, with a header record and the end record. With `wordAddressed` each record's
// address advances by half its length.
inline std::string WriteSRecords(const std::vector<std::uint8_t>& image, char type,
                                 std::uint32_t baseAddress, std::size_t recordLength,
                                 bool wordAddressed = false) {
    std::string text = SRecordLine('0', 0, {'f', 'w'}) + "\r\n";
    for (std::size_t offset = 0; offset < image.size(); offset += recordLength) {
        const std::size_t length = std::min(recordLength, image.size() - offset);
        const std::uint32_t address =
            baseAddress + static_cast<std::uint32_t>(wordAddressed ? offset / 2 : offset);
        text += SRecordLine(
            type, address,
            std::vector<std::uint8_t>(image.begin() + offset, image.begin() + offset + length));
        text += "\r\n";
    }
    text += SRecordLine(type == '2' ? '8' : '7', baseAddress) + "\r\n";
    return text;
}

// The image as Intel HEX from `baseAddress`: an extended linear address record before the
// first data record and at every 64 KiB boundary, records that never cross such a boundary,
// and the end-of-file record.
inline std::string WriteIntelHex(const std::vector<std::uint8_t>& image, std::uint32_t baseAddress,
                                 std::size_t recordLength) {
    std::string text;
    std::uint32_t upper = 0xFFFFFFFF;
    std::size_t offset = 0;
    while (offset < image.size()) {
        const std::uint32_t address = baseAddress + static_cast<std::uint32_t>(offset);
        if ((address >> 16) != upper) {
            upper = address >> 16;
            text += IntelHexLine(
                        4, 0,
                        {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)}) +
                    "\r\n";
        }
        const std::size_t toBoundary = 0x10000 - (address & 0xFFFF);
        const std::size_t length = std::min({recordLength, image.size() - offset, toBoundary});
        text += IntelHexLine(
            0, static_cast<std::uint16_t>(address & 0xFFFF),
            std::vector<std::uint8_t>(image.begin() + offset, image.begin() + offset + length));
        text += "\r\n";
        offset += length;
    }
    text += IntelHexLine(1, 0) + "\r\n";
    return text;
}

}  // namespace fixture
