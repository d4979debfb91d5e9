/*
 * Builds request frames for the flash loader and reads fields out of its replies. BuildUploadFrame
 * packs the flags and package number into three field bytes and passes them to
 * BuildFlashLoaderFrame, which writes the seven-byte header and then appends the fields and data.
 * FlashLoaderReply reads the status, the error code and big-endian words only where Holds finds
 * them ahead of the two check bytes.
 */
#include "fwupdate/procedures/flash_loader_frame.h"

#include <algorithm>
#include <cstdio>

namespace {

// Start byte, two length bytes, bus address, control byte, target, function.
constexpr std::size_t kHeaderSize = 7;
// Appended by the library and counted by the length field.
constexpr std::size_t kCheckBytes = 2;

}  // namespace

void BuildFlashLoaderFrame(std::vector<std::uint8_t>& frame, std::uint8_t busAddress,
                           FlashTarget target, FlashFunction function,
                           std::span<const std::uint8_t> fields,
                           std::span<const std::uint8_t> data) {
    // Resizing first replaces any old content. The length counts the check bytes too: 3 field
    // bytes and 10 data bytes make a 20-byte frame that announces 22 (00 16).
    frame.resize(kHeaderSize + fields.size() + data.size());
    const std::size_t length = frame.size() + kCheckBytes;
    frame[0] = 0x02;
    frame[1] = static_cast<std::uint8_t>(length >> 8);
    frame[2] = static_cast<std::uint8_t>(length & 0xFF);
    frame[3] = busAddress;
    frame[4] = kFlashLoaderControlByte;
    frame[5] = target;
    frame[6] = function;
    auto out = std::copy(fields.begin(), fields.end(), frame.begin() + kHeaderSize);
    std::copy(data.begin(), data.end(), out);
}

void BuildUploadFrame(std::vector<std::uint8_t>& frame, std::uint8_t busAddress, FlashTarget target,
                      bool morePackages, std::uint16_t packageNumber,
                      std::span<const std::uint8_t> package) {
    // The package number goes big-endian into frame bytes 8 and 9, so package 300 gives 01 2C.
    const std::uint8_t fields[] = {morePackages ? FLASH_FLAG_MORE_PACKAGES : std::uint8_t{0},
                                   static_cast<std::uint8_t>(packageNumber >> 8),
                                   static_cast<std::uint8_t>(packageNumber & 0xFF)};
    BuildFlashLoaderFrame(frame, busAddress, target, FLASH_FN_UPLOAD_PACKAGE, fields, package);
}

std::optional<std::uint8_t> FlashLoaderReply::LoaderErrorCode() const {
    // This needs the byte after the status plus both check bytes, so a reply shorter than 9 bytes
    // carries no code.
    if (!Holds(kStatusOffset + 1, 1)) {
        return std::nullopt;
    }
    return bytes_[kStatusOffset + 1];
}

int FlashLoaderReply::Word(std::size_t offset) const {
    if (!Holds(offset, 2)) {
        return 0;
    }
    // Big-endian: bytes 01 F4 give 500.
    return (bytes_[offset] << 8) | bytes_[offset + 1];
}

std::string FlashLoaderReply::Dump() const {
    std::string text;
    text.reserve(bytes_.size() * 3);
    // Four bytes hold two digits, the space and the terminator, so no byte is cut short.
    char hex[4];
    for (const std::uint8_t byte : bytes_) {
        std::snprintf(hex, sizeof hex, "%02X ", byte);
        text += hex;
    }
    return text;
}
