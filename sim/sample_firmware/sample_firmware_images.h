// Firmware images for sample firmware files: reproducible image bytes, the record texts
// (Motorola S2 and S3 records, Intel HEX) that carry them, and the form in which the update
// engine takes each controller's image for each reader type.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim {

enum class ImageForm {
    kBytes,      // the data is flashed as it stands
    kSRecordS2,  // S2 records (24-bit addresses) ending in an S8 record
    kSRecordS3,  // S3 records (32-bit addresses) ending in an S7 record
    kIntelHex,   // Intel HEX records ending in an end-of-file record
};

// The form that the update engine decodes for a part of `controllerType` on `readerType`.
ImageForm SampleImageForm(std::uint32_t readerType, std::uint32_t controllerType);

// `size` bytes of a sequence fixed by `seed`.
std::vector<std::uint8_t> SampleImageBytes(std::size_t size, std::uint64_t seed);

// The image as record text (CR LF line ends), 16 data bytes per record, starting at
// `address`; for kBytes the image itself.
std::vector<std::uint8_t> EncodeImage(ImageForm form, std::span<const std::uint8_t> image,
                                      std::uint32_t address);

// The load address used for each form.
std::uint32_t SampleLoadAddress(ImageForm form);

}  // namespace sim
