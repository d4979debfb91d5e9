/*
 * Builds the detection lines of the Summary page and the tab stops that line up their values.
 * DescribeDetection pairs each entry of kLabels with the value at the same position and puts that
 * label's own number of tabs between them. DetectionTabStops measures the same labels, so the two
 * stay in step only while both read kLabels.
 */
#include "wizard/pages/summary_text.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

constexpr std::uint32_t kPortSerial = 0;
constexpr std::uint32_t kPortUsb = 1;
constexpr std::uint32_t kPortTcp = 2;

struct DetectionLabel {
    const char* text;
    std::size_t tabs;  // that follow it
};

// The labels in the order of their lines.
constexpr std::array<DetectionLabel, 5> kLabels = {{
    {"Reader:", 2},
    {"Device-ID:", 1},
    {"detected at Port:", 1},
    {"selected Path:", 1},
    {"selected File:", 1},
}};

// Room between the widest label and the values.
constexpr const char* kLabelGap = "  ";

std::string PortOf(const DetectionSummary& detection) {
    switch (detection.portType) {
        case kPortSerial:
            return detection.portText + " with busaddress " +
                   std::to_string(static_cast<int>(detection.busAddress));
        case kPortUsb:
            return "USB";
        case kPortTcp:
            return "TCP/IP with host address " + detection.ipAddress + " and host port " +
                   std::to_string(detection.ipPort);
        default:
            return {};
    }
}

}  // namespace

std::uint32_t DeviceIdOf(const ReaderInfo& reader) {
    if (!reader.WasRead(0x80)) {
        return 0;
    }
    const std::uint8_t* id = reader.deviceInfo;
    return std::uint32_t{id[0]} << 24 | std::uint32_t{id[1]} << 16 | std::uint32_t{id[2]} << 8 |
           id[3];
}

std::string DescribeDetection(const DetectionSummary& detection) {
    const std::array<std::string, kLabels.size()> values = {
        detection.readerName, std::to_string(detection.deviceId), PortOf(detection),
        detection.folder, detection.file};
    std::string text;
    for (std::size_t line = 0; line < kLabels.size(); ++line) {
        text += std::string("\n") + kLabels[line].text + std::string(kLabels[line].tabs, '\t') +
                values[line];
    }
    return text;
}

std::vector<int> DetectionTabStops(const std::function<int(const std::string&)>& widthOf) {
    int twoTabLabel = 0;
    int shortestOneTabLabel = INT_MAX;
    int widestLabel = 0;
    for (const DetectionLabel& label : kLabels) {
        const int width = widthOf(label.text);
        widestLabel = std::max(widestLabel, width);
        if (label.tabs == 2) {
            twoTabLabel = std::max(twoTabLabel, width);
        } else {
            shortestOneTabLabel = std::min(shortestOneTabLabel, width);
        }
    }
    // The first stop lies halfway between the two-tab label and the shortest one-tab label,
    // rounded up: widths 40 and 70 give 40 + 31 / 2 = 55. The reader's label reaches the second
    // stop with its second tab; every other label is already past the first stop, so its single
    // tab goes to the second.
    const int first = twoTabLabel + (shortestOneTabLabel - twoTabLabel + 1) / 2;
    // Two spaces past the widest label, so no value touches its label.
    return {first, widestLabel + widthOf(kLabelGap)};
}
