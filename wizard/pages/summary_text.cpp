#include "wizard/pages/summary_text.h"

namespace {

constexpr std::uint32_t kPortSerial = 0;
constexpr std::uint32_t kPortUsb = 1;
constexpr std::uint32_t kPortTcp = 2;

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
    return "\nReader:\t\t" + detection.readerName + "\nDevice-ID:\t" +
           std::to_string(detection.deviceId) + "\ndetected at Port:\t" + PortOf(detection) +
           "\nselected Path:\t" + detection.folder + "\nselected File:\t" + detection.file;
}
