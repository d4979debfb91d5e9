/*
 * Produces the images for sample firmware parts and their flash-ready encodings. SampleImageBytes
 * draws reproducible bytes from a seed. SampleImageForm picks, per reader type and controller
 * type, raw bytes, S2 or S3 S-records or Intel HEX. SampleLoadAddress gives that form's start
 * address, and EncodeImage turns the bytes into record text through RecordText, which writes each
 * line with its check byte.
 */
#include "sim/sample_firmware/sample_firmware_images.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "xml/fw_update_records.h"

namespace sim {

namespace {

// Data bytes per record: a 4096-byte image becomes 256 data records, and the last record is
// shorter when the size is not a multiple of 16.
constexpr std::size_t kBytesPerRecord = 16;

bool OneOf(std::uint32_t value, std::initializer_list<std::uint32_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Reader types in neither list, unknown types included, fall through to raw bytes.
ImageForm RfcForm(std::uint32_t readerType) {
    if (OneOf(readerType,
              {20, 42, 43, 50, 51, 52, 55, 62, 63, 82, 83, 84, 85, 87, 92, 93, 100, 120})) {
        return ImageForm::kSRecordS2;
    }
    if (OneOf(readerType, {13,  14,  15,  45,  46,  54,  64,  77,  86,  89, 91,
                           101, 110, 111, 112, 113, 114, 115, 130, 131, 140})) {
        return ImageForm::kSRecordS3;
    }
    // Types 102, 103, 351, 607, 863 and the bootloader-terminal types take the bytes.
    return ImageForm::kBytes;
}

ImageForm BootloaderForm(std::uint32_t readerType) {
    if (OneOf(readerType, {43, 55, 84, 100})) {
        return ImageForm::kSRecordS2;
    }
    return ImageForm::kSRecordS3;
}

// Appends one record: `prefix`, the hex bytes and, for S-records, their check byte.
class RecordText {
public:
    void SRecord(char type, std::span<const std::uint8_t> addressAndData) {
        // The count covers address, data and check byte: an S3 record with a 4-byte address and 16
        // data bytes has 4 + 16 + 1 = 21 (0x15).
        const auto count = static_cast<std::uint8_t>(addressAndData.size() + 1);
        std::uint32_t sum = count;
        text_ += 'S';
        text_ += type;
        Hex(count);
        for (const std::uint8_t byte : addressAndData) {
            Hex(byte);
            sum += byte;
        }
        // Ones' complement of the low byte of count plus address and data bytes; the cast drops
        // the higher bits of the sum.
        Hex(static_cast<std::uint8_t>(~sum));
        text_ += "\r\n";
    }
    void IntelRecord(std::uint16_t address, std::uint8_t type, std::span<const std::uint8_t> data) {
        std::uint32_t sum =
            static_cast<std::uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) + type;
        text_ += ':';
        Hex(static_cast<std::uint8_t>(data.size()));
        Hex(static_cast<std::uint8_t>(address >> 8));
        Hex(static_cast<std::uint8_t>(address));
        Hex(type);
        for (const std::uint8_t byte : data) {
            Hex(byte);
            sum += byte;
        }
        // Two's complement of the sum's low byte, so all bytes of the record add to zero modulo
        // 256; a low byte of 0 gives 0x100, which the cast turns into 0.
        Hex(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
        text_ += "\r\n";
    }
    std::vector<std::uint8_t> Bytes() const { return {text_.begin(), text_.end()}; }

private:
    void Hex(std::uint8_t byte) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text_ += digits;
    }
    std::string text_;
};

// Most significant byte first, and bits above the width are dropped: 0x004000 at width 3 gives 00
// 40 00.
std::vector<std::uint8_t> AddressBytes(std::uint32_t address, int width) {
    std::vector<std::uint8_t> bytes;
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(address >> shift));
    }
    return bytes;
}

