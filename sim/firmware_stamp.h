// The version stamp that a sample firmware image carries, as a real image carries its own
// version: a fixed marker followed by the major, minor and developer revision bytes, at the
// start of the image. The sample file generator writes it; the simulated reader reads it from
// the image it received, so that after an update it reports the version of that firmware.
// Thread-safety: pure functions.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

inline constexpr std::array<std::uint8_t, 8> kFirmwareStampMarker = {'V', 'O', 'R', 'N',
                                                                     'F', 'W', 'V', '='};
inline constexpr std::size_t kFirmwareStampSize = kFirmwareStampMarker.size() + 3;

// Writes the stamp over the first bytes of `image`; an image too short for it stays as it is.
inline void StampFirmwareVersion(std::vector<std::uint8_t>& image,
                                 const std::array<std::uint8_t, 3>& version) {
    if (image.size() < kFirmwareStampSize) {
        return;
    }
    std::copy(kFirmwareStampMarker.begin(), kFirmwareStampMarker.end(), image.begin());
    std::copy(version.begin(), version.end(), image.begin() + kFirmwareStampMarker.size());
}

// The version stamped at the start of `image`, or nothing when it carries no stamp.
inline std::optional<std::array<std::uint8_t, 3>> StampedFirmwareVersion(
    std::span<const std::uint8_t> image) {
    if (image.size() < kFirmwareStampSize ||
        !std::equal(kFirmwareStampMarker.begin(), kFirmwareStampMarker.end(), image.begin())) {
        return std::nullopt;
    }
    const auto version = image.subspan(kFirmwareStampMarker.size(), 3);
    return std::array<std::uint8_t, 3>{version[0], version[1], version[2]};
}

}  // namespace sim
