// An independent check of a firmware update file: parses it with TinyXML, decodes its data
// with the test generator's own base64 and recomputes the document checksum and every data
// CRC with the generator's own CRC. Files that the system writes (and the sample tool makes)
// are checked with it, so that the writer is not judged by its own reader alone.
//
// Thread-safety: pure function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/xml/firmware_file_generator.h"

namespace fwtest {

struct IndependentCheck {
    std::string error;  // empty when the file could be parsed
    GenFile content;    // what the file holds, lengths and checksums as written
    std::uint32_t storedChecksum = 0;
    bool documentChecksumMatches = false;
    bool dataCrcsMatch = false;
    // The decoded data of each controller in file order; partitions joined in number order.
    std::vector<std::vector<std::uint8_t>> images;
};

IndependentCheck CheckFirmwareFileIndependently(const std::string& path);

// Standard base64 decoding that drops characters outside the alphabet.
std::vector<std::uint8_t> ReferenceBase64Decode(const std::string& text);

}  // namespace fwtest
