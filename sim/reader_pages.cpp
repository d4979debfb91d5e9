/*
 * Fills fixed-size page buffers for the reader's information pages and diagnostic modes.
 * ReaderInfoPage starts each page zeroed and copies a byte list for that page to its start, mixing
 * constants with option and profile values. DiagnosticData gives content only for mode 0x20.
 * AllDiagnosticData puts every mode of the table, each with its page, behind a count byte.
 */
#include "sim/reader_pages.h"

#include <algorithm>
#include <string_view>

namespace sim {
namespace {

// Written into page 0x00 twice, each time high byte then low.
constexpr std::uint16_t kBufferSize = 1024;
// AllDiagnosticData emits modes in this order, and HasDiagnosticMode accepts exactly these twelve.
constexpr std::uint8_t kDiagnosticModes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                             0x07, 0x08, 0x09, 0x10, 0x20, 0x21};

// The caller keeps offset plus list length within the page, since std::copy checks no bounds.
void Put(PageData& data, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Byte(0x1234ABCD, 8) is 0xAB.
std::uint8_t Byte(std::uint32_t value, int shift) {
    return static_cast<std::uint8_t>((value >> shift) & 0xFF);
}

}  // namespace

PageData ReaderInfoPage(const SimOptions& options, const ReaderProfile& profile,
                        std::uint8_t page) {
    // Value-initialised, so every byte no case writes stays zero.
    PageData data{};
    const std::uint32_t type = profile.type;
    switch (page) {
        case 0x00:
            // The type's low byte goes at offset 4 and its high byte at offset 14. The hardware
            // type falls back to the profile type's default when no option sets it.
            Put(data, 0,
                {options.firmware[0], options.firmware[1], options.firmware[2],
                 options.hardwareType.value_or(DefaultHardwareType(type)), Byte(type, 0), 0x00,
                 0x0F, Byte(kBufferSize, 8), Byte(kBufferSize, 0), Byte(kBufferSize, 8),
                 Byte(kBufferSize, 0), 0x00, 0x03, options.readerRevision, Byte(type, 8), 0x02,
                 0x00, 0x00});
            break;
        case 0x01:
            Put(data, 0, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
            break;
        case 0x02:
            Put(data, 0, {0x01, 0x02, 0x00, 0x00});
            break;
        case 0x03:
            Put(data, 0, {0x01, 0x00, 0x03, 0x00, 0x00, 0x00});
            break;
        case 0x04:
            Put(data, 0, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
            break;
        case 0x05:
            Put(data, 0, {options.bootloader[0], options.bootloader[1]});
            break;
        case 0x06:
            Put(data, 0, {0x01, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x01});
            break;
        case 0x07:
            Put(data, 0, {0x01, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00});
            break;
        case 0x08:
            // The first 14 bytes become 0xFF; the rest stay zero.
            std::fill_n(data.begin(), 14, 0xFF);
            break;
        case 0x09:
            // Entry i fills offsets 2i and 2i+1, high byte first, so the module list must fit half
            // the page.
            for (std::size_t i = 0; i < options.wlanModule.size(); ++i) {
                Put(data, 2 * i, {Byte(options.wlanModule[i], 8), Byte(options.wlanModule[i], 0)});
            }
            break;
        case 0x10:
            Put(data, 0,
                {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, options.region, 0x05, 0x00, 0x01, 0x00});
            break;
        case 0x11:
            Put(data, 0, {0x01, 0x00, 0x00, 0x00, 0x00});
            break;
        case 0x12:
            // After the CPU bytes, the flash size follows as 32 bits, high byte first.
            Put(data, 0,
                {SimulatedCpu::kManufacturer, Byte(SimulatedCpu::kChipType, 8),
                 Byte(SimulatedCpu::kChipType, 0), SimulatedCpu::kRevision,
                 Byte(options.flashKb, 24), Byte(options.flashKb, 16), Byte(options.flashKb, 8),
                 Byte(options.flashKb, 0)});
            break;
        case 0x15:
            Put(data, 0, {0x01, 0x00, 0x01, 0x00});
            break;
        case 0x16:
            Put(data, 0, {0x01, 0x00});
            break;
        case 0x40:
        case 0x41:
            Put(data, 0, {0x00, 0x10, 0xFF, 0xFF});
            break;
        case 0x50:
        // The pages pair up: 0x50 with 0x54, 0x51 with 0x55, 0x52 with 0x56 and 0x53 with 0x57,
        // each pair with the same contents.
        case 0x54:
            Put(data, 0, {0x01, 0x00, 0x0C, 0x3B, 0x00, 0x00, Byte(type, 0), 0x01});
            break;
        case 0x51:
        case 0x55:
            Put(data, 0, {0x01, 192, 168, 10, 10});
            break;
        case 0x52:
        case 0x56:
            Put(data, 0, {0x01, 255, 255, 255, 0});
            break;
        case 0x53:
        case 0x57:
            Put(data, 0, {0x01, 192, 168, 10, 1});
            break;
        case 0x60:
            Put(data, 0, {0x02, 0x02, 0x01});
            break;
        case 0x61: {
            // At most ten devices, each as type then address after the count in byte 0: three
            // devices fill bytes 1 to 6.
            const std::size_t count = std::min<std::size_t>(profile.devices.size(), 10);
            data[0] = static_cast<std::uint8_t>(count);
            for (std::size_t i = 0; i < count; ++i) {
                data[1 + 2 * i] = profile.devices[i].deviceType;
                data[2 + 2 * i] = profile.devices[i].busAddress;
            }
            break;
        }
        case 0x80:
            Put(data, 0,
                {Byte(options.deviceId, 24), Byte(options.deviceId, 16), Byte(options.deviceId, 8),
                 Byte(options.deviceId, 0), 0x00, 0x00, 0x00, 0x01, options.firmware[0],
                 options.firmware[1], 0x00, 0x0F, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
            break;
        // An unlisted page answers all zero rather than failing.
        default:
            break;
    }
    return data;
}

bool HasDiagnosticMode(std::uint8_t mode) {
    return std::find(std::begin(kDiagnosticModes), std::end(kDiagnosticModes), mode) !=
           std::end(kDiagnosticModes);
}

PageData DiagnosticData(std::uint8_t mode) {
    PageData data{};
    // Every other mode, listed or not, comes back all zero.
    if (mode == 0x20) {
        // The outcome of the last update, as a text the host shows after a run.
        constexpr std::string_view kLastUpdate = "Update OK";
        std::copy(kLastUpdate.begin(), kLastUpdate.end(), data.begin());
    }
    return data;
}

std::vector<std::uint8_t> AllDiagnosticData() {
    // The count comes first, then each mode byte with its full page: twelve modes give 1 + 12 × (1
    // + page size) bytes.
    std::vector<std::uint8_t> data{static_cast<std::uint8_t>(std::size(kDiagnosticModes))};
    for (const std::uint8_t mode : kDiagnosticModes) {
        const PageData content = DiagnosticData(mode);
        data.push_back(mode);
        data.insert(data.end(), content.begin(), content.end());
    }
    return data;
}

}  // namespace sim