std::vector<std::uint8_t> SRecords(std::span<const std::uint8_t> image, std::uint32_t address,
                                   bool s3) {
    const int width = s3 ? 4 : 3;
    RecordText text;
    // S0 header record: a two-byte zero address, then four ASCII letters.
    const std::uint8_t header[] = {0, 0, 'V', 'O', 'R', 'N'};
    text.SRecord('0', header);
    for (std::size_t offset = 0; offset < image.size(); offset += kBytesPerRecord) {
        std::vector<std::uint8_t> record =
            AddressBytes(address + static_cast<std::uint32_t>(offset), width);
        const auto data = image.subspan(offset, std::min(kBytesPerRecord, image.size() - offset));
        record.insert(record.end(), data.begin(), data.end());
        text.SRecord(s3 ? '3' : '2', record);
    }
    // The termination record carries the start address; S7 closes S3 files and S8 closes S2 files,
    // matching the address width.
    text.SRecord(s3 ? '7' : '8', AddressBytes(address, width));
    return text.Bytes();
}

std::vector<std::uint8_t> IntelHex(std::span<const std::uint8_t> image, std::uint32_t address) {
    RecordText text;
    // Starts in the segment of `address`, so no 04 record precedes the first data; a 04 record is
    // written only where a later record crosses a 64 KiB boundary.
    std::uint32_t upper = address >> 16;
    for (std::size_t offset = 0; offset < image.size(); offset += kBytesPerRecord) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(offset);
        // A new 64 KiB segment is announced where the addresses cross into it.
        if (at >> 16 != upper) {
            upper = at >> 16;
            const std::uint8_t segment[] = {static_cast<std::uint8_t>(upper >> 8),
                                            static_cast<std::uint8_t>(upper)};
            text.IntelRecord(0, 0x04, segment);
        }
        const auto data = image.subspan(offset, std::min(kBytesPerRecord, image.size() - offset));
        // Only the low 16 bits of the address go in a data record; the last 04 record supplies the
        // rest.
        text.IntelRecord(static_cast<std::uint16_t>(at), 0x00, data);
    }
    // End-of-file record with no data: the sum is 1 and the check byte 0xFF, giving :00000001FF.
    text.IntelRecord(0, 0x01, {});
    return text.Bytes();
}

}  // namespace

ImageForm SampleImageForm(std::uint32_t readerType, std::uint32_t controllerType) {
    switch (controllerType) {
        case kFwControllerRfc:
            return RfcForm(readerType);
        case kFwControllerBootloader:
            return BootloaderForm(readerType);
        case kFwControllerKeyboard:
            return ImageForm::kIntelHex;
        case kFwControllerHbn:
        case kFwControllerLed:
        case kFwControllerHwn:
            return ImageForm::kSRecordS3;
        default:
            // Controller types outside the switch take S3 when IsSveJotaBank accepts them, and raw
            // bytes otherwise.
            return IsSveJotaBank(controllerType) ? ImageForm::kSRecordS3 : ImageForm::kBytes;
    }
}

std::vector<std::uint8_t> SampleImageBytes(std::size_t size, std::uint64_t seed) {
    std::vector<std::uint8_t> bytes(size);
    std::uint64_t state = seed;
    // Each 64-bit value fills eight bytes, lowest byte first; for size 10 the second value gives
    // only its two low bytes, and size 0 gives an empty vector.
    for (std::size_t i = 0; i < size; i += 8) {
        // splitmix64: every seed gives its own sequence.
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t value = state;
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
        value ^= value >> 31;
        for (std::size_t k = 0; k < 8 && i + k < size; ++k) {
            bytes[i + k] = static_cast<std::uint8_t>(value >> (8 * k));
        }
    }
    return bytes;
}

std::uint32_t SampleLoadAddress(ImageForm form) {
    switch (form) {
        case ImageForm::kSRecordS2:
            return 0x004000;
        case ImageForm::kSRecordS3:
            return 0x08000000;
        default:
            // Raw bytes and Intel HEX both start at address 0.
            return 0;
    }
}

std::vector<std::uint8_t> EncodeImage(ImageForm form, std::span<const std::uint8_t> image,
                                      std::uint32_t address) {
    switch (form) {
        case ImageForm::kSRecordS2:
            return SRecords(image, address, false);
        case ImageForm::kSRecordS3:
            return SRecords(image, address, true);
        case ImageForm::kIntelHex:
            return IntelHex(image, address);
        case ImageForm::kBytes:
            break;
    }
    return {image.begin(), image.end()};
}

}  // namespace sim
