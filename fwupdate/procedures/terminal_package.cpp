/*
 * Cuts an image into the terminal's fixed 133-byte packages and counts them; each package depends
 * only on the image and its number, so any one can be built again on its own.
 */
#include "fwupdate/procedures/terminal_package.h"

#include <algorithm>

#include "xml/fw_update_base.h"

namespace {

constexpr std::uint8_t kStartOfPackage = 0x01;

}  // namespace

int TerminalPackageCount(std::size_t imageSize) {
    // Rounds up: 300 bytes give (300 + 127) / 128 = 3 packages, and an empty image gives 0.
    return static_cast<int>((imageSize + kTerminalPackageData - 1) / kTerminalPackageData);
}

TerminalPackage BuildTerminalPackage(std::span<const std::uint8_t> image, int number) {
    TerminalPackage package{};
    // Only the low 8 bits are sent, so package 257 carries 1 with complement 0xFE.
    const auto label = static_cast<std::uint8_t>(number & 0xFF);
    package[0] = kStartOfPackage;
    package[1] = label;
    package[2] = static_cast<std::uint8_t>(0xFF - label);
    const std::size_t offset = static_cast<std::size_t>(number - 1) * kTerminalPackageData;
    // Package 3 of a 300-byte image starts at 256 and copies 44 bytes; the rest stays 0x00 from
    // the zeroed array, as do all data bytes of number 0 or a number past the image.
    if (number > 0 && offset < image.size()) {
        const std::size_t count = std::min(kTerminalPackageData, image.size() - offset);
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), count,
                    package.begin() + 3);
    }
    const std::span<const std::uint8_t, kTerminalPackageData> data(package.data() + 3,
                                                                   kTerminalPackageData);
    const std::uint32_t crc = QSDM_FwUpdBase::Crc16Ccitt128(data);
    package[kTerminalPackageSize - 2] = static_cast<std::uint8_t>((crc >> 8) & 0xFF);
    package[kTerminalPackageSize - 1] = static_cast<std::uint8_t>(crc & 0xFF);
    return package;
}
