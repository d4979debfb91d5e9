// The engine's three decoders: each picks the part to decode and replaces its record text by
// the decoded image (fwupdate/image_decoder.h).
#include <string_view>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/image_decoder.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Fixes the record format so that DecodeSRecordImage fits the decoder signature that
// DecodeIntoPart takes.
int DecodeS2(std::string_view text, std::size_t capacity, FirmwareImage& image) {
    return DecodeSRecordImage(text, SRecordFormat::kS2, capacity, image);
}

int DecodeS3(std::string_view text, std::size_t capacity, FirmwareImage& image) {
    return DecodeSRecordImage(text, SRecordFormat::kS3, capacity, image);
}

}  // namespace

// Returns the first part of the type in Parts() order; with useBank set, it returns the first
// whose bankNumber matches. It returns null when none matches, which DecodeIntoPart turns into an
// error.
FwUpdControllerPart* QSDM_FwUpdModule::FindPart(unsigned controllerType, bool useBank,
                                                int bankNumber) {
    const auto [first, last] = Parts().equal_range(controllerType);
    for (auto entry = first; entry != last; ++entry) {
        if (!useBank || entry->second->bankNumber == static_cast<std::uint32_t>(bankNumber)) {
            return entry->second.get();
        }
    }
    return nullptr;
}

int QSDM_FwUpdModule::DecodeIntoPart(FwUpdControllerPart* part,
                                     int (*decode)(std::string_view text, std::size_t capacity,
                                                   FirmwareImage& image)) {
    // A part held in partitions has no record text to decode.
    if (part == nullptr || part->data.empty()) {
        return FwUpdErrFileCorruption;
    }
    // The raw record bytes are viewed as text without copying, and their size is passed as the
    // decoder's capacity.
    const std::string_view text(reinterpret_cast<const char*>(part->data.data()),
                                part->data.size());
    FirmwareImage image;
    // The decoder writes into a separate image, so the part keeps its record text until decoding
    // has succeeded.
    const int result = decode(text, part->data.size(), image);
    if (result == 0) {
        part->data = std::move(image.bytes);
    }
    return result;
}

int QSDM_FwUpdModule::DecodeSRecordS2(unsigned controllerType, bool useBank, int bankNumber) {
    return DecodeIntoPart(FindPart(controllerType, useBank, bankNumber), DecodeS2);
}

int QSDM_FwUpdModule::DecodeSRecordS3(unsigned controllerType, bool useBank, int bankNumber) {
    return DecodeIntoPart(FindPart(controllerType, useBank, bankNumber), DecodeS3);
}

// Intel hex always takes the first part of the type, with no bank selection.
int QSDM_FwUpdModule::DecodeIntelHex(unsigned controllerType) {
    return DecodeIntoPart(FindPart(controllerType, false, 0), DecodeIntelHexImage);
}
