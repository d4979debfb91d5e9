#include "maker/common/frame_text.h"

#include <vector>

#include "maker/common/frame_codec.h"

namespace maker {
namespace {

constexpr std::uint8_t kPiggybackCommand = 0x9F;
constexpr std::size_t kPiggybackHeader = 3;  // mode, destination, bus kind
constexpr std::uint8_t kCardCommandC1 = 0xC1;
constexpr std::uint8_t kCardCommandC3 = 0xC3;
constexpr std::uint8_t kCardChangeKey = 0xC4;
constexpr std::uint8_t kCardChangeFileSettings = 0x5C;  // option 1 carries a key

// Smart-card requests that can carry a key: everything after the card command byte is
// masked, so that the log still shows which card command was sent.
bool CarriesCardKey(std::uint8_t control, std::span<const std::uint8_t> data) {
    if (data.empty() || (control != kCardCommandC1 && control != kCardCommandC3)) {
        return false;
    }
    return data[0] == kCardChangeKey ||
           (control == kCardCommandC3 && data[0] == kCardChangeFileSettings);
}

// Marks the key material of the frame at the start of `bytes` (announced length only) in
// `masked`, offsets relative to `base`, together with the check bytes of every frame that
// carries it: a check sum over a key is enough to test guessed keys against. Returns the
// frame's length, or 0 when `bytes` does not start with a complete frame.
std::size_t MarkKeyMaterial(std::span<const std::uint8_t> bytes, std::size_t base,
                            std::vector<bool>& masked, int depth) {
    const int announced = AnnouncedFrameLength(bytes);
    if (announced <= 0 || static_cast<std::size_t>(announced) > bytes.size()) {
        return 0;
    }
    const std::size_t length = static_cast<std::size_t>(announced);
    const std::size_t header = bytes[0] == kAdvancedStart ? 3 : 1;
    if (length < header + 4) {
        return length;
    }
    const std::uint8_t control = bytes[header + 1];
    const std::size_t dataStart = header + 2;
    const std::size_t dataEnd = length - 2;
    bool carriesKey = false;
    if (IsKeyCommand(control)) {
        for (std::size_t i = dataStart; i < dataEnd; ++i) {
            masked[base + i] = true;
        }
        carriesKey = dataEnd > dataStart;
    } else if (CarriesCardKey(control, bytes.subspan(dataStart, dataEnd - dataStart))) {
        for (std::size_t i = dataStart + 1; i < dataEnd; ++i) {
            masked[base + i] = true;
        }
        carriesKey = dataEnd > dataStart + 1;
    } else if (control == kPiggybackCommand && depth == 0 &&
               dataEnd > dataStart + kPiggybackHeader) {
        const std::size_t inner = dataStart + kPiggybackHeader;
        MarkKeyMaterial(bytes.subspan(inner, dataEnd - inner), base + inner, masked, depth + 1);
        for (std::size_t i = inner; i < dataEnd && !carriesKey; ++i) {
            carriesKey = masked[base + i];
        }
    }
    if (carriesKey) {
        masked[base + dataEnd] = true;
        masked[base + dataEnd + 1] = true;
    }
    return length;
}

std::string Render(std::span<const std::uint8_t> bytes, const std::vector<bool>& masked,
                   bool blanks, std::size_t maxChars) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t needed = (blanks && i > 0 ? 1 : 0) + 2;
        if (maxChars != std::string::npos && text.size() + needed + 3 > maxChars &&
            i + 1 < bytes.size()) {
            text += "...";
            break;
        }
        if (blanks && i > 0) {
            text += ' ';
        }
        if (masked[i]) {
            text += "**";
        } else {
            text += kDigits[bytes[i] >> 4];
            text += kDigits[bytes[i] & 0x0F];
        }
    }
    return text;
}

}  // namespace

bool IsKeyCommand(std::uint8_t controlByte) {
    return controlByte == 0xA2 || controlByte == 0xA3 || controlByte == 0xAD || controlByte == 0xAE;
}

std::string FrameText(std::span<const std::uint8_t> bytes, bool blanks, Direction direction,
                      std::size_t maxChars) {
    std::vector<bool> masked(bytes.size(), false);
    if (direction == Direction::kRequest) {
        MarkKeyMaterial(bytes, 0, masked, 0);
    }
    return Render(bytes, masked, blanks, maxChars);
}

std::string LineDataText(std::span<const std::uint8_t> bytes, Direction direction,
                         std::size_t maxChars) {
    std::vector<bool> masked(bytes.size(), false);
    std::size_t offset = 0;
    while (direction == Direction::kRequest && offset < bytes.size()) {
        const std::size_t length = MarkKeyMaterial(bytes.subspan(offset), offset, masked, 0);
        if (length == 0) {
            break;
        }
        offset += length;
    }
    return Render(bytes, masked, true, maxChars);
}

}  // namespace maker
